// The parameter, register and text-register editors as the program opens
// them: through the application object's document templates.

#include "documents/DocumentClasses.h"
#include "documents/ParameterDoc.h"
#include "documents/ParameterFiles.h"
#include "documents/ParameterView.h"
#include "documents/RegisterDoc.h"
#include "documents/RegisterView.h"
#include "documents/TextRegisterDoc.h"
#include "documents/TextRegisterView.h"

#include "grid/GridCellCombo.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/MdiChildFrame.h"
#include "shell/TavriloCommApp.h"
#include "support/ScriptedDialogs.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace documents;

namespace {

// Drives the parameter, register and text-register editors through a real application object,
// whose hooks supply the document classes. The fixture prepares settings and folders, and start()
// then creates the application, which has to exist before a document can be opened. Templates 106,
// 107 and 108 stand for parameters, registers and text registers. Received data travels through
// the application's transfer list and a flag, both set between start() and openNew(). Results are
// read back from the grid, the saved file or the scripted dialogs.
class EditorHooks : public shell::ShellHooks {
 public:
  void RegisterShellFileTypes(const std::vector<const platform::DocTemplate*>&) override {}
  bool EditorComponentAvailable(QString*) override { return true; }
  void SetMenuBitmaps(QMenuBar*, int) override {}
  shell::TemplateClasses ClassesFor(unsigned templateId) override { return DocumentClassesFor(templateId); }
};

// A file that cannot be opened gives empty bytes, so a comparison with expected content fails
// instead of crashing.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The assertion leaves only this helper, not the calling test. The file is closed on return, so
// the bytes are on disk before the editor opens it.
void writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Delivers the key straight to the widget and returns after it was handled, so results can be
// checked at once. Menu shortcuts are not consulted on this path, and the event carries no text.
void pressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &press);
}

// Each test gets a new fixture object, so folder, dialogs and application are never shared. The
// settings store, the name folder and the string table outlive it and are therefore set and reset
// by hand.
class EditorTest : public testing::Test {
 protected:
  void SetUp() override {
    // Clearing comes first because it would also erase the language written next.
    clearStore();
    platform::writeInt(platform::settings::Language, 1);
    SetParameterNameFolder(QStringLiteral(KALVORIN_PARAMETER_DIR));
  }
  void TearDown() override {
    // The application goes first, while the folder and language it worked with are still in place.
    // The store is cleared last, so that nothing written on the way down reaches the next test.
    app.reset();
    SetParameterNameFolder(QString());
    platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
    clearStore();
  }
  static void clearStore() {
    QSettings(QSettings::IniFormat, QSettings::UserScope, platform::kCompanyKey, platform::kApplicationKey).clear();
  }
  void start(int controllerType) {
    // The type must be stored before the application starts. It decides the size of a parameter
    // set: the tests below expect 45 parameters for type 0 and 49 for type 1.
    platform::writeInt(platform::settings::StrgType, controllerType);
    app = std::make_unique<CTavriloCommApp>(std::make_unique<EditorHooks>());
    app->SetCommandLine({QStringLiteral("kalvorin")});
    ASSERT_TRUE(app->InitInstance());
  }
  // The empty path asks for a new document instead of a file.
  platform::Document* openNew(unsigned templateId) { return app->FindTemplate(templateId)->OpenDocumentFile({}); }
  template <typename View>
  View* viewOf(platform::Document* document) {
    // Gives null for a missing document as well as for a view of another class, so one check of
    // the result covers both.
    return document ? qobject_cast<View*>(document->GetFirstView()) : nullptr;
  }
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  // Asks the view's own command table, the way a menu entry gets its state, instead of calling a
  // handler.
  static bool enabled(platform::View* view, int id) {
    platform::CmdUI ui(id);
    view->Commands().update(ui);
    return ui.enabled();
  }

  // Declared first and so destroyed last: the folder with its files outlives the dialogs and the
  // application.
  QTemporaryDir dir;
  testsupport::ScriptedDialogs dialogs;
  std::unique_ptr<CTavriloCommApp> app;
};

// ------------------------------------------------------------ parameters

