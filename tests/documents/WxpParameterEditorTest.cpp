// The WXP parameter editor as the program opens it: through the
// application object's document template 104.

#include "ProgramEditorFixture.h"
#include "documents/DlgParameterSet.h"
#include "documents/ParameterFiles.h"
#include "documents/ParameterView.h"
#include "documents/WxpParameterDoc.h"
#include "documents/WxpParameterFile.h"
#include "documents/WxpParameterView.h"

#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/docview/DocTemplate.h"
#include "shell/TavriloCommApp.h"
#include "support/ScriptedDialogs.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QFile>
#include <QSpinBox>
#include <QTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace documents;

namespace {

// The engines' received list, as the transfer layer hands it over.
class WxpHooks : public documentstest::DocumentHooks {
 public:
  // Reports the component as present and leaves the text argument untouched.
  bool EditorComponentAvailable(QString*) override { return true; }
  QList<QPair<QString, QString>> ReceivedWxpParameters() const override { return received; }

  // Label and value pairs, filled by receive() before a view is opened. The getter returns a copy,
  // so later changes here don't reach a list already handed over.
  QList<QPair<QString, QString>> received;
};

// A file that can't be opened gives an empty array, so it shows up as a failed comparison in the
// calling test.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper, not the
// test. The file is closed when the helper returns, so the editor can open it straight afterwards.
void writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class WxpParameterEditorTest : public testing::Test {
 protected:
  // The settings are written before InitInstance() so that start-up already finds them. English is
  // selected afterwards, so the texts the tests compare hold whatever language start-up chose.
  void SetUp() override {
    clearStore();
    platform::writeInt(platform::settings::Language, 1);
    platform::writeInt(platform::settings::StrgType, 2);
    SetParameterNameFolder(QStringLiteral(KALVORIN_PARAMETER_DIR));
    auto ownedHooks = std::make_unique<WxpHooks>();
    // The raw pointer has to be taken before ownership moves to the application. It is valid only
    // until app.reset().
    hooks = ownedHooks.get();
    app = std::make_unique<CTavriloCommApp>(std::move(ownedHooks));
    app->SetCommandLine({QStringLiteral("kalvorin")});
    ASSERT_TRUE(app->InitInstance());
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  }
  void TearDown() override {
    // The application goes first, while the name folder and language it was started with are still
    // set.
    app.reset();
    SetParameterNameFolder(QString());
    platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
    clearStore();
  }
  static void clearStore() {
    // This empties the whole user store under the program's own keys. The temporary object is
    // destroyed at the end of the statement, which writes the change out before the next step.
    QSettings(QSettings::IniFormat, QSettings::UserScope, platform::kCompanyKey, platform::kApplicationKey).clear();
  }
  // The empty path asks the template for a new document. The result is null when there is no
  // document or its first view has another class, so tests assert it before use.
  CWXPParameterView* openNew() {
    document = app->FindTemplate(104)->OpenDocumentFile({});
    return document ? qobject_cast<CWXPParameterView*>(document->GetFirstView()) : nullptr;
  }
  // Goes through the application instead of template 104, so the file has to find its own way to
  // the right view. A refused file leaves document null.
  CWXPParameterView* open(const QString& file) {
    document = app->OpenDocumentFile(file);
    return document ? qobject_cast<CWXPParameterView*>(document->GetFirstView()) : nullptr;
  }
  // Each set gets 64 parameters whose value is their own number, so any row's expected value is
  // easy to work out: 1.2P2 holds "2". Call it before openNew(), which picks up the list.
  void receive(const QStringList& sets) {
    for (const QString& set : sets)
      for (int p = 1; p <= 64; ++p) hooks->received.append({set + QStringLiteral("P%1").arg(p), QString::number(p)});
    app->m_bParametersReceived = true;
  }
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  // Collapses each run of labels of one set into a single entry: 1.1P1 to 1.1P64 followed by 2.1P1
  // gives {"1.1", "2.1"}. A set split into two runs would appear twice. All labels must be well
  // formed, because the result of SetOfLabel() is dereferenced.
  static QStringList setsOf(const CWXPParameterView& view) {
    QStringList sets;
    for (const QString& label : view.LabelTexts())
      if (sets.isEmpty() || sets.last() != SetOfLabel(label).value_or(QString())) sets << *SetOfLabel(label);
    return sets;
  }
  // Both the value and the help column must carry the shade; the label column isn't looked at.
  static bool shaded(const CWXPParameterView& view, int row) {
    return view.m_pGrid->GetItemBkColour(row, 1) == kSetShade && view.m_pGrid->GetItemBkColour(row, 2) == kSetShade;
  }

  QTemporaryDir dir;
  testsupport::ScriptedDialogs dialogs;
  WxpHooks* hooks = nullptr;
  std::unique_ptr<CTavriloCommApp> app;
  // Not owned. It follows the latest openNew() or open() and must not be used between
  // OnCloseDocument() and the next open.
  platform::Document* document = nullptr;
};

TEST_F(WxpParameterEditorTest, NewGridShowsOneSetFromTheNameFile) {
  CWXPParameterView* view = openNew();
  ASSERT_TRUE(view && view->m_pGrid);
  grid::CGridCtrl& grid = *view->m_pGrid;
  EXPECT_EQ(view->m_nParameterSets, 64);
  // Row 0 is the heading, so 64 parameters need 65 rows, and parameter p of the nth set stands in
  // row (n - 1) * 64 + p.
  EXPECT_EQ(grid.GetRowCount(), 65);
  EXPECT_EQ(grid.GetItemText(0, 1), "Parameter:");
  EXPECT_EQ(grid.GetItemText(1, 0), "1.1P1");
  EXPECT_EQ(grid.GetItemText(64, 0), "1.1P64");
  EXPECT_EQ(grid.GetItemText(2, 1), "200");
  EXPECT_EQ(grid.GetItemText(2, 2), "Steps per motor revolution");
  EXPECT_TRUE(grid.GetItemState(2, 2) & grid::GVIS_READONLY);
  EXPECT_FALSE(shaded(*view, 64));
  // Values preset from the name file don't count as a change, unlike received ones.
  EXPECT_FALSE(document->IsModified());
}

TEST_F(WxpParameterEditorTest, ReceivedParametersOfTwoAxes) {
  receive({"1.1", "1.2"});
  app->m_strProgramName = QStringLiteral("AXES");
  CWXPParameterView* view = openNew();
  ASSERT_TRUE(view && view->m_pGrid);
  grid::CGridCtrl& grid = *view->m_pGrid;
  // Opening the new document uses up the flag.
  EXPECT_FALSE(app->m_bParametersReceived);
  // Received values aren't in any file yet, so the document starts out modified.
  EXPECT_TRUE(document->IsModified());
  EXPECT_EQ(document->GetTitle(), "AXES");
  EXPECT_EQ(grid.GetRowCount(), 129);
  EXPECT_EQ(grid.GetItemText(65, 0), "1.2P1");
  EXPECT_EQ(grid.GetItemText(66, 1), "2");
  // Help texts belong to the parameter number, so P2 of the second axis shows the same text as P2
  // of the first.
  EXPECT_EQ(grid.GetItemText(66, 2), "Steps per motor revolution");
  EXPECT_FALSE(shaded(*view, 64));
  // Shading alternates by set: rows 1 to 64 are plain, rows 65 to 128 shaded.
  EXPECT_TRUE(shaded(*view, 65));
  EXPECT_TRUE(shaded(*view, 128));
}

TEST_F(WxpParameterEditorTest, ValueCellsTakeOnlyNumbers) {
  CWXPParameterView* view = openNew();
  ASSERT_TRUE(view);
  grid::CGridCtrl& grid = *view->m_pGrid;
  // An empty cell and a lone minus are accepted, although neither is a complete number. The
  // trailing newline has its own case because a pattern ending in $ can match just before it.
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {{"1.5", true}, {"1,5", false}, {"-", true}, {"12\n", false}, {"", true}, {"-0.25", true}};
  // Holds the last accepted text, which a refused entry must leave in the cell: after "1.5", the
  // entry "1,5" still shows "1.5".
  QString expected = grid.GetItemText(3, 1);
  for (const auto& c : cases) {
    grid.ValidateAndModifyCellContents(3, 1, QString::fromLatin1(c.text));
    if (c.accepted) expected = QString::fromLatin1(c.text);
    EXPECT_EQ(grid.GetItemText(3, 1), expected) << c.text;
  }
  EXPECT_TRUE(document->IsModified());
}

TEST_F(WxpParameterEditorTest, AnEditMarksTheDocumentModified) {
  CWXPParameterView* view = openNew();
  ASSERT_TRUE(view);
  EXPECT_FALSE(document->IsModified());
  view->m_pGrid->ValidateAndModifyCellContents(5, 1, QStringLiteral("42"));
  EXPECT_TRUE(document->IsModified());
}

TEST_F(WxpParameterEditorTest, SavesAndReopensUnchanged) {
  receive({"1.1", "2.1"});
  CWXPParameterView* view = openNew();
  ASSERT_TRUE(view);
  view->m_pGrid->ValidateAndModifyCellContents(3, 1, QStringLiteral("12.5"));
  const QString file = path("axes.apm");
  ASSERT_TRUE(document->DoSave(file));
  EXPECT_FALSE(document->IsModified());
  const QByteArray bytes = readAll(file);
  EXPECT_TRUE(bytes.startsWith("1.1P1 1\r\n1.1P2 2\r\n1.1P3 12.5\r\n"));
  // The help blocks follow the last parameter line, each under a heading of parameter number and
  // line count.
  EXPECT_TRUE(bytes.contains("2.1P64 64\r\n$1,1\r\nAxis type (0 linear, 1 rotary)\r\n$2,1\r\n"));
  // Taken before the document is closed, since the view can't be asked afterwards.
  const QStringList labels = view->LabelTexts();
  const QStringList comments = view->CommentTexts();
  document->OnCloseDocument();

  CWXPParameterView* again = open(file);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->LabelTexts(), labels);
  EXPECT_EQ(again->m_pGrid->GetItemText(3, 1), "12.5");
  EXPECT_EQ(again->CommentTexts(), comments);
  EXPECT_EQ(again->m_nParameterSets, 64);
  EXPECT_TRUE(shaded(*again, 65));
  EXPECT_FALSE(document->IsModified());
  ASSERT_TRUE(document->DoSave(file));
  // Saving the reopened file must reproduce it byte for byte.
  EXPECT_EQ(readAll(file), bytes);
}

