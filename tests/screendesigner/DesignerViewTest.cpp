// The screen designer view in the running program (real main frame and
// worker, the fake controller on a pseudo-terminal): placing, selecting,
// dragging, the clipboard, sizes and zooms, the property grid, Generate and
// the preview on the controller.

#include "screendesigner/DesignerClasses.h"
#include "shell/ProgramHooks.h"
#include "screendesigner/DesignerIds.h"
#include "screendesigner/HMIBar.h"
#include "screendesigner/HMIDesigner.h"
#include "screendesigner/ScreenSurface.h"
#include "screendesigner/ScreenText.h"
#include "screendesigner/UserSizeDlg.h"
#include "ScreenTestSupport.h"

#include "documents/DocumentClasses.h"
#include "documents/WxpEditorView.h"
#include "link/ComThread.h"
#include "platform/Codec.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/MdiChildFrame.h"
#include "shell/MainFrame.h"
#include "shell/MainHooks.h"
#include "shell/ShellIds.h"
#include "shell/SizingControlBar.h"
#include "shell/TavriloCommApp.h"
#include "transfer/EngineHooks.h"
#include "transfer/WxpTables.h"
#include "support/FakeController.h"
#include "support/ScriptedDialogs.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QComboBox>
#include <QTreeView>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace screendesigner;
using namespace std::chrono_literals;
using screentest::place;
namespace settings = platform::settings;

namespace {

// The program's hooks with the transfer engines (the preview goes through
// the WXP engine) and the designer's templates.
class DesignerHooks : public transfer::EngineHooks {
 public:
  // Left empty, so a test run registers no file types with the shell.
  void RegisterShellFileTypes(const std::vector<const platform::DocTemplate*>&) override {}
  void SetMenuBitmaps(QMenuBar*, int) override {}
  // Asks the designer's templates first. A result without makeDocument means the id is not one of
  // theirs, and the engine hooks answer instead.
  shell::TemplateClasses ClassesFor(unsigned templateId) override {
    if (shell::TemplateClasses screen = ScreenDesignerClassesFor(templateId); screen.makeDocument) return screen;
    return transfer::EngineHooks::ClassesFor(templateId);
  }
  comlink::CComThread* Worker() const { return worker(); }
};

// Replies once everything posted before it has been handled.
class Marker : public QObject, public comlink::JobReplyReceiver {
 public:
  void OnDelayDone(unsigned) override { done = true; }
  bool done = false;
};

// Gives each test a running program with one empty screen open, linked to a fake controller. Tests
// act through surface clicks, menu commands or the design bar and then look at the document, the
// property grid, the status pane, the recorded dialogs and the commands the fake received.
class DesignerViewTest : public testing::Test {
 protected:
  // The order matters: the pseudo-terminal must exist before its name can go into the settings,
  // and the settings must be written before the program starts with them. The language is set to
  // English afterwards, because most expected texts are English.
  void SetUp() override {
    installWxpCommands(fake);
    const QString port = fake.startPty();
    ASSERT_FALSE(port.isEmpty());
    platform::writeString(settings::ActiveCom, port);
    platform::writeInt(settings::StrgType, shell::CONTROLLER_WXP);
    platform::writeString(settings::StrgAddr, "");
    frame = shelltest::startProgram(app, m_hooks);
    ASSERT_NE(frame, nullptr);
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    doc = qobject_cast<CHMIDesignerDoc*>(app->FindTemplate(110)->OpenDocumentFile(QString()));
    ASSERT_NE(doc, nullptr);
    view = qobject_cast<CHMIDesigner*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    bar = CHMIBar::Of(frame);
    ASSERT_NE(bar, nullptr);
  }
  // Clearing the modified flags leaves the shutdown no unsaved document to ask about. The string
  // table outlives the program, so its language is put back by hand.
  void TearDown() override {
    for (const auto& docTemplate : app->DocTemplates()) {
      for (platform::Document* d : docTemplate->GetDocuments()) d->SetModifiedFlag(false);
    }
    app.reset();
    platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
  }

  QWidget* surface() const { return view->Surface(); }
  // Points are surface pixels. They equal design pixels only at 100 %; at 200 % the point (40, 40)
  // is design point (20, 20).
  void click(QPoint p) { QTest::mouseClick(surface(), Qt::LeftButton, {}, p); }
  // One press, one move and one release at the same end point. Tests that look at the state in the
  // middle of a drag send the three events themselves.
  void drag(QPoint from, QPoint to) {
    QTest::mousePress(surface(), Qt::LeftButton, {}, from);
    QTest::mouseMove(surface(), to);
    QTest::mouseRelease(surface(), Qt::LeftButton, {}, to);
  }
  // Asks the frame for the command's state just as a menu would. A command that sets no check
  // state at all also counts as unchecked.
  bool checkMark(int command) {
    platform::CmdUI ui(command);
    frame->UpdateCmdUI(ui);
    return ui.checked().value_or(false);
  }
  bool enabled(int command) {
    platform::CmdUI ui(command);
    frame->UpdateCmdUI(ui);
    return ui.enabled();
  }
  // Builds the expected program from the document as it is now, so call it before the test changes
  // the screen again.
  QString previewProgram() const { return transfer::PreviewProgramText(GenerateScreenText(*doc, false)); }
  QString hmiPane() const { return frame->m_wndStatusBar->GetPaneText(shell::STATUS_PANE_HMI_RECT); }
  // Preview tests wait here before they clear the fake's records or set a fault, so that the
  // traffic of opening the link is neither counted nor disturbed.
  void linkOpen() {
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return frame->m_wndStatusBar->GetPaneText(shell::STATUS_PANE_CONNECTION).contains("<Open>"); }, 20s));
  }
  // Puts a zero delay behind the jobs already posted to the worker and waits for its reply; the
  // last event pass handles what is still queued on this side. The marker lives on the stack, so
  // the wait must not end before the reply has come.
  void settle() {
    Marker marker;
    m_hooks->Worker()->PostDelay(comlink::ReplyTarget(&marker), 0);
    ASSERT_TRUE(testsupport::waitFor([&] { return marker.done; }, 30s));
    QCoreApplication::processEvents();
  }

  // Declared before app: members are destroyed in reverse order, so the fake controller and the
  // scripted dialogs outlast the program that uses them.
  testsupport::FakeController fake{testsupport::FakeFamily::Wxp};
  testsupport::ScriptedDialogs dialogs;
  // Filled by startProgram() together with app; settle() reaches the worker through it.
  DesignerHooks* m_hooks = nullptr;
  std::unique_ptr<CTavriloCommApp> app;
  // These pointers own nothing. They are valid only while the program runs, and doc and view only
  // while their frame is open.
  CMainFrame* frame = nullptr;
  CHMIDesignerDoc* doc = nullptr;
  CHMIDesigner* view = nullptr;
  CHMIBar* bar = nullptr;
};

}  // namespace

