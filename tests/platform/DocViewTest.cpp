/*
 * Drives the document/view framework end to end: a real application with one document template and
 * a main frame opens, saves, closes and routes commands for small note documents. Dialogs are
 * answered from a script that each test fills before the action that asks, and the messages and
 * file requests it recorded are checked afterwards. Files live in a temporary folder, while the
 * string table and the stored settings are shared between tests, so the fixture sets both up
 * before each test and resets the language and the store after it.
 */
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/docview/Application.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/Document.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/MdiFrame.h"
#include "platform/docview/View.h"
#include "support/ScriptedDialogs.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace platform;
using testsupport::ScriptedDialogs;
using testsupport::waitFor;

namespace {

constexpr unsigned kTemplateId = 4100001;
constexpr unsigned kOtherTemplateId = 4100002;
constexpr unsigned kMenuPopupText = 4100010;
constexpr unsigned kMenuItemText = 4100011;
// This number is also the object name expected on the menu action, "4242".
constexpr int kNoteCommand = 4242;

// A text document: its content is the file's bytes; a file starting with
// "BAD" is not a valid file of this kind.
class NoteDocument : public Document {
 public:
  QByteArray content;
  // Makes WriteFile report "no room", so a failed save can be tested without touching the disk.
  bool failWrite = false;

 protected:
  // The check comes before the assignment, so a rejected file leaves content as it was.
  bool ReadFile(const QByteArray& bytes, QString* errorText) override {
    if (bytes.startsWith("BAD")) {
      *errorText = QStringLiteral("not a note");
      return false;
    }
    content = bytes;
    return true;
  }
  // Failure is nullopt and not an empty array, because an empty note is valid content.
  std::optional<QByteArray> WriteFile(QString* errorText) override {
    if (!failWrite) return content;
    *errorText = QStringLiteral("no room");
    return std::nullopt;
  }
};

// Counts its initial updates, so a test can prove that a new document's view gets exactly one.
class NoteView : public View {
 public:
  int initialUpdates = 0;
  void OnInitialUpdate() override { ++initialUpdates; }
};

void addTestStrings() {
  // Each row is an id, the German text and the English text, separated by tabs and ended by a real
  // line feed. The doubled backslashes put a literal \n into the text, which separates the parts
  // of a template string, such as the base name "Note", the filter "Note files (*.note)" and the
  // extension ".note". The tests run in English, so they expect "Note1" and not "Notiz1".
  StringTable::instance().addTable(
      "4100001\t\\nNotiz\\nNotiz\\nNotiz Dateien (*.note)\\n.note\\nTest.Notiz\\nNotizdatei\t"
      "\\nNote\\nNote\\nNote files (*.note)\\n.note\\nTest.Note\\nNote file\n"
      "4100002\t\\nAnders\\n\\nAnders (*.other)\\n.other\t\\nOther\\n\\nOther (*.other)\\n.other\n"
      "4100010\tNotiz\tNote\n"
      "4100011\tMachen\tDo\n");
}

void clearStore() {
  QSettings(QSettings::IniFormat, QSettings::UserScope, kCompanyKey, kApplicationKey).clear();
}

class DocViewTest : public testing::Test {
 protected:
  void SetUp() override {
    // Must run before the application loads its profile, or recent files stored by an earlier test
    // would show up in this one.
    clearStore();
    addTestStrings();
    StringTable::instance().setLanguage(LANG_ENGLISH);
    ASSERT_TRUE(dir.isValid());
    app = std::make_unique<Application>();
    app->LoadStdProfileSettings();
    // The application owns the template; the fixture keeps only the returned pointer. The
    // factories make a fresh document and a fresh view for each file opened.
    notes = app->AddDocTemplate(std::make_unique<DocTemplate>(
        kTemplateId, [] { return std::make_unique<NoteDocument>(); }, nullptr,
        [] { return new NoteView; }));
    notes->SetMenu({menuPopup(kMenuPopupText, {menuCommand(kNoteCommand, kMenuItemText)})});
    frame = app->SetMainWnd(std::make_unique<MdiFrame>(*app));
    frame->SetBaseTitle(QStringLiteral("Main"));
    frame->show();
  }
  void TearDown() override {
    // The application goes first, so that clearStore also removes anything it may still write
    // while it shuts down. The notes and frame pointers are dangling from here on.
    app.reset();
    StringTable::instance().setLanguage(LANG_GERMAN);
    clearStore();
  }