TEST_F(WxpParameterEditorTest, MalformedLinesAreReportedAndKept) {
  const QString file = path("odd.apm");
  writeAll(file, "1.1P1 5\nnonsense\n1.1P3 x y\n$1,1\nhelp\n");
  CWXPParameterView* view = open(file);
  ASSERT_TRUE(view);
  EXPECT_EQ(dialogs.lastMessage(), "Parameter line 2 has no label of the form 1.1P1: \"nonsense\"");
  // A line without a proper label keeps its row, with the whole text as label and an empty value.
  // The other lines split at the first blank only, so "x y" stays one value.
  EXPECT_EQ(view->LabelTexts(), (QStringList{"1.1P1", "nonsense", "1.1P3"}));
  EXPECT_EQ(view->ValueTexts(), (QStringList{"5", "", "x y"}));
  ASSERT_TRUE(document->DoSave(file));
  // Bare LF becomes CR LF, and "nonsense" gains the blank that separates a label from its empty
  // value.
  EXPECT_EQ(readAll(file), "1.1P1 5\r\nnonsense \r\n1.1P3 x y\r\n$1,1\r\nhelp\r\n");
  // The set commands need labels: they say which row stops them.
  view->RemoveParameterSet(QStringLiteral("1.1"));
  EXPECT_EQ(dialogs.lastMessage(), "Parameter line 1 has no label of the form 1.1P1: \"nonsense\"");
  EXPECT_EQ(view->LabelTexts(), (QStringList{"nonsense", "1.1P3"}));
  EXPECT_TRUE(document->IsModified());
}