TEST_F(EditorTest, NewQtvParameterGridShowsOneSetFromTheNameFile) {
  start(1);
  platform::Document* document = openNew(106);
  auto* view = viewOf<CParameterView>(document);
  ASSERT_TRUE(view && view->m_pGrid);
  grid::CGridCtrl& grid = *view->m_pGrid;
  // Despite its name this member holds the number of parameters in one set; SetCount() gives the
  // number of sets.
  EXPECT_EQ(view->m_nParameterSets, 49);
  // One header row plus 49 parameters.
  EXPECT_EQ(grid.GetRowCount(), 50);
  EXPECT_EQ(grid.GetItemText(0, 1), "Parameter:");
  EXPECT_EQ(grid.GetItemText(1, 0), "1P1");
  EXPECT_EQ(grid.GetItemText(49, 0), "1P49");
  EXPECT_EQ(grid.GetItemText(2, 1), "200");
  EXPECT_EQ(grid.GetItemText(2, 2), "Steps per motor revolution");
  // Title and explanation of the help block share one cell, separated by a line break.
  EXPECT_EQ(grid.GetItemText(5, 2), "Hold current in 0.1 A\r\nApplies at standstill after the hold current delay.");
  EXPECT_TRUE(grid.GetItemState(2, 2) & grid::GVIS_READONLY);
  for (const int row : {7, 9, 15}) {
    auto* combo = dynamic_cast<grid::CGridCellCombo*>(grid.GetCell(row, 1));
    ASSERT_TRUE(combo) << row;
    // The list length fits its ends if the entries are multiples of 4000: 600 * 4000 = 2400000.
    EXPECT_EQ(combo->GetOptions().size(), 600);
    EXPECT_EQ(combo->GetOptions().front(), "4000");
    EXPECT_EQ(combo->GetOptions().back(), "2400000");
  }
  // Row 8 lies between two rows with lists and must keep a plain cell.
  EXPECT_FALSE(dynamic_cast<grid::CGridCellCombo*>(grid.GetCell(8, 1)));
  // Filling the grid from the name file does not count as an edit.
  EXPECT_FALSE(document->IsModified());
  EXPECT_TRUE(enabled(view, ID_ADD_PARAMETER_SET));
  EXPECT_FALSE(enabled(view, ID_REMOVE_PARAMETER_SET));
}

TEST_F(EditorTest, AddingAndRemovingSets) {
  start(1);
  platform::Document* document = openNew(106);
  auto* view = viewOf<CParameterView>(document);
  ASSERT_TRUE(view);
  grid::CGridCtrl& grid = *view->m_pGrid;
  grid.SetItemText(2, 1, QStringLiteral("999"));  // a later edit does not reach new sets
  view->OnAddParameterSet();
  // Header plus two sets: 1 + 2 * 49 = 99, so the second set starts at row 50.
  EXPECT_EQ(grid.GetRowCount(), 99);
  EXPECT_EQ(grid.GetItemText(50, 0), "2P1");
  EXPECT_EQ(grid.GetItemText(98, 0), "2P49");
  // Row 51 is the second parameter of the new set. It shows the value from the name file, not the
  // 999 typed into the first set.
  EXPECT_EQ(grid.GetItemText(51, 1), "200");
  EXPECT_EQ(grid.GetItemText(51, 2), "Steps per motor revolution");
  // A set added by hand stays unshaded, unlike the second set of received parameters.
  EXPECT_NE(grid.GetItemBkColour(50, 1), kSetShade);
  EXPECT_TRUE(dynamic_cast<grid::CGridCellCombo*>(grid.GetCell(49 + 9, 1)));
  EXPECT_TRUE(document->IsModified());
  EXPECT_TRUE(enabled(view, ID_REMOVE_PARAMETER_SET));
  // Two sets plus six more reach the limit of eight, where adding is disabled until a set is
  // removed.
  for (int i = 0; i < 6; ++i) view->OnAddParameterSet();
  EXPECT_EQ(view->SetCount(), 8);
  EXPECT_FALSE(enabled(view, ID_ADD_PARAMETER_SET));
  view->OnRemoveParameterSet();
  EXPECT_EQ(view->SetCount(), 7);
  EXPECT_TRUE(enabled(view, ID_ADD_PARAMETER_SET));
}

