// What every document window shares, checked for each document type as the
// program opens it: the modified mark follows changes of content only, the
// window opens at its size inside the MDI area, and its menu carries the
// usual File and Edit commands.

#include "ProgramEditorFixture.h"

#include "documents/DocumentClasses.h"
#include "documents/ParameterFiles.h"

#include "grid/GridCtrl.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/Document.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/MdiFrame.h"
#include "platform/docview/View.h"
#include "shell/ShellHooks.h"
#include "shell/ShellMenus.h"
#include "shell/TavriloCommApp.h"
#include "support/ScriptedDialogs.h"
#include "support/WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using WindowHooks = documentstest::DocumentHooks;

// One row of the parameter table: the id handed to FindTemplate(), the controller type stored in
// the settings before the program starts, and the extension with its dot, which path() appends
// directly to a name.
struct DocumentType {
  unsigned templateId;
  int controllerType;
  const char* extension;
};

// Every grid document type with the controller family it is made for.
const DocumentType kGridTypes[] = {
    {104, 2, ".apm"}, {105, 1, ".apr"}, {106, 0, ".apa"}, {107, 1, ".are"}, {108, 2, ".art"}};

// Delivers press and release straight to the target, so no focus or active window is needed and
// both have been handled on return. A key that types needs its character in text as well as the
// key code.
void sendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(target, &release);
}

// Looks for the grid among the children of the document's first view. The result is null for a
// null document, a document without a view or a view without a grid, so one assertion on it covers
// all three.
grid::CGridCtrl* gridOf(platform::Document* document) {
  return document && document->GetFirstView() ? document->GetFirstView()->findChild<grid::CGridCtrl*>()
                                              : nullptr;
}

// Runs each test once per row of kGridTypes, against a freshly started program whose stored
// controller type fits the document type.
class DocumentWindowsTest : public testing::TestWithParam<DocumentType> {
 protected:
  void SetUp() override {
    // Settings left by an earlier test would leak into this one. The two values below have to be
    // written after the clear and before InitInstance(), which starts the program with them.
    QSettings(QSettings::IniFormat, QSettings::UserScope, platform::kCompanyKey, platform::kApplicationKey).clear();
    platform::writeInt(platform::settings::Language, 1);
    platform::writeInt(platform::settings::StrgType, GetParam().controllerType);
    documents::SetParameterNameFolder(QStringLiteral(KALVORIN_PARAMETER_DIR));
    app = std::make_unique<CTavriloCommApp>(std::make_unique<WindowHooks>());
    app->SetCommandLine({QStringLiteral("kalvorin")});
    ASSERT_TRUE(app->InitInstance());
  }
  void TearDown() override {
    // Tests leave edited documents behind, so their marks are dropped before the app is destroyed.
    for (platform::Document* document : app->Documents()) document->SetModifiedFlag(false);
    app.reset();
    // The name folder and the string table outlive the app, so both are put back for the tests
    // that follow.
    documents::SetParameterNameFolder(QString());
    platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
  }
  // The empty path asks the template for a new document instead of one read from a file.
  platform::Document* openNew() { return app->FindTemplate(GetParam().templateId)->OpenDocumentFile({}); }
  QString path(const QString& name) const { return dir.filePath(name + QLatin1String(GetParam().extension)); }
  // Types a digit into the focus cell and ends the edit with Enter.
  static void typeInto(grid::CGridCtrl* grid, int row) {
    grid->SetFocusCell(row, 1);
    grid->SetSelectedRange(row, 1, row, 1);
    // The digit goes to the grid, whose key handling opens a line edit as its child. Return then
    // has to go to that editor, because it holds the text to be committed.
    sendKey(grid, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    QLineEdit* editor = grid->findChild<QLineEdit*>();
    // A failed assertion leaves only this helper; the calling test carries on with its next line.
    ASSERT_TRUE(editor);
    sendKey(editor, Qt::Key_Return);
  }
  // Cursor moves, the bare modifiers and Ctrl+C reach the grid's key handling without altering a
  // cell, so the modified mark must not react to them.
  static void pressHarmlessKeys(grid::CGridCtrl* grid) {
    for (const int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left, Qt::Key_PageDown, Qt::Key_Home})
      sendKey(grid, key);
    sendKey(grid, Qt::Key_Alt, Qt::AltModifier);
    sendKey(grid, Qt::Key_Control, Qt::ControlModifier);
    sendKey(grid, Qt::Key_C, Qt::ControlModifier);
  }