TEST_F(WxpParameterEditorTest, BinaryFileIsRefused) {
  const QString file = path("bin.apm");
  // The explicit length of 10 takes in the null byte; without it the array would end before that
  // byte and the file would be plain text.
  writeAll(file, QByteArray("1.1P1 1\r\n\0", 10));
  EXPECT_FALSE(app->OpenDocumentFile(file));
  EXPECT_TRUE(dialogs.lastMessage().contains(platform::LoadResString(filetext::kNotText)));
}

TEST_F(WxpParameterEditorTest, AddingSetsKeepsModuleOrderAndShading) {
  receive({"1.1", "2.1"});
  CWXPParameterView* view = openNew();
  ASSERT_TRUE(view && view->LoadParameterFile());
  // Cleared so that the later check shows AddParameterSet() itself marks the document.
  document->SetModifiedFlag(false);
  view->AddParameterSet(QStringLiteral("1.2"), 1, 2);
  // Set 1.2 goes in at row 65 and pushes 2.1 down to row 129, where it becomes the third set and
  // loses its shade.
  EXPECT_EQ(setsOf(*view), (QStringList{"1.1", "1.2", "2.1"}));
  EXPECT_EQ(view->m_pGrid->GetItemText(66, 1), "200");  // from the name file
  EXPECT_EQ(view->m_pGrid->GetItemText(66, 2), "Steps per motor revolution");
  EXPECT_FALSE(shaded(*view, 64));
  EXPECT_TRUE(shaded(*view, 65));
  EXPECT_FALSE(shaded(*view, 129));  // 2.1 switched back
  EXPECT_TRUE(document->IsModified());

  view->AddParameterSet(QStringLiteral("1.4"), 1, 4);
  // Axis 4 is appended even though module 2 is already present. The fourth set starts at row 3 *
  // 64 + 1 = 193.
  EXPECT_EQ(setsOf(*view), (QStringList{"1.1", "1.2", "2.1", "1.4"}));
  EXPECT_TRUE(shaded(*view, 193));

  const int rows = view->m_pGrid->GetRowCount();
  view->AddParameterSet(QStringLiteral("1.1"), 1, 1);
  EXPECT_EQ(dialogs.lastMessage(), "Parameter set already exists; Cancel!");
  EXPECT_EQ(view->m_pGrid->GetRowCount(), rows);
}