  QString path(const QString& name) const { return dir.filePath(name); }
  static void write(const QString& filePath, const QByteArray& bytes) {
    QFile file(filePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // A file that cannot be opened gives "<missing>", which keeps it apart from an empty one.
  static QByteArray read(const QString& filePath) {
    QFile file(filePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  // An empty path asks the template for a new, untitled document. The content is set directly, so
  // the modified flag has to be raised by hand; without it, closing would ask nothing.
  NoteDocument* newNote(const QByteArray& content) {
    auto* doc = static_cast<NoteDocument*>(notes->OpenDocumentFile(QString()));
    doc->content = content;
    doc->SetModifiedFlag();
    return doc;
  }
  // Needs a document that is still open, since it goes through the document's first view.
  MdiChildFrame* frameOf(Document* doc) { return doc->GetFirstView()->GetParentFrame(); }
  // Compares pointers only and never looks inside the document, so it can be asked about one that
  // closing has already destroyed.
  bool closed(Document* doc) {
    const std::vector<Document*> open = app->Documents();
    return std::find(open.begin(), open.end(), doc) == open.end();
  }

  size_t documentCount() const { return app->Documents().size(); }

  QTemporaryDir dir;
  ScriptedDialogs dialogs;
  std::unique_ptr<Application> app;
  DocTemplate* notes = nullptr;
  MdiFrame* frame = nullptr;
};

}  // namespace

TEST_F(DocViewTest, NewDocumentIsTitledAndInitialised) {
  auto* first = newNote("a");
  auto* second = newNote("b");
  // The title is the template's base name plus a running number, which goes up with each new
  // document.
  EXPECT_EQ(first->GetTitle(), "Note1");
  EXPECT_EQ(second->GetTitle(), "Note2");
  // One update exactly: opening the second document must not initialise the first one's view
  // again.
  EXPECT_EQ(static_cast<NoteView*>(first->GetFirstView())->initialUpdates, 1);
  EXPECT_EQ(frame->MDIGetActive(), frameOf(second));
  EXPECT_EQ(frame->windowTitle(), "Main - Note2");
  EXPECT_EQ(frameOf(second)->windowTitle(), "Note2");
}

TEST_F(DocViewTest, ModifiedDocumentPromptsSavesAtomicallyAndReopens) {
  auto* doc = newNote("line 1\r\nline 2\r\n");
  const QString target = path("first.note");
  // Both answers are queued before close(), because the question and the file dialog run inside
  // that call.
  dialogs.answerMessage(IDYES);
  dialogs.answerFile(dir.filePath("first"));  // the extension is added

  frameOf(doc)->close();
  EXPECT_TRUE(closed(doc));

  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.messages()[0].text, "Save changes to Note1?");
  // The type also carries other bits, so only the button part is compared.
  EXPECT_EQ(dialogs.messages()[0].type & MB_BUTTONS_MASK, MB_YESNOCANCEL);
  ASSERT_EQ(dialogs.files().size(), 1);
  EXPECT_EQ(dialogs.files()[0].filter, "Note files (*.note)");
  EXPECT_EQ(read(target), "line 1\r\nline 2\r\n");
  // The note is the only file in the folder, so the save left no temporary file behind.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files) == QStringList{"first.note"});

  auto* reopened = static_cast<NoteDocument*>(app->OpenDocumentFile(target));
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->content, "line 1\r\nline 2\r\n");
  EXPECT_EQ(reopened->GetTitle(), "first.note");
  EXPECT_FALSE(reopened->IsModified());
  EXPECT_EQ(app->RecentFiles().files().value(0), QFileInfo(target).absoluteFilePath());
}

TEST_F(DocViewTest, SaveQuestionAnswers) {
  struct Case {
    int answer;
    bool closes;
    bool written;
  };
  // Cancel keeps the document open and modified; No closes it and writes nothing. Neither may
  // reach the file dialog.
  for (const Case& c : {Case{IDCANCEL, false, false}, Case{IDNO, true, false}}) {
    const QString target = path("answer.note");
    QFile::remove(target);
    auto* doc = newNote("x");
    dialogs.clear();
    dialogs.answerMessage(c.answer);
    frameOf(doc)->close();
    EXPECT_EQ(closed(doc), c.closes) << c.answer;
    EXPECT_EQ(QFile::exists(target), c.written) << c.answer;
    EXPECT_TRUE(dialogs.files().isEmpty());
    if (!c.closes) {
      EXPECT_TRUE(doc->IsModified());
      // Dropping the flag lets the document close without a question, so the next case starts with
      // none open.
      doc->SetModifiedFlag(false);
      frameOf(doc)->close();
      EXPECT_TRUE(closed(doc));
    }
  }
}

TEST_F(DocViewTest, FailedSaveKeepsTheOldFileAndTheDocumentOpen) {
  const QString target = path("kept.note");
  write(target, "old");
  auto* doc = static_cast<NoteDocument*>(app->OpenDocumentFile(target));
  ASSERT_NE(doc, nullptr);
  doc->content = "new";
  doc->failWrite = true;
  doc->SetModifiedFlag();
  dialogs.answerMessage(IDYES);
  frameOf(doc)->close();

  // The first message is the save question, the second the failure, which carries the reason given
  // by WriteFile on its own line.
  ASSERT_EQ(dialogs.messages().size(), 2);
  EXPECT_EQ(dialogs.messages()[1].text, "The file " + target + " cannot be saved.\nno room");
  EXPECT_FALSE(closed(doc));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(read(target), "old");
}

TEST_F(DocViewTest, FilesThatCannotBeOpened) {
  write(path("bad.note"), "BAD content");
  write(path("unknown.xyz"), "x");
  EXPECT_EQ(app->OpenDocumentFile(path("bad.note")), nullptr);
  EXPECT_EQ(app->OpenDocumentFile(path("missing.note")), nullptr);
  EXPECT_EQ(app->OpenDocumentFile(path("unknown.xyz")), nullptr);
  // Each of the three failures gives one message, in the order of the calls: content the document
  // rejects, a file that is absent, and an extension no template claims.
  ASSERT_EQ(dialogs.messages().size(), 3);
  EXPECT_TRUE(dialogs.messages()[0].text.contains("not a note"));
  EXPECT_TRUE(dialogs.messages()[1].text.startsWith("The file " + path("missing.note")));
  EXPECT_EQ(dialogs.messages()[2].text, "The file " + path("unknown.xyz") + " is not of a known type.");
  EXPECT_EQ(documentCount(), 0u);
  // A failed open must not leave an empty child window behind.
  EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
}

TEST_F(DocViewTest, OpeningAnOpenFileActivatesIt) {
  write(path("one.note"), "1");
  write(path("two.NOTE"), "2");
  Document* one = app->OpenDocumentFile(path("one.note"));
  // The upper-case extension shows that templates match without regard to case.
  Document* two = app->OpenDocumentFile(path("two.NOTE"));
  ASSERT_NE(two, nullptr);
  // The same document comes back instead of a second copy, and its window becomes the active one.
  EXPECT_EQ(app->OpenDocumentFile(path("one.note")), one);
  EXPECT_EQ(documentCount(), 2u);
  EXPECT_EQ(frame->MDIGetActive(), frameOf(one));
  // The list keeps the order of opening, even though the first window is now active.
  EXPECT_EQ(frame->MdiChildren(), (QList<MdiChildFrame*>{frameOf(one), frameOf(two)}));
}

TEST_F(DocViewTest, SaveAsTakesTheNewPathAndFileCloseCloses) {
  auto* doc = newNote("text");
  dialogs.answerFile(path("named.note"));
  // The new document has no path yet, so a plain save asks for one and takes its title from the
  // chosen file name.
  EXPECT_TRUE(frame->ExecuteCommand(cmd::FileSave));
  EXPECT_EQ(doc->GetTitle(), "named.note");
  EXPECT_EQ(frameOf(doc)->windowTitle(), "named.note");
  EXPECT_FALSE(doc->IsModified());

  doc->content = "changed";
  doc->SetModifiedFlag();
  EXPECT_TRUE(frame->ExecuteCommand(cmd::FileSave));  // known path: no dialog
  EXPECT_EQ(dialogs.files().size(), 1);
  EXPECT_EQ(read(path("named.note")), "changed");

  // The save cleared the modified flag, so closing asks nothing.
  EXPECT_TRUE(frame->ExecuteCommand(cmd::FileClose));
  EXPECT_TRUE(closed(doc));
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(DocViewTest, CommandsRunOnTheFirstTargetOfTheRoute) {
  auto* doc = newNote("x");
  MdiChildFrame* child = frameOf(doc);
  View* view = doc->GetFirstView();
  QString heard;
  const std::vector<std::pair<const char*, CommandTarget*>> route = {
      {"view", view}, {"document", doc}, {"child", child}, {"main", frame}, {"app", app.get()}};
  // Command id 5000 + k is handled by every target from position k on.
  for (size_t k = 0; k < route.size(); ++k) {
    // Command 5002, for example, is handled by child, main and app but not by view or document. It
    // must pass the first two and stop at child, so heard becomes "child".
    for (size_t t = k; t < route.size(); ++t) {
      const QString name = QString::fromLatin1(route[t].first);
      // The name is captured by copy, as the local variable is gone when the handler runs.
      route[t].second->Commands().on(5000 + int(k), [&, name] { heard = name; });
    }
  }
  for (size_t k = 0; k < route.size(); ++k) {
    heard.clear();
    EXPECT_TRUE(frame->OnCmdMsg(5000 + int(k)));
    EXPECT_EQ(heard, QString::fromLatin1(route[k].first));
  }
  EXPECT_FALSE(frame->OnCmdMsg(5999));
}

TEST_F(DocViewTest, UpdateHandlersDecideEnabledAndChecked) {
  newNote("x");
  frame->Commands().on(6001, [] {});
  frame->Commands().on(6002, [] {});
  app->Commands().onUpdate(6002, [](CmdUI& ui) {
    ui.Enable(false);
    ui.SetCheck(true);
  });
  // With no update handler on the route, a command is enabled if something handles it (6001) and
  // disabled if nothing does (6000).
  CmdUI unhandled(6000), handled(6001), updated(6002);
  frame->UpdateCmdUI(unhandled);
  frame->UpdateCmdUI(handled);
  frame->UpdateCmdUI(updated);
  EXPECT_FALSE(unhandled.enabled());
  EXPECT_TRUE(handled.enabled());
  EXPECT_FALSE(handled.checked().has_value());
  EXPECT_TRUE(updated.enabled());  // the frame's handler comes first on the route
  app->Commands().onUpdate(6001, [](CmdUI& ui) { ui.Enable(false); });
  // An update handler alone, without a command handler, is enough to set the check mark.
  frame->Commands().onUpdate(6003, [](CmdUI& ui) { ui.SetCheck(true); });
  CmdUI checked(6003);
  frame->UpdateCmdUI(checked);
  EXPECT_EQ(checked.checked(), true);
  EXPECT_FALSE(frame->ExecuteCommand(6000));
}

TEST_F(DocViewTest, MenuBarShowsTheActiveDocumentsMenu) {
  frame->SetDefaultMenu({menuPopup(kMenuPopupText, {menuCommand(cmd::FileOpen, kMenuItemText),
                                                    menuRecentFiles(kMenuItemText)})});
  // With no document open the frame shows its default menu, which lacks the note command.
  EXPECT_NE(findCommandAction(frame->menuBar(), cmd::FileOpen), nullptr);
  EXPECT_EQ(findCommandAction(frame->menuBar(), kNoteCommand), nullptr);

  auto* doc = newNote("x");
  QAction* action = findCommandAction(frame->menuBar(), kNoteCommand);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->objectName(), "4242");
  EXPECT_EQ(action->text(), "Do");
  EXPECT_FALSE(action->isEnabled());  // nobody handles it yet
  int runs = 0;
  doc->Commands().on(kNoteCommand, [&] { ++runs; });
  // The handler was added after the menu was built, so the states must be worked out again before
  // the action can be triggered.
  frame->UpdateMenuStates();
  EXPECT_TRUE(action->isEnabled());
  action->trigger();
  EXPECT_EQ(runs, 1);

  doc->SetModifiedFlag(false);
  frameOf(doc)->close();
  EXPECT_TRUE(closed(doc));
  // The menu may switch back only once pending events have run, so the test waits for it.
  EXPECT_TRUE(waitFor([&] { return findCommandAction(frame->menuBar(), kNoteCommand) == nullptr; }));
  EXPECT_NE(findCommandAction(frame->menuBar(), cmd::FileOpen), nullptr);
}

TEST_F(DocViewTest, RecentFilesKeepTenNewestFirstAndSurviveARestart) {
  // Twelve files go into a list of ten, which leaves f12 down to f3. Adding f5 again moves it to
  // the front without a duplicate: f5, f12, f11 and so on, with f2 and f1 gone.
  for (int n = 1; n <= 12; ++n) {
    write(path(QStringLiteral("f%1.note").arg(n)), "x");
    app->AddToRecentFileList(path(QStringLiteral("f%1.note").arg(n)));
  }
  app->AddToRecentFileList(path("f5.note"));
  const QStringList files = app->RecentFiles().files();
  ASSERT_EQ(files.size(), 10);
  EXPECT_EQ(files[0], path("f5.note"));
  EXPECT_EQ(files[1], path("f12.note"));
  EXPECT_FALSE(files.contains(path("f2.note")));

  // A second list reading the stored settings stands for the restart; it must match the live one
  // in content and order.
  RecentFileList stored;
  stored.ReadList();
  EXPECT_EQ(stored.files(), files);

  // The menu lists them as commands; choosing one opens it.
  frame->SetDefaultMenu({menuPopup(kMenuPopupText, {menuRecentFiles(kMenuItemText)})});
  // The recent files use consecutive command ids from FileMruFirst, so plus one is the second
  // entry, f12.
  QAction* second = findCommandAction(frame->menuBar(), cmd::FileMruFirst + 1);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->text().endsWith("f12.note"));
  second->trigger();
  ASSERT_NE(frame->MDIGetActive(), nullptr);
  EXPECT_EQ(frame->MDIGetActive()->GetActiveDocument()->GetTitle(), "f12.note");
}

TEST_F(DocViewTest, RecentFileThatIsGoneLeavesTheList) {
  write(path("gone.note"), "x");
  app->AddToRecentFileList(path("gone.note"));
  QFile::remove(path("gone.note"));
  // The command counts as executed although the open fails: one message appears and the entry is
  // removed.
  EXPECT_TRUE(frame->ExecuteCommand(cmd::FileMruFirst));
  EXPECT_EQ(dialogs.messages().size(), 1);
  EXPECT_TRUE(app->RecentFiles().files().isEmpty());
  EXPECT_FALSE(frame->ExecuteCommand(cmd::FileMruFirst));  // disabled while empty
}

TEST_F(DocViewTest, FileOpenAsksWithEveryTypesFilter) {
  // No document factory is passed here, yet opening the file below still yields a document that
  // belongs to this template.
  app->AddDocTemplate(std::make_unique<DocTemplate>(kOtherTemplateId, nullptr, nullptr,
                                                    [] { return new NoteView; }));
  write(path("asked.other"), "");
  dialogs.answerFile(path("asked.other"));
  EXPECT_TRUE(frame->ExecuteCommand(cmd::FileOpen));
  ASSERT_EQ(dialogs.files().size(), 1);
  // The combined entry comes first, then one entry for each template in the order they were added,
  // then all files.
  EXPECT_EQ(dialogs.files()[0].filter,
            "All Kalvorin files (*.note *.other);;Note files (*.note);;Other (*.other);;All files (*)");
  ASSERT_EQ(documentCount(), 1u);
  EXPECT_EQ(app->Documents()[0]->GetDocTemplate()->GetResourceId(), kOtherTemplateId);
}

TEST_F(DocViewTest, DroppedFilesOpenByExtension) {
  write(path("dropped.note"), "dropped");
  EXPECT_TRUE(frame->acceptDrops());
  // Three kinds of drop: a known type opens, an unknown extension gives one message, and an
  // address that is not a local file is passed over silently.
  frame->OnDropFiles({QUrl::fromLocalFile(path("dropped.note")), QUrl::fromLocalFile(path("x.xyz")),
                      QUrl(QStringLiteral("http://example.invalid/a.note"))});
  ASSERT_EQ(documentCount(), 1u);
  EXPECT_EQ(static_cast<NoteDocument*>(app->Documents()[0])->content, "dropped");
  EXPECT_EQ(dialogs.messages().size(), 1);  // the unknown type
}

TEST_F(DocViewTest, ClosingTheMainWindowAsksEveryModifiedDocument) {
  newNote("a");
  newNote("b");
  // No for one document and Cancel for the other stops the whole close. Both documents stay open,
  // so a No closes nothing until every question has been answered.
  dialogs.answerMessage(IDNO);
  dialogs.answerMessage(IDCANCEL);
  EXPECT_FALSE(frame->close());
  EXPECT_EQ(dialogs.messages().size(), 2);
  EXPECT_EQ(documentCount(), 2u);
  // The second attempt asks about both documents again, so it needs two new answers.
  dialogs.answerMessage(IDNO);
  dialogs.answerMessage(IDNO);
  EXPECT_TRUE(frame->close());
}

// A maximised child shows its title once, in brackets, the way the frame's
// caption reads with a maximised document; restored, the plain form returns.
TEST_F(DocViewTest, MaximisedChildTitlesTheFrameOnce) {
  auto* first = newNote("a");
  frameOf(first)->showMaximized();
  // The frame's title may follow a change of window state only after events have run, so these
  // checks wait instead of comparing at once.
  EXPECT_TRUE(waitFor([&] { return frame->windowTitle() == "Main - [Note1]"; }))
      << frame->windowTitle().toStdString();
  // The new child takes over the maximised state, so the brackets stay and only the name changes.
  auto* second = newNote("b");
  EXPECT_TRUE(waitFor([&] { return frame->windowTitle() == "Main - [Note2]"; }))
      << frame->windowTitle().toStdString();
  // Renaming the active document must reach the frame's title too, still inside the brackets.
  second->SetTitle(QStringLiteral("renamed.note"));
  EXPECT_TRUE(waitFor([&] { return frame->windowTitle() == "Main - [renamed.note]"; }))
      << frame->windowTitle().toStdString();
  second->SetTitle(QStringLiteral("Note2"));
  frameOf(second)->showNormal();
  EXPECT_TRUE(waitFor([&] { return frame->windowTitle() == "Main - Note2"; }))
      << frame->windowTitle().toStdString();
}