  QTemporaryDir dir;
  testsupport::ScriptedDialogs dialogs;
  std::unique_ptr<CTavriloCommApp> app;
};

}  // namespace

TEST_P(DocumentWindowsTest, KeysThatChangeNothingLeaveTheDocumentUnmodified) {
  platform::Document* document = openNew();
  grid::CGridCtrl* grid = gridOf(document);
  ASSERT_TRUE(grid);
  // The baseline: if a new document started out modified, the check after the keys would say
  // nothing about them.
  EXPECT_FALSE(document->IsModified());
  pressHarmlessKeys(grid);
  EXPECT_FALSE(document->IsModified());
}

// Follows the mark through the life of a file: set by a typed digit, cleared by Save As, still
// clear once the file is closed and read back. The harmless keys are pressed again after saving
// and after loading, since either could leave the grid in a state where the next key sets the
// mark.
TEST_P(DocumentWindowsTest, ATypedChangeMarksItAndSaveAsClearsIt) {
  platform::Document* document = openNew();
  grid::CGridCtrl* grid = gridOf(document);
  ASSERT_TRUE(grid);
  typeInto(grid, 1);
  EXPECT_TRUE(document->IsModified());

  const QString file = path(QStringLiteral("saved"));
  // The answer is queued first because the command asks for the file name while it executes.
  dialogs.answerFile(file);
  EXPECT_TRUE(app->GetMainWnd()->ExecuteCommand(platform::cmd::FileSaveAs));
  EXPECT_FALSE(document->IsModified());
  // The main window's caption follows the new name.
  EXPECT_TRUE(app->GetMainWnd()->windowTitle().endsWith(QFileInfo(file).fileName()))
      << app->GetMainWnd()->windowTitle().toStdString();
  pressHarmlessKeys(grid);
  EXPECT_FALSE(document->IsModified());

  // From here on the test works with reopened; document and grid belong to the closed window and
  // are not touched again.
  document->OnCloseDocument();
  platform::Document* reopened = app->OpenDocumentFile(file);
  ASSERT_TRUE(reopened);
  EXPECT_FALSE(reopened->IsModified());
  pressHarmlessKeys(gridOf(reopened));
  EXPECT_FALSE(reopened->IsModified());
}

TEST_P(DocumentWindowsTest, FileDialogsStartInTheFolderLastUsedForTheType) {
  platform::Document* first = openNew();
  ASSERT_TRUE(first);
  const QString file = path(QStringLiteral("kept"));
  dialogs.answerFile(file);
  // The empty path makes DoSave() ask for a name, which the scripted answer supplies.
  ASSERT_TRUE(first->DoSave(QString()));

  platform::Document* second = openNew();
  ASSERT_TRUE(second);
  second->DoSave(QString());  // cancelled: nothing scripted
  ASSERT_FALSE(dialogs.files().isEmpty());
  // Folder and name are compared apart: the folder comes from the file saved before, the name from
  // the second document's own title, not from "kept".
  EXPECT_EQ(QFileInfo(dialogs.files().last().startPath).absolutePath(), QFileInfo(file).absolutePath());
  EXPECT_EQ(QFileInfo(dialogs.files().last().startPath).fileName(), second->GetTitle() + GetParam().extension);

  app->OnFileOpen();  // cancelled
  // The open dialog starts at the bare folder, so here the whole start path equals the folder of
  // the saved file.
  EXPECT_EQ(QFileInfo(dialogs.files().last().startPath).absoluteFilePath(), QFileInfo(file).absolutePath());
}