TEST_F(DesignerViewTest, ClickPlacesADefaultButtonAndASecondClickSelectsIt) {
  EXPECT_TRUE(frame->m_wndHmiBar->isVisibleTo(frame));
  EXPECT_FALSE(doc->IsModified());
  bar->SetSelectionMark(kKindButton);
  click({100, 100});
  // m_nId is the slot index, counted from 0, and -1 marks a free slot.
  EXPECT_EQ(doc->m_aButtons[0].m_nId, 0);
  EXPECT_EQ(doc->m_aButtons[0].m_pDoc, doc);
  // A click without a drag takes the default size of 100 x 25, so (100, 100) gives right 200 and
  // bottom 125.
  EXPECT_EQ(doc->m_aButtons[0].m_rect, (CRect{100, 100, 200, 125}));
  EXPECT_TRUE(doc->IsModified());
  // Placing alone does not select; that takes a click with the pointer, which is mark 0.
  EXPECT_FALSE(doc->m_bSelected);
  EXPECT_EQ(hmiPane(), QString());
  // The palette mark stays: a further click places the next button.
  click({300, 100});
  EXPECT_EQ(doc->m_aButtons[1].m_rect.left, 300);

  bar->SetSelectionMark(0);
  click({150, 110});
  EXPECT_EQ(view->Selection(), (WidgetRef{kKindButton, 0}));
  EXPECT_TRUE(doc->m_bSelected);
  EXPECT_EQ(bar->m_wndPropGrid->GroupCount(), 4);
  // The grid counts ids from 1, so slot 0 shows as 1.
  EXPECT_EQ(bar->m_wndPropGrid->m_nCurrentId, 1);
  // A click on empty space ends the selection.
  click({500, 400});
  EXPECT_EQ(view->Selection(), (WidgetRef{}));
  EXPECT_FALSE(doc->m_bSelected);
  EXPECT_EQ(bar->m_wndPropGrid->GroupCount(), 0);
  // Clicks beyond the screen are ignored.
  bar->SetSelectionMark(kKindLabel);
  // The screen is 800 wide, so x = 805 lies outside it, and label slot 0 must stay free.
  click({805, 100});
  EXPECT_EQ(doc->m_aLabels[0].m_nId, -1);
}

TEST_F(DesignerViewTest, DragOutMoveAndResizeSnapToTheGrid) {
  bar->SetSelectionMark(kKindLabel);
  drag({40, 40}, {243, 93});
  // The drag ends at (243, 93), and the corner snaps back to the 5-pixel grid at (240, 90).
  EXPECT_EQ(doc->m_aLabels[0].m_rect, (CRect{40, 40, 240, 90}));
  // 9 x 9 pixels give the default size.
  drag({300, 300}, {309, 309});
  EXPECT_EQ(doc->m_aLabels[1].m_rect.Width(), 100);
  EXPECT_EQ(doc->m_aLabels[1].m_rect.Height(), 25);

  bar->SetSelectionMark(0);
  click({100, 60});
  ASSERT_EQ(view->Selection(), (WidgetRef{kKindLabel, 0}));
  // Move by (12, 7): (52, 47) snaps to (55, 50).
  QTest::mousePress(surface(), Qt::LeftButton, {}, {100, 60});
  QTest::mouseMove(surface(), {112, 67});
  // T is the stored top less 5: the label's top is 50 and the pane says 45. The generated screen
  // text makes the same shift.
  EXPECT_EQ(hmiPane(), QStringLiteral("L=55, T=45, W=200, H=50"));
  QTest::mouseRelease(surface(), Qt::LeftButton, {}, {112, 67});
  EXPECT_EQ(doc->m_aLabels[0].m_rect, (CRect{55, 50, 255, 100}));
  EXPECT_EQ(hmiPane(), QString());
  // Group 1 holds the geometry and its first property is the left edge; the grid must follow the
  // drag without a new selection.
  EXPECT_EQ(bar->m_wndPropGrid->Properties()[1].properties[0].value, QStringLiteral("55"));
  // The bottom-right handle by (-22, -14): right 233 -> 230, bottom 86 -> 85.
  drag({252, 97}, {230, 83});
  EXPECT_EQ(doc->m_aLabels[0].m_rect, (CRect{55, 50, 230, 85}));
}