TEST_F(EditorTest, ValueCellsAcceptOnlyNumbers) {
  start(0);
  platform::Document* document = openNew(106);
  auto* view = viewOf<CParameterView>(document);
  ASSERT_TRUE(view);
  grid::CGridCtrl& grid = *view->m_pGrid;
  // The check has to let unfinished input pass, so a lone "-" or "." and an empty cell are
  // accepted. A plus sign, a decimal comma and an exponent are refused.
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {{"1.5", true}, {"1,5", false}, {"+2", false}, {"1e5", false},
               {"-", true},   {".", true},    {"", true},    {"-0.25", true}};
  // Holds the last accepted text, because a refused entry must leave the cell as it was: after
  // "1.5" the next three entries change nothing.
  QString expected = grid.GetItemText(3, 1);
  for (const auto& c : cases) {
    grid.ValidateAndModifyCellContents(3, 1, QString::fromLatin1(c.text));
    if (c.accepted) expected = QString::fromLatin1(c.text);
    EXPECT_EQ(grid.GetItemText(3, 1), expected) << c.text;
  }
  EXPECT_TRUE(document->IsModified());
}

TEST_F(EditorTest, ParameterFileSavesAndReopensUnchanged) {
  start(0);
  platform::Document* document = openNew(106);
  auto* view = viewOf<CParameterView>(document);
  ASSERT_TRUE(view);
  view->m_pGrid->ValidateAndModifyCellContents(3, 1, QStringLiteral("12.5"));
  const QString file = path("axes.apa");
  ASSERT_TRUE(document->DoSave(file));
  EXPECT_FALSE(document->IsModified());
  // The saved bytes are parsed without the editor, so an error in the view cannot hide one in the
  // file. One set of type 0 has 45 values and as many help headers.
  const auto content = ReadParameterFile(readAll(file), file, nullptr);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->values.size(), 45);
  EXPECT_EQ(CountHelpHeaders(content->comments), 45);
  // Copied before the close, as the view is not to be used after it.
  const QStringList comments = view->CommentTexts();
  document->OnCloseDocument();

  platform::Document* reopened = app->OpenDocumentFile(file);
  auto* again = viewOf<CParameterView>(reopened);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->m_pGrid->GetItemText(3, 1), "12.5");
  EXPECT_EQ(again->CommentTexts(), comments);
  EXPECT_EQ(again->m_nParameterSets, 45);
  EXPECT_FALSE(reopened->IsModified());
  // Saving an untouched document again must not alter any value.
  ASSERT_TRUE(reopened->DoSave(file));
  EXPECT_EQ(ReadParameterFile(readAll(file), file, nullptr)->values, content->values);
}

TEST_F(EditorTest, ReceivedParametersOfThreeAxes) {
  start(0);
  // Each value equals its position in the list, so a cell shows directly which entry it was filled
  // from.
  for (int i = 1; i <= 3 * 45; ++i) app->m_astrTransfer << QString::number(i);
  // The flag makes the next new document take over the transfer list. It is cleared when that
  // happens, so a later new document does not receive the same data again.
  app->m_bParametersReceived = true;
  app->m_strProgramName = QStringLiteral("AXES");
  platform::Document* document = openNew(106);
  auto* view = viewOf<CParameterView>(document);
  ASSERT_TRUE(view);
  grid::CGridCtrl& grid = *view->m_pGrid;
  EXPECT_EQ(document->GetTitle(), "AXES");
  EXPECT_TRUE(document->IsModified());
  EXPECT_FALSE(app->m_bParametersReceived);
  EXPECT_EQ(grid.GetRowCount(), 136);
  // Set 2 begins at row 45 + 1 = 46.
  EXPECT_EQ(grid.GetItemText(46, 0), "2P1");
  EXPECT_EQ(grid.GetItemText(46, 1), "46");
  // The help texts repeat in every set: rows 47 and 92 are parameter 2 of the second and third
  // set.
  EXPECT_EQ(grid.GetItemText(47, 2), grid.GetItemText(2, 2));
  EXPECT_EQ(grid.GetItemText(92, 2), grid.GetItemText(2, 2));
  // Shading alternates to keep the sets apart: the second is shaded, the first and third are not.
  EXPECT_EQ(grid.GetItemBkColour(46, 1), kSetShade);
  EXPECT_EQ(grid.GetItemBkColour(46, 2), kSetShade);
  EXPECT_NE(grid.GetItemBkColour(1, 1), kSetShade);
  EXPECT_NE(grid.GetItemBkColour(91, 1), kSetShade);
}