TEST_P(DocumentWindowsTest, TheWindowOpensAtItsSizeWhollyInsideTheAreaCascadedFromTheLast) {
  QMdiArea* area = app->GetMainWnd()->MdiArea();
  const QRect viewport = area->viewport()->rect();
  ASSERT_FALSE(viewport.isEmpty());
  platform::Document* first = openNew();
  ASSERT_TRUE(first);
  platform::MdiChildFrame* frame = first->GetFirstView()->GetParentFrame();
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(viewport.contains(frame->geometry())) << frame->geometry().width() << "x" << frame->geometry().height();
  // More than a title bar: the view shows rows.
  EXPECT_GE(frame->height(), viewport.height() / 2);
  EXPECT_GT(first->GetFirstView()->height(), 100);
  // The width the view asks for, as far as the area has room for it.
  const int wanted = GetParam().templateId == 104 || GetParam().templateId == 106 || GetParam().templateId == 108 ? 810 : 850;
  // The wanted width is scaled, cut to a whole number and limited to the area. At a scale of 1.25,
  // 810 gives 1012.5 and so 1012; in an area 1000 wide the frame would be 1000.
  EXPECT_EQ(frame->width(), std::min(static_cast<int>(wanted * app->m_dScaleX), viewport.width()));

  platform::Document* second = openNew();
  ASSERT_TRUE(second);
  platform::MdiChildFrame* next = second->GetFirstView()->GetParentFrame();
  EXPECT_TRUE(viewport.contains(next->geometry()));
  // A second window at (0, 0) is accepted as a cascade that starts over, and only its place inside
  // the area counts. Anywhere else it must lie to the right of and below the first.
  if (next->pos() != QPoint(0, 0)) {
    EXPECT_GT(next->x(), frame->x());
    EXPECT_GT(next->y(), frame->y());
  }
}

// Windows > Cascade and Tile, picked from the menu: every editor keeps
// showing rows, inside the area, and the main window keeps its size.
TEST_P(DocumentWindowsTest, ArrangingKeepsEveryEditorShowingRowsInsideTheArea) {
  platform::MdiFrame* mainWindow = app->GetMainWnd();
  const QRect viewport = mainWindow->MdiArea()->viewport()->rect();
  std::vector<platform::Document*> documents = {openNew(), openNew(), openNew()};
  // The WXP program editor beside the WXP documents.
  if (GetParam().controllerType == 2) documents.push_back(app->FindTemplate(103)->OpenDocumentFile({}));
  // Taken after the windows have opened, so that a difference can only come from the arranging.
  const QSize mainSize = mainWindow->size();
  for (const int command : {platform::cmd::WindowCascade, platform::cmd::WindowTileHorz}) {
    mainWindow->UpdateMenuStates();
    QAction* item = platform::findCommandAction(mainWindow->menuBar(), command);
    // trigger() does nothing on a disabled action. Without this check a disabled item would leave
    // the windows as they were and the loop below would test no arrangement at all.
    ASSERT_TRUE(item && item->isEnabled()) << command;
    item->trigger();
    for (platform::Document* document : documents) {
      ASSERT_TRUE(document);
      const platform::View* view = document->GetFirstView();
      const platform::MdiChildFrame* frame = view->GetParentFrame();
      EXPECT_TRUE(viewport.contains(frame->geometry())) << command;
      // Lying inside the area is not enough, as a frame squeezed to its title bar would pass. The
      // view must also keep its minimum size and some height for rows.
      EXPECT_GE(view->width(), view->minimumSizeHint().width()) << command;
      EXPECT_GE(view->height(), view->minimumSizeHint().height()) << command;
      EXPECT_GT(view->height(), 100) << command << " " << document->GetTitle().toStdString();
    }
    EXPECT_EQ(mainWindow->size(), mainSize);
  }
}