// At 200 % surface pixels are halved before anything is stored: (40, 40) to (240, 90) becomes (20,
// 20) to (120, 45). The status text is in design pixels too, with T = 20 - 5 = 15.
TEST_F(DesignerViewTest, ZoomedPlacementAndStatusText) {
  frame->ExecuteCommand(ID_HMI_ZOOM_FIRST + 5);  // 200 %
  EXPECT_TRUE(checkMark(ID_HMI_ZOOM_FIRST + 5));
  EXPECT_FALSE(checkMark(ID_HMI_ZOOM_FIRST + 3));
  bar->SetSelectionMark(kKindButton);
  QTest::mousePress(surface(), Qt::LeftButton, {}, {40, 40});
  QTest::mouseMove(surface(), {240, 90});
  EXPECT_EQ(hmiPane(), QStringLiteral("L=20, T=15, W=100, H=25"));
  QTest::mouseRelease(surface(), Qt::LeftButton, {}, {240, 90});
  EXPECT_EQ(doc->m_aButtons[0].m_rect, (CRect{20, 20, 120, 45}));
}

TEST_F(DesignerViewTest, ToggleButtonFlipsFromTheSecondPlainClick) {
  place(*doc, doc->m_aTgButtons[0], 0, {100, 100, 200, 125});
  bar->SetSelectionMark(0);
  // The first click only selects. The second finds the widget selected already and flips it.
  click({150, 110});
  EXPECT_EQ(doc->m_aTgButtons[0].m_bOn, 0);
  click({150, 110});
  EXPECT_EQ(doc->m_aTgButtons[0].m_bOn, 1);
  // Losing the selection starts the count again, so the next click on the button selects it and
  // leaves m_bOn at 1.
  click({600, 400});
  click({150, 110});
  EXPECT_EQ(doc->m_aTgButtons[0].m_bOn, 1);
}

TEST_F(DesignerViewTest, CopyPasteCascadesAndDeleteFreesTheSlot) {
  // The maximum of 500 shows below that a paste carries over the record's own values.
  place(*doc, doc->m_aSliders[0], 0, {100, 100, 200, 125}).m_nMax = 500;
  EXPECT_FALSE(enabled(ID_HMI_PASTE));
  bar->SetSelectionMark(0);
  click({150, 110});
  frame->ExecuteCommand(ID_HMI_COPY);
  EXPECT_TRUE(enabled(ID_HMI_PASTE));
  for (int i = 0; i < 3; ++i) frame->ExecuteCommand(ID_HMI_PASTE);
  for (int i = 1; i <= 3; ++i) {
    const CWdgSlider& pasted = doc->m_aSliders[static_cast<std::size_t>(i)];
    EXPECT_EQ(pasted.m_nId, i);
    EXPECT_EQ(pasted.m_pDoc, doc);
    EXPECT_EQ(pasted.m_nMax, 500u);
    // Each paste moves 30 pixels further from the original, so the third lands at (190, 190, 290,
    // 215).
    EXPECT_EQ(pasted.m_rect, (CRect{100 + 30 * i, 100 + 30 * i, 200 + 30 * i, 125 + 30 * i}));
  }
  // The copied widget is still selected; delete frees its slot.
  frame->ExecuteCommand(ID_HMI_DELETE);
  EXPECT_EQ(doc->m_aSliders[0].m_nId, -1);
  EXPECT_FALSE(doc->m_bSelected);
  EXPECT_EQ(bar->m_wndPropGrid->GroupCount(), 0);
  // Slots 1 to 3 are still taken by the pasted sliders, so a new one must go into the freed slot 0
  // and not behind them.
  bar->SetSelectionMark(kKindSlider);
  click({400, 300});
  EXPECT_EQ(doc->m_aSliders[0].m_nId, 0);
  EXPECT_EQ(doc->m_aSliders[0].m_rect.left, 400);
}

TEST_F(DesignerViewTest, FullKindsShowTheirMessage) {
  // Fills all 32 button slots and all 50 progress bar slots. The widgets lie on top of each other
  // in the corner, which leaves (400, 300) empty for the clicks below.
  for (int slot = 0; slot < 32; ++slot) place(*doc, doc->m_aButtons[static_cast<std::size_t>(slot)], slot, {0, 5, 10, 15});
  for (int slot = 0; slot < 50; ++slot) place(*doc, doc->m_aProgress[static_cast<std::size_t>(slot)], slot, {0, 5, 10, 15});
  bar->SetSelectionMark(kKindButton);
  click({400, 300});
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("Maximum number of Buttons has been reached!"));
  bar->SetSelectionMark(kKindProgress);
  click({400, 300});
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("Maximum number of Progressbars has been reached!"));
  // Pasting into the full kind pastes nothing.
  bar->SetSelectionMark(0);
  click({5, 10});
  // All 32 buttons lie under this point, and the click picks slot 0.
  ASSERT_EQ(view->Selection(), (WidgetRef{kKindButton, 0}));
  frame->ExecuteCommand(ID_HMI_COPY);
  // Comparing the whole screen text before and after shows a change in any widget, not just in the
  // buttons.
  const QString before = GenerateScreenText(*doc, false);
  // The same message was expected earlier in this test, so the record is emptied to prove that the
  // paste raises it.
  dialogs.clear();
  frame->ExecuteCommand(ID_HMI_PASTE);
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("Maximum number of Buttons has been reached!"));
  EXPECT_EQ(GenerateScreenText(*doc, false), before);
}