TEST_F(EditorTest, MissingNameFileIsReportedAndTheWindowCloses) {
  start(0);
  // The temporary folder is empty, so the name file cannot be found there.
  SetParameterNameFolder(dir.path());
  openNew(106);
  EXPECT_EQ(dialogs.lastMessage(), platform::LoadResString(IDS_PARAMETER_FILE_MISSING));
  // The window may close only after control returns to the event loop, so the test waits for the
  // document list to become empty.
  EXPECT_TRUE(testsupport::waitFor([&] { return app->FindTemplate(106)->GetDocuments().empty(); }));
}

TEST_F(EditorTest, ReceivedParametersSurviveAMissingNameFile) {
  start(0);
  SetParameterNameFolder(dir.path());
  app->m_astrTransfer = QStringList{"1", "2", "3"};
  app->m_bParametersReceived = true;
  platform::Document* document = openNew(106);
  auto* view = viewOf<CParameterView>(document);
  ASSERT_TRUE(view);
  EXPECT_EQ(dialogs.lastMessage(), platform::LoadResString(IDS_PARAMETER_FILE_MISSING));
  // Received values exist nowhere else yet, so the editor keeps them even without names and
  // although three values do not fill a set.
  EXPECT_EQ(view->ValueTexts(), (QStringList{"1", "2", "3"}));
  EXPECT_TRUE(document->IsModified());
}

TEST_F(EditorTest, OnlyAChangeOfContentMarksTheParametersModified) {
  start(0);
  platform::Document* document = openNew(106);
  auto* view = viewOf<CParameterView>(document);
  ASSERT_TRUE(view);
  // Moving the focus or pressing a modifier key must not lead to a question about saving.
  pressKey(view->m_pGrid, Qt::Key_Down);
  pressKey(view->m_pGrid, Qt::Key_Alt, Qt::AltModifier);
  EXPECT_FALSE(document->IsModified());
  view->m_pGrid->ValidateAndModifyCellContents(2, 1, QStringLiteral("12"));
  EXPECT_TRUE(document->IsModified());
}

TEST_F(EditorTest, ParameterFileWithoutValuesIsRefused) {
  start(0);
  const QString file = path("empty.apa");
  // The file holds a help block but no value before it, which is what gets it refused.
  writeAll(file, "$1,1\r\nhelp\r\n");
  EXPECT_FALSE(app->OpenDocumentFile(file));
  EXPECT_TRUE(dialogs.lastMessage().contains(platform::LoadResString(filetext::kNoParameters)));
}

// ------------------------------------------------------------- registers

TEST_F(EditorTest, RegisterFileOpensWithItsNumbersAndSavesUnchanged) {
  start(2);
  // The number after "$" counts registers within the file, so "$3" belongs to the third value and
  // not to register 3. The start block holds the number of the first register.
  const QByteArray bytes = "5\r\n6\r\n7\r\n$1,1\r\nc1\r\n$3,1\r\nc3\r\n<START>\r\n100\r\n</START>";
  const QString file = path("regs.are");
  writeAll(file, bytes);
  platform::Document* document = app->OpenDocumentFile(file);
  auto* view = viewOf<CRegisterView>(document);
  ASSERT_TRUE(view && view->m_pGrid);
  grid::CGridCtrl& grid = *view->m_pGrid;
  // The application keeps the offset, one less than the first number: 100 - 1 = 99. Row r is then
  // labelled 99 + r.
  EXPECT_EQ(app->m_nFirstRegister, 99);
  EXPECT_EQ(grid.GetRowCount(), 4);
  EXPECT_EQ(grid.GetItemText(0, 1), "Registervalue:");
  EXPECT_EQ(grid.GetItemText(1, 0), "100");
  EXPECT_EQ(grid.GetItemText(3, 0), "102");
  EXPECT_EQ(grid.GetItemText(2, 1), "6");
  EXPECT_EQ(grid.GetItemText(1, 2), "c1");
  // The second register has no comment block, so its cell stays empty without shifting the third
  // comment.
  EXPECT_EQ(grid.GetItemText(2, 2), "");
  EXPECT_EQ(grid.GetItemText(3, 2), "c3");
  const QString copy = path("copy.are");
  ASSERT_TRUE(document->DoSave(copy));
  EXPECT_EQ(readAll(copy), bytes);
}