TEST_P(DocumentWindowsTest, TheMenuHasTheUsualFileAndEditCommandsEnabledByTheUsualRules) {
  platform::Document* document = openNew();
  grid::CGridCtrl* grid = gridOf(document);
  ASSERT_TRUE(grid);
  platform::MdiFrame* main = app->GetMainWnd();
  QMenuBar* bar = main->menuBar();
  using namespace platform::cmd;
  const auto action = [bar](int id) { return platform::findCommandAction(bar, id); };
  // Refreshes the menu on each call, so the answer reflects the selection or clipboard just
  // changed. A missing command counts as disabled too, which is why presence is checked
  // separately.
  const auto enabled = [&](int id) {
    main->UpdateMenuStates();
    QAction* found = action(id);
    return found && found->isEnabled();
  };
  for (const int id : {FileOpen, FileClose, FileSave, FileSaveAs, FilePrint, FilePrintPreview, FilePrintSetup,
                       FileMruFirst, AppExit, EditCut, EditCopy, EditPaste, EditSelectAll}) {
    EXPECT_TRUE(action(id)) << id;
  }
  // FileMruFirst only has to exist. Cut, Copy and Paste depend on the selection and the clipboard
  // and follow further down.
  for (const int id : {FileOpen, FileClose, FileSave, FileSaveAs, FilePrint, FilePrintPreview, FilePrintSetup,
                       AppExit, EditSelectAll}) {
    EXPECT_TRUE(enabled(id)) << id;
  }
  // Undo and Redo only where the view keeps them: the program editor.
  const bool undo = GetParam().templateId == 105;
  EXPECT_EQ(action(EditUndo) != nullptr, undo);
  EXPECT_EQ(action(EditRedo) != nullptr, undo);

  // Cut and Copy need a selection, Paste text on the clipboard.
  grid->SetFocusCell(-1, -1);
  // A range of -1 selects nothing, and the focus cell was withdrawn as well, so there is no cell
  // left to copy.
  grid->SetSelectedRange(-1, -1, -1, -1);
  EXPECT_FALSE(enabled(EditCopy));
  EXPECT_FALSE(enabled(EditCut));
  grid->SetFocusCell(1, 1);
  grid->SetSelectedRange(1, 1, 1, 1);
  EXPECT_TRUE(enabled(EditCopy));
  EXPECT_TRUE(enabled(EditCut));
  // The clipboard is shared with the other tests, whose Ctrl+C may have filled it, so it is
  // emptied before Paste is checked.
  QApplication::clipboard()->clear();
  EXPECT_FALSE(enabled(EditPaste));
  QApplication::clipboard()->setText(QStringLiteral("7"));
  EXPECT_TRUE(enabled(EditPaste));

  // The commands are routed by their ids: Copy puts the cell on the clipboard.
  grid->SetItemText(1, 1, QStringLiteral("42"));
  EXPECT_TRUE(main->ExecuteCommand(EditCopy));
  EXPECT_EQ(QApplication::clipboard()->text().trimmed(), QStringLiteral("42"));
}

INSTANTIATE_TEST_SUITE_P(EveryGridDocument, DocumentWindowsTest, testing::ValuesIn(kGridTypes),
                         [](const testing::TestParamInfo<DocumentType>& info) {
                           // Gives names such as Template107. The names must be unique within the
                           // suite, so an id may appear only once in kGridTypes.
                           return "Template" + std::to_string(info.param.templateId);
                         });

TEST(StartUp, FilesOnTheCommandLineOpenInTheStoredLanguage) {
  QSettings(QSettings::IniFormat, QSettings::UserScope, platform::kCompanyKey, platform::kApplicationKey).clear();
  // The table is set to German while the settings hold 1, so the label checked at the end shows
  // that the program took the language from the settings and not from what was left in the table.
  platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
  platform::writeInt(platform::settings::Language, 1);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("given.are"));
  {
    // The inner block closes the file before the program reads it; until then the bytes could
    // still sit in the buffer.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("7\r\n");
  }
  testsupport::ScriptedDialogs dialogs;
  auto app = std::make_unique<CTavriloCommApp>(std::make_unique<WindowHooks>());
  // The file has to be found behind a switch, not only as the first argument.
  app->SetCommandLine({QStringLiteral("kalvorin"), QStringLiteral("/dde"), file});
  ASSERT_TRUE(app->InitInstance());
  // front() needs at least one document, so InitInstance() must already have opened the file, and
  // under template 107, the one for ".are".
  grid::CGridCtrl* grid = gridOf(app->FindTemplate(107)->GetDocuments().front());
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->GetItemText(0, 1), "Registervalue:");
  app.reset();
  platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
}

// Builds the bar from the main menu alone, with no app and no document, so the command is there
// before a document is open.
TEST(MainMenu, FileHasPrintSetup) {
  QMenuBar bar;
  platform::buildMenuBar(&bar, shell::MainMenu(), {});
  EXPECT_TRUE(platform::findCommandAction(&bar, platform::cmd::FilePrintSetup));
}