TEST_F(DesignerViewTest, SizesAndZoomsResizeTheSurfaceAndFrame) {
  platform::MdiChildFrame* child = view->GetParentFrame();
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(checkMark(ID_HMI_SIZE_800));
  EXPECT_TRUE(checkMark(ID_HMI_ZOOM_FIRST + 3));
  const QSize before = child->size();
  frame->ExecuteCommand(ID_HMI_SIZE_1024);
  // The frame grows by the difference of the screens: 1024 - 800 = 224 and 600 - 480 = 120.
  EXPECT_EQ(child->size(), before + QSize(224, 120));
  // The surface is 4 pixels larger than the zoomed screen in both directions, at every zoom: 1024
  // + 4 and 600 + 4 here, 256 + 4 and 150 + 4 at 25 %.
  EXPECT_EQ(view->Surface()->size(), QSize(1028, 604));
  EXPECT_TRUE(checkMark(ID_HMI_SIZE_1024));
  EXPECT_FALSE(checkMark(ID_HMI_SIZE_800));
  // Zoom keeps the frame and scales the surface.
  frame->ExecuteCommand(ID_HMI_ZOOM_FIRST);  // 25 %
  EXPECT_EQ(child->size(), before + QSize(224, 120));
  EXPECT_EQ(view->Surface()->size(), QSize(256 + 4, 150 + 4));
  EXPECT_TRUE(checkMark(ID_HMI_ZOOM_FIRST));
  EXPECT_FALSE(checkMark(ID_HMI_ZOOM_FIRST + 3));
  // Cancelling the user size changes nothing.
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  frame->ExecuteCommand(ID_HMI_SIZE_USER);
  EXPECT_TRUE(checkMark(ID_HMI_SIZE_1024));
  EXPECT_EQ(view->Surface()->size(), QSize(260, 154));
  // OK with a size: base size, zoom 1.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<CHMIUserSize*>(QApplication::activeModalWidget());
    if (!dialog) return;
    dialog->m_editWidth->setText(QStringLiteral("640"));
    dialog->m_editHeight->setText(QStringLiteral("320"));
    dialog->accept();
  });
  frame->ExecuteCommand(ID_HMI_SIZE_USER);
  EXPECT_TRUE(checkMark(ID_HMI_SIZE_USER));
  // The zoom was 25 % until now; a new user size puts it back to 100 %, so the surface is 640 + 4
  // by 320 + 4.
  EXPECT_TRUE(checkMark(ID_HMI_ZOOM_FIRST + 3));
  EXPECT_EQ(view->Surface()->size(), QSize(644, 324));
}

TEST_F(DesignerViewTest, UserSizeDialogTakesDigitsWithinRange) {
  CHMIUserSize dialog;
  EXPECT_EQ(dialog.m_editWidth->text(), QStringLiteral("1280"));
  EXPECT_EQ(dialog.m_editHeight->text(), QStringLiteral("768"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("User-defined size"));
  dialog.m_editWidth->clear();
  // Typed letters are dropped one by one while the digits around them stay, so 12ab3 leaves 123.
  QTest::keyClicks(dialog.m_editWidth, QStringLiteral("12ab3"));
  EXPECT_EQ(dialog.m_editWidth->text(), QStringLiteral("123"));
  // Both limits belong to the range: 0 and 4097 are refused, 1 and 4096 are taken. An empty field
  // gives no size either.
  EXPECT_FALSE(UserScreenSize(QStringLiteral("0"), QStringLiteral("480")));
  EXPECT_FALSE(UserScreenSize(QStringLiteral("800"), QStringLiteral("4097")));
  EXPECT_FALSE(UserScreenSize(QString(), QStringLiteral("480")));
  EXPECT_EQ(UserScreenSize(QStringLiteral("4096"), QStringLiteral("1")), QSize(4096, 1));
  // setText() is not held back by a line edit's validator, so the 0 reaches the range check in
  // accept().
  dialog.m_editWidth->setText(QStringLiteral("0"));
  dialog.accept();
  // An accepted dialog would have the result 1; 0 shows that accept() refused the size and left
  // the dialog unfinished.
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("Width and height must lie between 1 and 4096."));
}

TEST_F(DesignerViewTest, PropertyGridWritesBackAndRefusesTexts) {
  place(*doc, doc->m_aButtons[0], 0, {100, 100, 200, 125});
  bar->SetSelectionMark(0);
  click({150, 110});
  CMyPropGrid* grid = bar->m_wndPropGrid;
  // SetValue() takes the group, the property within it and the text. A new left edge moves the
  // widget and keeps its width: 100 to 200 becomes 40 to 140.
  grid->SetValue(1, 0, QStringLiteral("40"));
  EXPECT_EQ(doc->m_aButtons[0].m_rect, (CRect{40, 100, 140, 125}));
  // The selection's rectangle is kept apart from the widget's and has to follow it.
  EXPECT_EQ(doc->m_snap.Rect(), (CRect{40, 100, 140, 125}));
  EXPECT_TRUE(doc->IsModified());
  // The screen text puts | between the parts of a widget, so a caption that holds one could not be
  // read back.
  grid->SetValue(2, 0, QStringLiteral("a|b"));
  EXPECT_TRUE(dialogs.lastMessage().contains(QStringLiteral("must not contain")));
  EXPECT_EQ(doc->m_aButtons[0].m_strText, QStringLiteral("Btn"));
  // The grid shows the record again.
  ASSERT_TRUE(testsupport::waitFor([&] { return grid->Properties()[2].properties[0].value == QStringLiteral("Btn"); }));
  grid->SetValue(3, 0, QStringLiteral("#ff0000"));
  EXPECT_EQ(doc->m_aButtons[0].m_clrBack, 0xFF0000u);
  // Choosing another ID moves the widget and the selection with it.
  grid->SetValue(0, 1, QStringLiteral("4"));
  EXPECT_EQ(doc->m_aButtons[0].m_nId, -1);
  EXPECT_EQ(doc->m_aButtons[3].m_nId, 3);
  EXPECT_EQ(view->Selection(), (WidgetRef{kKindButton, 3}));
  EXPECT_EQ(grid->m_nCurrentId, 4);
}