TEST_F(EditorTest, RegisterKeysAppendInsertAndDeleteRows) {
  start(2);
  app->m_astrTransfer = QStringList{"1", "2", "3"};
  app->m_bRegistersReceived = true;
  platform::Document* document = openNew(107);
  auto* view = viewOf<CRegisterView>(document);
  ASSERT_TRUE(view);
  grid::CGridCtrl& grid = *view->m_pGrid;
  EXPECT_TRUE(document->IsModified());
  EXPECT_FALSE(app->m_bRegistersReceived);
  EXPECT_EQ(grid.GetRowCount(), 4);

  grid.SetFocusCell(3, 1);
  // Enter in the last row appends a register and moves the focus to it.
  pressKey(&grid, Qt::Key_Return);
  EXPECT_EQ(grid.GetRowCount(), 5);
  EXPECT_EQ(grid.GetItemText(4, 0), "4");
  EXPECT_EQ(grid.GetFocusCell(), grid::CCellID(4, 1));

  grid.SetFocusCell(2, 1);
  // Ctrl+Enter inserts an empty row before the focus row. The old row 2 moves to 3, and the labels
  // are renumbered to stay without gaps.
  pressKey(&grid, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(grid.GetRowCount(), 6);
  EXPECT_EQ(grid.GetItemText(2, 1), "");
  EXPECT_EQ(grid.GetItemText(3, 1), "2");
  EXPECT_EQ(grid.GetItemText(3, 0), "3");
  EXPECT_EQ(grid.GetItemText(5, 0), "5");

  grid.SetFocusCell(2, 1);
  // Ctrl+Y deletes the focus row, which closes the gap and renumbers again.
  pressKey(&grid, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(grid.GetRowCount(), 5);
  EXPECT_EQ(grid.GetItemText(2, 1), "2");
  EXPECT_EQ(grid.GetItemText(2, 0), "2");
  EXPECT_EQ(grid.GetItemText(4, 0), "4");
}

TEST_F(EditorTest, OnlyRegisterCannotBeDeleted) {
  start(2);
  platform::Document* document = openNew(107);
  auto* view = viewOf<CRegisterView>(document);
  ASSERT_TRUE(view);
  // A new document starts with the header and one register, and that register must remain.
  EXPECT_EQ(view->m_pGrid->GetRowCount(), 2);
  EXPECT_EQ(view->m_pGrid->GetItemText(1, 0), "1");
  view->m_pGrid->SetFocusCell(1, 1);
  pressKey(view->m_pGrid, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(view->m_pGrid->GetRowCount(), 2);
}

TEST_F(EditorTest, RegisterValuesAreValidatedCommentsAreNot) {
  start(2);
  auto* view = viewOf<CRegisterView>(openNew(107));
  ASSERT_TRUE(view);
  grid::CGridCtrl& grid = *view->m_pGrid;
  EXPECT_TRUE(grid.ValidateAndModifyCellContents(1, 1, QStringLiteral("-4.5")));
  EXPECT_FALSE(grid.ValidateAndModifyCellContents(1, 1, QStringLiteral("x")));
  EXPECT_EQ(grid.GetItemText(1, 1), "-4.5");
  EXPECT_TRUE(grid.ValidateAndModifyCellContents(1, 2, QStringLiteral("any text, 1e5")));
}

TEST_F(EditorTest, GarbledRegisterFileIsRefusedWithAMessage) {
  start(2);
  const QString file = path("bad.are");
  writeAll(file, "1\r\n<START>\r\nxyz\r\n</START>");
  // A value that the file could not have produced shows that a refused file leaves the numbering
  // alone.
  app->m_nFirstRegister = 4;
  EXPECT_FALSE(app->OpenDocumentFile(file));
  EXPECT_TRUE(dialogs.lastMessage().contains(platform::LoadResString(filetext::kBadStartBlock)));
  EXPECT_EQ(app->m_nFirstRegister, 4);
}

TEST_F(EditorTest, SaveAsOntoARegisterFileCanKeepItsComments) {
  start(2);
  app->m_bGetComment = true;
  const QString old = path("old.are");
  // The target already has a comment for register 2; its single value is to be replaced by the
  // three received ones.
  writeAll(old, "9\r\n$2,1\r\nold two\r\n<START>\r\n1\r\n</START>");
  app->m_astrTransfer = QStringList{"1", "2", "3"};
  app->m_bRegistersReceived = true;
  platform::Document* document = openNew(107);
  auto* doc = qobject_cast<CRegisterDoc*>(document);
  auto* view = viewOf<CRegisterView>(document);
  ASSERT_TRUE(doc && view);
  view->m_pGrid->SetItemText(1, 2, QStringLiteral("mine"));

  // The answers are queued before the call, in the order the dialogs appear: first the file, then
  // the question about the comments.
  dialogs.answerFile(old);
  dialogs.answerMessage(platform::IDCANCEL);
  // Cancelling the question abandons the whole save: the file keeps its bytes and the document
  // stays modified.
  EXPECT_FALSE(doc->SaveAs());
  EXPECT_TRUE(doc->m_bSaveAs);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(readAll(old), QByteArray("9\r\n$2,1\r\nold two\r\n<START>\r\n1\r\n</START>"));

  dialogs.answerFile(old);
  dialogs.answerMessage(platform::IDYES);
  EXPECT_TRUE(doc->SaveAs());
  EXPECT_FALSE(doc->m_bSaveAs);
  EXPECT_EQ(dialogs.messages().last().caption, platform::LoadResString(IDS_CONFIRM_SAVE_AS));
  // With Yes the values come from the grid and the comments from the old file. The comment "mine"
  // in row 1 is not written.
  EXPECT_EQ(readAll(old), QByteArray("1\r\n2\r\n3\r\n$2,1\r\nold two\r\n<START>\r\n1\r\n</START>"));
  EXPECT_EQ(view->m_pGrid->GetItemText(2, 2), "old two");
  EXPECT_EQ(document->GetPathName(), QFileInfo(old).absoluteFilePath());
  EXPECT_FALSE(document->IsModified());
}

// -------------------------------------------------------- text registers

TEST_F(EditorTest, NewTextRegisterGridIsNumberedFromTheOffset) {
  start(2);
  app->m_nFirstRegister = 99;
  auto* view = viewOf<CTextRegisterView>(openNew(108));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->m_pGrid->GetRowCount(), 2);
  EXPECT_EQ(view->m_pGrid->GetItemText(1, 0), "100");
  EXPECT_EQ(view->m_pGrid->GetItemText(0, 1), "Registervalue:");
}

// Rows added with Enter (appended) and Ctrl+Enter (inserted) read like the
// first row: texts from the left, register values from the right.
TEST_F(EditorTest, AddedRegisterRowsAreAlignedLikeTheFirstRow) {
  start(2);
  for (const unsigned templateId : {107u, 108u}) {
    auto* view = viewOf<CGridDocumentView>(openNew(templateId));
    ASSERT_TRUE(view) << templateId;
    grid::CGridCtrl& grid = *view->m_pGrid;
    // Row 1 is the reference for every row added below.
    const unsigned first = grid.GetCell(1, 1)->GetFormat();
    // Left alignment has no bit of its own, so text registers are recognised by the missing right
    // bit.
    EXPECT_EQ(first & grid::DT_RIGHT, templateId == 107u ? grid::DT_RIGHT : 0u) << templateId;
    grid.SetFocusCell(1, 1);
    pressKey(&grid, Qt::Key_Return);
    grid.SetFocusCell(2, 1);
    pressKey(&grid, Qt::Key_Return);
    grid.SetFocusCell(2, 1);
    pressKey(&grid, Qt::Key_Return, Qt::ControlModifier);
    // Header and first row, two appended rows and one inserted row make five.
    ASSERT_EQ(grid.GetRowCount(), 5) << templateId;
    for (int row = 2; row <= 4; ++row) EXPECT_EQ(grid.GetCell(row, 1)->GetFormat(), first) << templateId << " row " << row;
  }
}

TEST_F(EditorTest, TextRegisterTakesFortyCharactersAndAnyText) {
  start(2);
  auto* view = viewOf<CTextRegisterView>(openNew(108));
  ASSERT_TRUE(view);
  grid::CGridCtrl& grid = *view->m_pGrid;
  EXPECT_EQ(grid.MaxTextLength(1, 1), kTextRegisterLength);
  // -1 stands for no limit, so only the register text is cut and not the comment.
  EXPECT_EQ(grid.MaxTextLength(1, 2), -1);
  // The tab moves on to the next column. Pasted text over the limit is shortened from 50 to 40
  // characters, not refused.
  grid.PasteTextToGrid(grid::CCellID(1, 1), QString(50, u'x') + QStringLiteral("\tnote"));
  EXPECT_EQ(grid.GetItemText(1, 1), QString(40, u'x'));
  EXPECT_EQ(grid.GetItemText(1, 2), "note");
  EXPECT_TRUE(grid.ValidateAndModifyCellContents(1, 1, QStringLiteral("Hello, 1e5!")));
}

TEST_F(EditorTest, TextRegisterFileRoundTripAndReceivedTexts) {
  start(2);
  // The empty second line is a register with empty text, not the end of the list. The byte \xf6 is
  // "ö" in Latin-1.
  const QByteArray bytes = "Hello\r\n\r\nW\xf6rld\r\n$1,1\r\n greeting \r\n$3,2\r\ntwo \r\nlines\r\n";
  const QString file = path("texts.art");
  writeAll(file, bytes);
  platform::Document* document = app->OpenDocumentFile(file);
  auto* view = viewOf<CTextRegisterView>(document);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->m_pGrid->GetRowCount(), 4);
  EXPECT_EQ(view->m_pGrid->GetItemText(3, 1), QStringLiteral("Wörld"));
  EXPECT_EQ(view->m_pGrid->GetItemText(1, 2), " greeting ");
  EXPECT_EQ(view->m_pGrid->GetItemText(3, 2), "two lines");
  const QString copy = path("copy.art");
  ASSERT_TRUE(document->DoSave(copy));
  // The two-line comment was joined into one cell on opening, so it is written back as a single
  // line and its header changes from "$3,2" to "$3,1".
  EXPECT_EQ(readAll(copy), QByteArray("Hello\r\n\r\nW\xf6rld\r\n$1,1\r\n greeting \r\n$3,1\r\ntwo lines\r\n"));

  app->m_astrTransfer = QStringList{"a", "b"};
  app->m_bRegistersReceived = true;
  app->m_strProgramName = QStringLiteral("TEXTS");
  platform::Document* received = openNew(108);
  auto* receivedView = viewOf<CTextRegisterView>(received);
  ASSERT_TRUE(receivedView);
  EXPECT_EQ(received->GetTitle(), "TEXTS");
  EXPECT_TRUE(received->IsModified());
  EXPECT_EQ(receivedView->m_pGrid->GetItemText(2, 1), "b");
  EXPECT_FALSE(app->m_bRegistersReceived);
}

}  // namespace