TEST_F(WxpParameterEditorTest, RemovingSets) {
  receive({"1.1", "1.2", "2.1"});
  CWXPParameterView* view = openNew();
  ASSERT_TRUE(view);
  view->RemoveParameterSet(QStringLiteral("1.2"));
  EXPECT_EQ(dialogs.lastMessage(), "Parameter set 1.2 deleted");
  EXPECT_EQ(setsOf(*view), (QStringList{"1.1", "2.1"}));
  // Set 2.1 has moved up from third to second place, so its shade switches on.
  EXPECT_TRUE(shaded(*view, 65));

  view->RemoveParameterSet(QStringLiteral("3.1"));
  EXPECT_EQ(dialogs.lastMessage(), "Parameter set 3.1 not available!");

  view->RemoveParameterSet(QStringLiteral("1.1"));
  view->RemoveParameterSet(QStringLiteral("2.1"));
  // Only the heading row is left.
  EXPECT_EQ(view->m_pGrid->GetRowCount(), 1);
  view->RemoveParameterSet(QStringLiteral("2.1"));
  EXPECT_EQ(dialogs.lastMessage(), "Parameter set 2.1 not available!");

  // An empty grid still saves its help texts, so the file reopens with them.
  const QString file = path("empty.apm");
  ASSERT_TRUE(document->DoSave(file));
  EXPECT_TRUE(readAll(file).startsWith("$1,1\r\nAxis type (0 linear, 1 rotary)\r\n"));
}

// Answers the next set dialog with module and axis, or cancels it (module 0).
void answerSetDialog(int module, int axis, QString* caption) {
  // The command blocks inside the modal dialog, whose event loop then fires this timer. So this
  // must be called before execute(), and the caption string must outlive the dialog.
  QTimer::singleShot(0, [=] {
    auto* dialog = qobject_cast<CAddDelPar*>(QApplication::activeModalWidget());
    // A failure here leaves only the lambda, so the dialog would stay open.
    ASSERT_TRUE(dialog);
    *caption = dialog->windowTitle();
    if (module == 0) {
      dialog->reject();
      return;
    }
    dialog->findChild<QSpinBox*>(QStringLiteral("1731"))->setValue(module);
    dialog->findChild<QSpinBox*>(QStringLiteral("1733"))->setValue(axis);
    dialog->accept();
  });
}

TEST_F(WxpParameterEditorTest, SetCommandsAskForTheSet) {
  CWXPParameterView* view = openNew();
  ASSERT_TRUE(view);
  QString caption;
  answerSetDialog(2, 3, &caption);
  view->Commands().execute(ID_ADD_PARAMETER_SET);
  EXPECT_EQ(caption, "Add parameter set");
  EXPECT_EQ(setsOf(*view), (QStringList{"1.1", "2.3"}));
  EXPECT_TRUE(shaded(*view, 65));

  answerSetDialog(0, 0, &caption);
  view->Commands().execute(ID_REMOVE_PARAMETER_SET);
  EXPECT_EQ(caption, "Delete parameter set");
  // Cancelling the dialog must leave the sets as they were.
  EXPECT_EQ(setsOf(*view), (QStringList{"1.1", "2.3"}));

  answerSetDialog(1, 1, &caption);
  view->Commands().execute(ID_REMOVE_PARAMETER_SET);
  EXPECT_EQ(setsOf(*view), QStringList{"2.3"});
  EXPECT_FALSE(shaded(*view, 1));  // the remaining set switched back
  EXPECT_EQ(dialogs.lastMessage(), "Parameter set 1.1 deleted");
}

TEST_F(WxpParameterEditorTest, SetCommandsAreAlwaysEnabled) {
  CWXPParameterView* view = openNew();
  ASSERT_TRUE(view);
  for (const int id : {ID_ADD_PARAMETER_SET, ID_REMOVE_PARAMETER_SET}) {
    platform::CmdUI ui(id);
    // Runs the enabling handler alone, without executing the command.
    view->Commands().update(ui);
    EXPECT_TRUE(ui.enabled()) << id;
  }
}

}  // namespace