// A state that is none of the list's choices (a record read from a file):
// opening its list and leaving it without a choice keeps the state.
TEST_F(DesignerViewTest, AnOptionListLeftWithoutAChoiceKeepsTheValue) {
  place(*doc, doc->m_aButtons[0], 0, {100, 100, 200, 125});
  doc->m_aButtons[0].m_nState = 7;
  bar->SetSelectionMark(0);
  click({150, 110});
  // Cleared so that the check at the end proves that the closed list wrote nothing.
  doc->SetModifiedFlag(false);
  QTreeView* tree = bar->m_wndPropGrid->Tree();
  const QModelIndex group = tree->model()->index(0, 0);
  QModelIndex state;
  // The row is found by its label, so the test does not depend on the order of the properties.
  // Column 1 holds the value that can be edited.
  for (int row = 0; row < tree->model()->rowCount(group); ++row) {
    if (tree->model()->index(row, 0, group).data().toString() == platform::LoadResString(IDS_PROP_STATE))
      state = tree->model()->index(row, 1, group);
  }
  ASSERT_TRUE(state.isValid());
  tree->setCurrentIndex(state);
  tree->edit(state);
  auto* list = qobject_cast<QComboBox*>(tree->indexWidget(state));
  ASSERT_NE(list, nullptr);
  // The state 7 matches no entry, so the list opens with nothing chosen. Return then closes it
  // without a choice to write back.
  EXPECT_EQ(list->currentIndex(), -1);
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_TRUE(testsupport::waitFor([&] { return tree->indexWidget(state) == nullptr; }));
  EXPECT_EQ(doc->m_aButtons[0].m_nState, 7);
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(DesignerViewTest, GenerateOpensAWxpProgramWithTheScreenText) {
  // With the other controller type chosen, Generate must still open a WXP program.
  app->OnControllerQtv();
  place(*doc, doc->m_aLabels[0], 0, {10, 25, 110, 65});
  doc->SetTitle(QStringLiteral("panel.vnHmi"));
  const QString text = GenerateScreenText(*doc, true);
  frame->OnCmdMsg(IDC_HMI_GENERATE);
  platform::MdiChildFrame* child = frame->MDIGetActive();
  ASSERT_NE(child, nullptr);
  auto* editor = qobject_cast<CWXPEditorView*>(child->GetActiveView());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetDocument()->GetTitle(), QStringLiteral("panel"));
  // The editor holds Windows-1252 bytes, so the generated text is converted before the comparison.
  EXPECT_EQ(editor->PrintedText(false), platform::toCp1252(text));
  // Opening the program must leave the app's transfer state at rest, with the flag off and the
  // list empty.
  EXPECT_FALSE(app->m_bProgramReceived);
  EXPECT_TRUE(app->m_astrTransfer.isEmpty());
  // Only one .vnHmi at the very end is cut off; the same letters inside a title stay.
  EXPECT_EQ(ProgramNameOfTitle(QStringLiteral("a.vnHmi.vnHmi")), QStringLiteral("a.vnHmi"));
  EXPECT_EQ(ProgramNameOfTitle(QStringLiteral("my.vnHmi copy")), QStringLiteral("my.vnHmi copy"));
}