namespace {

// Unlike pressKey, the event carries the typed text, which an editor needs to receive a character.
void typeInto(QWidget* target, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
}

TEST_F(EditorTest, TypedValuesGoThroughTheCheckInTheInPlaceEditor) {
  start(0);
  platform::Document* document = openNew(107);
  auto* view = viewOf<CRegisterView>(document);
  ASSERT_TRUE(view);
  grid::CGridCtrl& grid = *view->m_pGrid;
  grid.SetItemText(1, 1, QStringLiteral("7"));
  grid.SetFocusCell(1, 1);

  // A letter opens the editor; Enter in the last row commits the edit,
  // which is refused, and appends a register.
  // The window opens with room for rows: the editor needs a visible cell.
  EXPECT_GT(grid.height(), 100);
  typeInto(&grid, Qt::Key_X, QStringLiteral("x"));
  QWidget* editor = grid.GetCell(1, 1)->GetEditWnd();
  ASSERT_TRUE(editor);
  // Row 1 is the last row, so Enter both ends the edit and appends a register. The "x" fails the
  // number check and the 7 stays.
  typeInto(editor, Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(grid.GetItemText(1, 1), "7");
  EXPECT_EQ(grid.GetRowCount(), 3);
  EXPECT_TRUE(document->IsModified());

  // Row 1 is no longer the last one, so this time Enter only commits and the row count stays at 3.
  grid.SetFocusCell(1, 1);
  typeInto(&grid, Qt::Key_5, QStringLiteral("5"));
  // The editor is fetched again because the earlier one belonged to the finished edit.
  editor = grid.GetCell(1, 1)->GetEditWnd();
  ASSERT_TRUE(editor);
  typeInto(editor, Qt::Key_Return, QStringLiteral("\r"));
  // The new value may arrive through the event loop, so it is waited for.
  EXPECT_TRUE(testsupport::waitFor([&] { return grid.GetItemText(1, 1) == "5"; }));
  EXPECT_EQ(grid.GetRowCount(), 3);
}

}  // namespace

namespace {

TEST_F(EditorTest, TextRegisterKeysAndNumbering) {
  start(2);
  // With an offset of 9 the first row is labelled 10.
  app->m_nFirstRegister = 9;
  platform::Document* document = openNew(108);
  auto* view = viewOf<CTextRegisterView>(document);
  ASSERT_TRUE(view);
  grid::CGridCtrl& grid = *view->m_pGrid;
  grid.SetItemText(1, 1, QStringLiteral("first"));
  grid.SetFocusCell(1, 1);
  pressKey(&grid, Qt::Key_Return);
  EXPECT_EQ(grid.GetRowCount(), 3);
  EXPECT_EQ(grid.GetItemText(2, 0), "11");
  EXPECT_TRUE(document->IsModified());

  grid.SetFocusCell(-1, -1);
  pressKey(&grid, Qt::Key_Return, Qt::ControlModifier);  // no focus row: nothing to insert before
  EXPECT_EQ(grid.GetRowCount(), 3);

  grid.SetFocusCell(1, 1);
  // Inserting before row 1 pushes "first" down to row 2, and the last of the three registers
  // becomes 12.
  pressKey(&grid, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(grid.GetRowCount(), 4);
  EXPECT_EQ(grid.GetItemText(2, 1), "first");
  EXPECT_EQ(grid.GetItemText(3, 0), "12");
  // Three deletions meet three registers, but the last one cannot go, so the grid ends with the
  // header and one row.
  pressKey(&grid, Qt::Key_Y, Qt::ControlModifier);
  pressKey(&grid, Qt::Key_Y, Qt::ControlModifier);
  pressKey(&grid, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(grid.GetRowCount(), 2);
  EXPECT_EQ(grid.GetItemText(1, 0), "10");
}

}  // namespace

namespace {

// Qt sends this event before it looks for a shortcut; a widget that accepts it receives the key as
// a normal key press. It is set to ignored first because events start out accepted, which would
// make the answer true for any widget.
bool takenBeforeShortcuts(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
  override.ignore();
  QApplication::sendEvent(target, &override);
  return override.isAccepted();
}

TEST_F(EditorTest, RegisterKeysWinOverMenuShortcutsOnlyInRegisterGrids) {
  start(2);
  // Both editors are open in the same application, so the difference must come from the grid that
  // receives the key.
  auto* registers = viewOf<CRegisterView>(openNew(107));
  auto* parameters = viewOf<CParameterView>(openNew(106));
  ASSERT_TRUE(registers && parameters);
  EXPECT_TRUE(takenBeforeShortcuts(registers->m_pGrid, Qt::Key_Y, Qt::ControlModifier));
  EXPECT_TRUE(takenBeforeShortcuts(registers->m_pGrid, Qt::Key_Return, Qt::ControlModifier));
  // A parameter grid has no rows to delete one by one, so Ctrl+Y is left to the menu.
  EXPECT_FALSE(takenBeforeShortcuts(parameters->m_pGrid, Qt::Key_Y, Qt::ControlModifier));
}

}  // namespace