TEST_F(DesignerViewTest, PreviewSendsStartsAndEndsTheProgram) {
  linkOpen();
  place(*doc, doc->m_aButtons[0], 0, {10, 25, 110, 65});
  EXPECT_TRUE(bar->m_btnPreview->isEnabled());
  fake.clearRecords();
  bar->m_btnPreview->click();
  ASSERT_TRUE(testsupport::waitFor([&] {
    QByteArray running;
    fake.withDevice([&](testsupport::FakeDevice& d) { running = d.programRunning; });
    return running == "PREVIEW-HMI";
  }, 30s));
  const QString program = previewProgram();
  // The fake must see exactly this sequence: the opening command, the program name with its size
  // after S, the blocks, and last the A command. By then the program is running on the device.
  QList<QByteArray> expected = {"IFR", "QPPREVIEW-HMI S" + QByteArray::number(program.size())};
  for (const QString& block : transfer::CutProgramBlocks(program)) expected << block.toLatin1();
  expected << "QPPREVIEW-HMI A";
  EXPECT_EQ(fake.commands(), expected);
  QByteArray stored;
  fake.withDevice([&](testsupport::FakeDevice& d) { stored = d.programs.value("PREVIEW-HMI"); });
  EXPECT_EQ(stored, program.toLatin1());
  // The button at (10, 25, 110, 65) in slot 0 is written as TBC1 with left 10, top 25 - 5 = 20,
  // width 100 and height 40.
  EXPECT_TRUE(program.startsWith(QStringLiteral("TA=1\r\nwhile (TA!=1) {} T10\r\n\r\nTG=TBC1=10;20;100;40;18")));
  EXPECT_TRUE(program.endsWith(QStringLiteral("*LOOP*\r\n\r\nN*LOOP*")));
  // The app remembers the frame that owns the running preview; it is empty again once the preview
  // has ended.
  EXPECT_EQ(app->m_pExecFrame, view->GetParentFrame());
  EXPECT_FALSE(app->m_bTransferBusy);

  fake.clearRecords();
  // The button is a toggle: a second click ends the preview, with one command line for ending and
  // deleting the program. It goes through the worker, so settle() comes before the records are
  // read.
  bar->m_btnPreview->click();
  settle();
  EXPECT_EQ(fake.commands(), (QList<QByteArray>{"QPE QDPPREVIEW-HMI"}));
  EXPECT_EQ(app->m_pExecFrame, nullptr);
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(DesignerViewTest, ClosingAPreviewFrameThatIsNotActiveEndsThePreview) {
  linkOpen();
  bar->m_btnPreview->click();
  ASSERT_TRUE(testsupport::waitFor([&] {
    QByteArray running;
    fake.withDevice([&](testsupport::FakeDevice& d) { running = d.programRunning; });
    return !running.isEmpty();
  }, 30s));
  platform::MdiChildFrame* previewFrame = view->GetParentFrame();
  // Another screen becomes the active child.
  app->FindTemplate(110)->OpenDocumentFile(QString());
  ASSERT_NE(frame->MDIGetActive(), previewFrame);
  fake.clearRecords();
  // The frame is to close at once, without a question about unsaved changes.
  doc->SetModifiedFlag(false);
  previewFrame->close();
  settle();
  // The end command must come although another child is active, so closing has to go by the frame
  // that owns the preview and not by the active one.
  EXPECT_EQ(fake.commands(), (QList<QByteArray>{"QPE QDPPREVIEW-HMI"}));
  EXPECT_EQ(app->m_pExecFrame, nullptr);
}

TEST_F(DesignerViewTest, ReleasedWhileTheProgramIsOnItsWayItIsDeletedAgain) {
  linkOpen();
  fake.clearRecords();
  bar->m_btnPreview->click();
  // No events are handled between the two clicks, so the release arrives while the program is
  // still being sent.
  bar->m_btnPreview->click();
  EXPECT_FALSE(view->PreviewRunning());
  // The view gives up the preview at once, but the transfer already under way has to wind down
  // before the deletion can follow. Both app fields return to rest only then.
  ASSERT_TRUE(testsupport::waitFor([&] { return app->m_pExecFrame == nullptr && !app->m_bTransferBusy; }, 30s));
  settle();
  const QList<QByteArray> commands = fake.commands();
  ASSERT_FALSE(commands.isEmpty());
  EXPECT_EQ(commands.back(), QByteArray("QPE QDPPREVIEW-HMI"));
  // The program must never be started: no A command may appear, and the deletion is the last thing
  // sent.
  EXPECT_FALSE(commands.contains(QByteArray("QPPREVIEW-HMI A")));
  fake.withDevice([](testsupport::FakeDevice& d) {
    EXPECT_FALSE(d.programs.contains("PREVIEW-HMI"));
    EXPECT_TRUE(d.programRunning.isEmpty());
  });
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(DesignerViewTest, PreviewTimeOutShowsOneMessageAndLeavesNothingRunning) {
  linkOpen();
  // Set only after the link is open, so that the time-out hits the preview and not the connection.
  fake.setStandingFault({testsupport::FakeFault::NoAnswer, 0, {}});
  bar->m_btnPreview->click();
  ASSERT_TRUE(testsupport::waitFor([&] { return !dialogs.messages().isEmpty(); }, 60s));
  // Gives a second message the chance to arrive before they are counted.
  settle();
  EXPECT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("Interface TIMEOUT!"));
  EXPECT_FALSE(bar->m_btnPreview->isChecked());
  EXPECT_FALSE(view->PreviewRunning());
  EXPECT_EQ(app->m_pExecFrame, nullptr);
  EXPECT_FALSE(app->m_bTransferBusy);
}

TEST_F(DesignerViewTest, PreviewIsForWxpOnly) {
  EXPECT_TRUE(bar->m_btnPreview->isEnabled());
  EXPECT_TRUE(bar->m_btnGenerate->isEnabled());
  app->OnControllerQtv();
  // The state follows at the next activation.
  app->FindTemplate(110)->OpenDocumentFile(QString());
  EXPECT_FALSE(bar->m_btnPreview->isEnabled());
  EXPECT_TRUE(bar->m_btnGenerate->isEnabled());
}

TEST_F(DesignerViewTest, ViewMenuHasSizeAndZoomInBothLanguages) {
  // Entry 2 is the View menu. Its plain commands are skipped, and only the entries inside its
  // popups are collected, in menu order.
  const platform::MenuDefinition menu = doc->GetDefaultMenu();
  ASSERT_GE(menu.size(), 3u);
  const platform::MenuEntry& viewMenu = menu[2];
  QList<int> commands;
  QStringList popups;
  for (const platform::MenuEntry& entry : viewMenu.children) {
    if (entry.kind != platform::MenuEntry::Kind::Popup) continue;
    popups << platform::LoadResString(entry.textId);
    for (const platform::MenuEntry& item : entry.children) commands << item.commandId;
  }
  EXPECT_EQ(popups, (QStringList{"Size", "Zoom"}));
  EXPECT_EQ(commands, (QList<int>{33127, 33128, 33129, 33131, 33132, 33133, 33134, 33135, 33136, 33137}));
  // A command's menu text has the id 200000 plus the command: 233129 belongs to 33129.
  EXPECT_EQ(platform::LoadResString(233129), QStringLiteral("&User-defined"));
  EXPECT_EQ(platform::LoadResString(IDS_PROP_STATE), QStringLiteral("Visibility:"));
  platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
  EXPECT_EQ(platform::LoadResString(IDS_MENU_SIZE), QStringLiteral("Größe"));
  EXPECT_EQ(platform::LoadResString(IDS_PROP_STATE), QStringLiteral("Sichtbarkeit:"));
  // The bar was built in English, so the German texts show that it translates its widgets again on
  // a language change.
  EXPECT_EQ(bar->m_btnPreview->text(), QStringLiteral("Vorschau"));
  EXPECT_EQ(bar->m_wndPalette->item(0)->text(), QStringLiteral("Zeiger"));
}

TEST_F(DesignerViewTest, PreviewOverwritesAProgramLeftOnTheController) {
  linkOpen();
  fake.withDevice([](testsupport::FakeDevice& d) { d.programs["PREVIEW-HMI"] = "old"; });
  fake.clearRecords();
  // The answer has to be ready before the click, because the question comes up during the
  // transfer.
  dialogs.answerMessage(platform::IDYES);
  bar->m_btnPreview->click();
  ASSERT_TRUE(testsupport::waitFor([&] {
    QByteArray running;
    fake.withDevice([&](testsupport::FakeDevice& d) { running = d.programRunning; });
    return running == "PREVIEW-HMI";
  }, 30s));
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.messages().front().text, QStringLiteral("Program exists on the controller!\r\nOverwrite?"));
  const QList<QByteArray> commands = fake.commands();
  ASSERT_GE(commands.size(), 4);
  // The J follows the opening command and the one with the program's size: it is the Yes to
  // overwriting, sent before any block.
  EXPECT_EQ(commands[2], QByteArray("J"));
  QByteArray stored;
  fake.withDevice([&](testsupport::FakeDevice& d) { stored = d.programs.value("PREVIEW-HMI"); });
  EXPECT_EQ(stored, previewProgram().toLatin1());
}

TEST_F(DesignerViewTest, ZoomedAndScrolledClicksLandWhereTheyPoint) {
  frame->ExecuteCommand(ID_HMI_ZOOM_LAST);  // 400 %
  // A small frame gives the scroll bars some range, so that the two values set below really scroll
  // the surface.
  view->GetParentFrame()->resize(400, 300);
  QCoreApplication::processEvents();
  view->ScrollArea()->horizontalScrollBar()->setValue(2000);
  view->ScrollArea()->verticalScrollBar()->setValue(1000);
  bar->SetSelectionMark(kKindImage);
  // Surface pixels are design pixels times four, whatever the scrolling.
  click({2398, 1198});
  // 2398 / 4 and 1198 / 4 are 599.5 and 299.5, which end up on the grid at 600 and 300.
  EXPECT_EQ(doc->m_aImages[0].m_rect, (CRect{600, 300, 700, 325}));
  // Beyond the screen's edge nothing is placed.
  click({3201, 1000});
  EXPECT_EQ(doc->m_aImages[1].m_nId, -1);
}

TEST_F(DesignerViewTest, EndingTheProgramEndsThePreview) {
  linkOpen();
  bar->m_btnPreview->click();
  ASSERT_TRUE(testsupport::waitFor([&] {
    QByteArray running;
    fake.withDevice([&](testsupport::FakeDevice& d) { running = d.programRunning; });
    return !running.isEmpty();
  }, 30s));
  fake.clearRecords();
  // There is no settle() after this call: when the program ends, the command must already have
  // reached the controller on return.
  view->OnApplicationQuit();
  EXPECT_EQ(fake.commands(), (QList<QByteArray>{"QPE QDPPREVIEW-HMI"}));
  EXPECT_FALSE(view->PreviewRunning());
  EXPECT_EQ(app->m_pExecFrame, nullptr);
}

TEST_F(DesignerViewTest, KeysCopyPasteAndDelete) {
  place(*doc, doc->m_aEdits[0], 0, {100, 100, 200, 125});
  bar->SetSelectionMark(0);
  click({150, 110});
  frame->ExecuteCommand(shell::ID_EDIT_COPY);  // the main window's Ctrl+C
  // The main window's general edit commands must reach the designer's own clipboard, with the same
  // offset of 30 pixels for the first paste.
  EXPECT_TRUE(enabled(shell::ID_EDIT_PASTE));
  frame->ExecuteCommand(shell::ID_EDIT_PASTE);
  EXPECT_EQ(doc->m_aEdits[1].m_rect, (CRect{130, 130, 230, 155}));
  frame->show();
  frame->activateWindow();
  view->Surface()->setFocus();
  ASSERT_TRUE(testsupport::waitFor([&] { return view->Surface()->hasFocus() || QApplication::focusWidget() != nullptr; }));
  QTest::keyClick(view->Surface(), Qt::Key_Delete);
  // The paste left the original selected, so Delete frees slot 0 and not the pasted slot 1.
  EXPECT_EQ(doc->m_aEdits[0].m_nId, -1);
}

TEST_F(DesignerViewTest, EscapeCancelsADrag) {
  place(*doc, doc->m_aLabels[0], 0, {100, 100, 200, 125});
  bar->SetSelectionMark(0);
  click({150, 110});
  QTest::mousePress(surface(), Qt::LeftButton, {}, {150, 110});
  QTest::mouseMove(surface(), {250, 210});
  // Escape comes while the button is still down. The release that follows must not bring the
  // cancelled move back.
  QTest::keyClick(surface(), Qt::Key_Escape);
  QTest::mouseRelease(surface(), Qt::LeftButton, {}, {250, 210});
  EXPECT_EQ(doc->m_aLabels[0].m_rect, (CRect{100, 100, 200, 125}));
  EXPECT_EQ(doc->m_snap.Rect(), (CRect{100, 100, 200, 125}));
  EXPECT_EQ(hmiPane(), QString());
  // A cancelled placement places as a click.
  bar->SetSelectionMark(kKindLabel);
  QTest::mousePress(surface(), Qt::LeftButton, {}, {400, 300});
  QTest::mouseMove(surface(), {500, 400});
  QTest::keyClick(surface(), Qt::Key_Escape);
  QTest::mouseRelease(surface(), Qt::LeftButton, {}, {500, 400});
  // The press point counts and the dragged size is dropped: (400, 300) with the default 100 x 25.
  // Slot 0 is taken, so this is label 1.
  EXPECT_EQ(doc->m_aLabels[1].m_rect, (CRect{400, 300, 500, 325}));
}

TEST_F(DesignerViewTest, PaletteHasAPictureForEveryEntry) {
  // The pointer and the eight widget kinds make nine entries.
  ASSERT_EQ(bar->m_wndPalette->count(), 9);
  QList<QImage> pictures;
  for (int entry = 0; entry < 9; ++entry) {
    const QIcon icon = bar->m_wndPalette->item(entry)->icon();
    ASSERT_FALSE(icon.isNull()) << entry;
    pictures << icon.pixmap(16, 16).toImage();
  }
  // Compares each pair of pictures once, so two entries that share an icon fail with both indexes
  // shown.
  for (int a = 0; a < 9; ++a) {
    for (int b = a + 1; b < 9; ++b) EXPECT_NE(pictures[a], pictures[b]) << a << " " << b;
  }
}

// Closing the design bar leaves the designer usable: the View menu brings
// it back, and so does activating a designer.
TEST_F(DesignerViewTest, ClosedDesignBarComesBack) {
  CSizingControlBarG* dock = frame->m_wndHmiBar;
  ASSERT_TRUE(dock->isVisible());
  EXPECT_TRUE(checkMark(ID_HMI_DESIGN_BAR));
  dock->close();  // the bar's own close button
  EXPECT_FALSE(dock->isVisible());
  EXPECT_FALSE(checkMark(ID_HMI_DESIGN_BAR));
  const platform::MenuDefinition menu = doc->GetDefaultMenu();
  bool inViewMenu = false;
  for (const platform::MenuEntry& entry : menu[2].children)
    inViewMenu = inViewMenu || entry.commandId == ID_HMI_DESIGN_BAR;
  EXPECT_TRUE(inViewMenu);
  EXPECT_EQ(platform::LoadResString(200000 + ID_HMI_DESIGN_BAR), QStringLiteral("&Design Bar"));
  frame->OnCmdMsg(ID_HMI_DESIGN_BAR);
  EXPECT_TRUE(dock->isVisible());
  EXPECT_TRUE(checkMark(ID_HMI_DESIGN_BAR));
  EXPECT_TRUE(bar->m_btnGenerate->isEnabled());
  // Closed again, a second designer that becomes active shows it.
  dock->close();
  platform::Document* second = app->FindTemplate(110)->OpenDocumentFile(QString());
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(dock->isVisible());
  dock->close();
  frame->ActivateChild(view->GetParentFrame());
  // Going back to the open first designer must show the bar just as opening a new one does.
  EXPECT_TRUE(testsupport::waitFor([&] { return dock->isVisible(); }));
  EXPECT_TRUE(bar->m_btnGenerate->isEnabled());
}

TEST_F(DesignerViewTest, PaletteAndKindNamesInGerman) {
  const QStringList german = {"Zeiger", "Taster", "Schalter", "Beschriftung", "Eingabefeld",
                              "Auswahlliste", "Fortschrittsbalken", "Schieberegler", "Anzeige"};
  const QStringList english = {"Pointer", "Button", "Toggle Button", "Label", "Edit Control",
                               "Combo Box", "Progress Control", "Slider Control", "Image View"};
  // One bar goes through both languages, so the loop also checks that the palette is renamed in
  // place.
  for (const int language : {platform::LANG_GERMAN, platform::LANG_ENGLISH}) {
    platform::StringTable::instance().setLanguage(language);
    QStringList palette;
    for (int i = 0; i < bar->m_wndPalette->count(); ++i) palette << bar->m_wndPalette->item(i)->text();
    EXPECT_EQ(palette, language == platform::LANG_GERMAN ? german : english);
  }
  // A slider placed and selected shows its kind in German, and the grid
  // still writes back.
  platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
  bar->SetSelectionMark(kKindSlider);
  click({100, 100});
  bar->SetSelectionMark(0);
  click({110, 110});
  const GridProperties grid = bar->m_wndPropGrid->Properties();
  ASSERT_FALSE(grid.empty());
  EXPECT_EQ(grid[0].properties[0].value, QStringLiteral("Schieberegler"));
  bar->m_wndPropGrid->SetValue(1, 0, QStringLiteral("40"));
  EXPECT_EQ(doc->m_aSliders[0].m_rect.left, 40);
  // The ID list offers numbers only; a value that is none is refused.
  bar->m_wndPropGrid->SetValue(0, 1, QStringLiteral("x"));
  EXPECT_EQ(doc->m_aSliders[0].m_nId, 0);
}

// Screen files opened as the user opens them: past a byte-order mark, and a
// file that yields nothing although it holds text refused with a message.
TEST_F(DesignerViewTest, OpeningScreenFilesWithAMarkOrWithoutAScreen) {
  QTemporaryDir dir;
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  };
  // The first three bytes are the UTF-8 byte-order mark. The label is TLC1 in the file and lands
  // in slot 0.
  const QString marked = write(QStringLiteral("marked.vnHmi"),
                               "\xEF\xBB\xBF<VIEW1>\r\n//Textlabels\r\n"
                               "TG=TLC1=10;20;100;40;18;0|TLT1\"Label\"|TLFBK1\"FFFFFF\"|TLFTX1\"000000\"\r\n</VIEW1>");
  auto* opened = qobject_cast<CHMIDesignerDoc*>(app->OpenDocumentFile(marked));
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->m_aLabels[0].m_nId, 0);
  EXPECT_TRUE(dialogs.messages().isEmpty());

  // Counted before the refused file is opened, to show that the failed attempt leaves no document
  // behind.
  const int documents = static_cast<int>(app->FindTemplate(110)->GetDocuments().size());
  const QString other = write(QStringLiteral("other.vnHmi"), "PU0,0;PD100,100;\r\n");
  EXPECT_EQ(app->OpenDocumentFile(other), nullptr);
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_TRUE(dialogs.lastMessage().contains(QStringLiteral("no screen"))) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(static_cast<int>(app->FindTemplate(110)->GetDocuments().size()), documents);
}
