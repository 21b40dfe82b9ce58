// The child windows inside the main window: a frame without sizing border
// follows its view, Cascade and Tile keep every window at its minimum and the
// main window as it is, the Windows menu lists the open windows, and Ctrl+F4
// and Ctrl+F6 close and switch them.

#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/docview/Application.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/Document.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/MdiFrame.h"
#include "platform/docview/View.h"
#include "support/ScriptedDialogs.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform;
using testsupport::waitFor;

namespace {

// These numbers stand again as text in addTestStrings; change both together.
constexpr unsigned kNoteTemplate = 4100101;
constexpr unsigned kPanelTemplate = 4100102;
constexpr unsigned kFileText = 4100110;
constexpr unsigned kCloseText = 4100111;
constexpr unsigned kWindowsText = 4100112;
constexpr unsigned kCascadeText = 4100113;
constexpr unsigned kTileText = 4100114;

// Each row is an id, the German text and the English text, parted by tabs. The doubled backslash
// puts a backslash and an n into the data, while the plain \n ends the row.
void addTestStrings() {
  StringTable::instance().addTable(
      "4100101\t\\nNotiz\\nNotiz\t\\nNote\\nNote\n"
      "4100102\t\\nTafel\\nTafel\t\\nPanel\\nPanel\n"
      "4100110\tDatei\tFile\n"
      "4100111\tSchließen\tClose\n"
      "4100112\tFenster\tWindows\n"
      "4100113\tÜberlappend\tCascade\n"
      "4100114\tNebeneinander\tTile\n");
}

// A view with a sizing border: it can shrink to its minimum.
class NoteView : public View {
 public:
  QSize minimumSizeHint() const override { return {300, 200}; }
  QSize sizeHint() const override { return {420, 300}; }
};

// A panel: its content is made later (as a panel's pages after a reply).
class PanelView : public View {
 public:
  // The layout starts empty, so the view's size hint grows with each addContent.
  PanelView() { new QVBoxLayout(this); }
  void addContent(QSize size) {
    auto* content = new QWidget(this);
    content->setFixedSize(size);
    layout()->addWidget(content);
    // A child added to a view already on screen stays hidden until shown, and a layout leaves
    // hidden widgets out of its size.
    content->show();
  }
};

class PanelFrame : public MdiChildFrame {
 public:
  void PreCreateWindow(FrameStyle& style) override {
    style.sizingBorder = false;
    style.maximizeBox = false;
  }
};

// The order matters: windowsMenu() takes the second popup, and the tests count the items behind
// Cascade and Tile.
MenuDefinition windowMenus() {
  return {menuPopup(kFileText, {menuCommand(cmd::FileClose, kCloseText)}),
          menuPopup(kWindowsText, {menuCommand(cmd::WindowCascade, kCascadeText),
                                   menuCommand(cmd::WindowTileHorz, kTileText)})};
}

// Builds a whole application for each test, with two kinds of window: notes, which can be resized,
// and panels, whose frame has a fixed size. The application owns the templates and the main
// window; the plain pointers to them are valid only until TearDown resets it.
class MdiWindowsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Starts from empty user settings, so nothing stored by an earlier test or run has a say in
    // the result.
    QSettings(QSettings::IniFormat, QSettings::UserScope, kCompanyKey, kApplicationKey).clear();
    addTestStrings();
    StringTable::instance().setLanguage(LANG_ENGLISH);
    app = std::make_unique<Application>();
    notes = app->AddDocTemplate(std::make_unique<DocTemplate>(
        kNoteTemplate, [] { return std::make_unique<Document>(); }, nullptr, [] { return new NoteView; }));
    panels = app->AddDocTemplate(std::make_unique<DocTemplate>(
        kPanelTemplate, [] { return std::make_unique<Document>(); }, [] { return new PanelFrame; },
        [] { return new PanelView; }));
    frame = app->SetMainWnd(std::make_unique<MdiFrame>(*app));
    frame->SetDefaultMenu(windowMenus());
    notes->SetMenu(windowMenus());
    panels->SetMenu(windowMenus());
    // The main window as shown maximised on a 1280 x 800 screen.
    frame->setGeometry(QRect(0, 0, 1280, 800));
    frame->show();
  }
  void TearDown() override {
    app.reset();
    StringTable::instance().setLanguage(LANG_GERMAN);
  }
  // An empty file name makes a new, untitled document. Returns null if none could be made.
  MdiChildFrame* open(DocTemplate* docTemplate) {
    Document* document = docTemplate->OpenDocumentFile(QString());
    return document ? document->GetFirstView()->GetParentFrame() : nullptr;
  }
  // The content comes after the frame is open, so the frame has to grow to it; callers wait for
  // that with showsWholeView.
  MdiChildFrame* openPanel(QSize content) {
    MdiChildFrame* child = open(panels);
    static_cast<PanelView*>(child->GetActiveView())->addContent(content);
    return child;
  }
  QSize area() const { return frame->MdiArea()->viewport()->size(); }
  // Both sides are in viewport coordinates, as the child windows are children of the viewport.
  bool inside(const MdiChildFrame* child) const { return QRect(QPoint(0, 0), area()).contains(child->geometry()); }
  // A resizable window passes at its minimum, a fixed one needs its full size hint: a note shrunk
  // from 420 x 300 to 300 x 200 still counts as whole.
  bool showsWholeView(const MdiChildFrame* child) const {
    const View* view = child->GetActiveView();
    const QSize least = child->isResizable() ? view->minimumSizeHint() : view->sizeHint();
    return view->width() >= least.width() && view->height() >= least.height();
  }
  QMenu* windowsMenu() const { return frame->menuBar()->actions().at(1)->menu(); }
  // The window list: the texts of the items after the last separator.
  QStringList windowList() const {
    QStringList texts;
    for (const QAction* action : windowsMenu()->actions()) {
      // Clearing at each separator keeps only the last group. The test on the id drops Cascade and
      // Tile when no window is open and no list follows them.
      if (action->isSeparator()) texts.clear();
      else if (action->data().toInt() >= cmd::WindowFirstChild) texts << action->text();
    }
    return texts;
  }
  QString checkedWindow() const {
    // The check marks are brought up to date first, since no menu is really opened here.
    frame->UpdateMenuStates();
    for (const QAction* action : windowsMenu()->actions()) {
      if (action->data().toInt() >= cmd::WindowFirstChild && action->isChecked()) return action->text();
    }
    return {};
  }

  testsupport::ScriptedDialogs dialogs;
  std::unique_ptr<Application> app;
  DocTemplate* notes = nullptr;
  DocTemplate* panels = nullptr;
  MdiFrame* frame = nullptr;
};

}  // namespace

TEST_F(MdiWindowsTest, PanelFrameFollowsItsViewAndStaysInsideTheArea) {
  MdiChildFrame* panel = openPanel({200, 100});
  ASSERT_TRUE(waitFor([&] { return showsWholeView(panel); }));
  EXPECT_EQ(panel->minimumSize(), panel->maximumSize());  // no sizing border

  // Pages made later grow the frame, also after the user moved it to the
  // bottom right corner of the area.
  auto* view = static_cast<PanelView*>(panel->GetActiveView());
  view->addContent({500, 300});
  // The two contents are stacked, so the view needs at least 100 + 300 = 400 in height, which the
  // old content alone did not.
  ASSERT_TRUE(waitFor([&] { return showsWholeView(panel) && view->height() >= 400; }));
  panel->move(area().width() - panel->width(), area().height() - panel->height());
  // Widens the content from 500 to 700 while the frame touches the right edge: growing in place
  // would push it out of the area, so it has to move as well.
  view->addContent({700, 200});
  ASSERT_TRUE(waitFor([&] { return showsWholeView(panel) && view->width() >= 700; }));
  EXPECT_TRUE(inside(panel));
  EXPECT_EQ(panel->minimumSize(), panel->maximumSize());
}

TEST_F(MdiWindowsTest, ArrangingKeepsEveryWindowAtItsMinimumAndTheMainWindowAsItIs) {
  for (const int command : {cmd::WindowTileHorz, cmd::WindowCascade}) {
    std::vector<MdiChildFrame*> children;
    for (int n = 0; n < 8; ++n) children.push_back(open(notes));
    children.push_back(openPanel({900, 600}));
    // Larger than the 1280 x 800 main window, so it cannot lie inside the area. It is kept out of
    // children and checked on its own.
    MdiChildFrame* oversized = openPanel({1400, 900});
    // The panels reach their size only after some events; arranging earlier would work with the
    // wrong sizes.
    ASSERT_TRUE(waitFor([&] { return showsWholeView(oversized) && showsWholeView(children.back()); }));
    const QRect mainWindow = frame->geometry();

    ASSERT_TRUE(frame->ExecuteCommand(command));
    // Lets pending layout work run, so that a late resize of the main window or a child shows up
    // in the checks.
    QCoreApplication::processEvents();
    for (MdiChildFrame* child : children) {
      EXPECT_TRUE(showsWholeView(child)) << command << " " << child->windowTitle().toStdString();
      EXPECT_TRUE(inside(child)) << command << " " << child->windowTitle().toStdString();
    }
    // A window larger than the area keeps its size at the top left corner.
    EXPECT_TRUE(showsWholeView(oversized));
    EXPECT_EQ(oversized->pos(), QPoint(0, 0));
    EXPECT_EQ(frame->geometry(), mainWindow) << command;
    // Child windows must not raise the least size of the main window, or it would outgrow the
    // screen.
    EXPECT_LE(frame->minimumSizeHint().width(), 1280);
    EXPECT_LE(frame->minimumSizeHint().height(), 800);
    for (MdiChildFrame* child : frame->MdiChildren()) child->close();
    // Closing ends in the event loop; the next command needs an empty area.
    ASSERT_TRUE(waitFor([&] { return frame->MdiArea()->subWindowList().isEmpty(); }));
  }
}

TEST_F(MdiWindowsTest, WindowsMenuListsTheOpenWindowsAndActivatesThem) {
  EXPECT_TRUE(windowList().isEmpty());
  MdiChildFrame* first = open(notes);
  open(notes);
  MdiChildFrame* panel = openPanel({200, 100});
  EXPECT_EQ(windowList(), (QStringList{"&1 Note1", "&2 Note2", "&3 Panel1"}));
  EXPECT_EQ(checkedWindow(), "&3 Panel1");
  // Items 0 and 1 are Cascade and Tile, 2 is the separator, so 3 is the first window. Its object
  // name is its command id.
  EXPECT_EQ(windowsMenu()->actions().at(3)->objectName(), QString::number(cmd::WindowFirstChild));

  windowsMenu()->actions().at(3)->trigger();
  EXPECT_EQ(frame->MDIGetActive(), first);
  EXPECT_EQ(checkedWindow(), "&1 Note1");

  first->GetActiveDocument()->SetTitle(QStringLiteral("renamed.note"));
  // windowList() asks for no update, so the menu must have followed the new title by itself.
  EXPECT_EQ(windowList(), (QStringList{"&1 renamed.note", "&2 Note2", "&3 Panel1"}));
  panel->close();
  ASSERT_TRUE(waitFor([&] { return windowList() == QStringList{"&1 renamed.note", "&2 Note2"}; }));
}

TEST_F(MdiWindowsTest, CloseAndNextShowTheirKeysInTheInterfaceLanguage) {
  MdiChildFrame* child = open(notes);
  struct Case {
    int language;
    const char* close;
    const char* next;
  };
  for (const Case& c : {Case{LANG_GERMAN, "Schließen\tStrg+F4", "Nächstes\tStrg+F6"},
                        Case{LANG_ENGLISH, "Close\tCtrl+F4", "Next\tCtrl+F6"}}) {
    StringTable::instance().setLanguage(c.language);
    // Texts already in the menu bar stay in the old language until it is rebuilt.
    frame->RebuildMenuBar();
    const QAction* close = findCommandAction(frame->menuBar(), cmd::FileClose);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QString::fromUtf8(c.close));
    // The window's own menu, as it opens.
    QMenu* systemMenu = child->systemMenu();
    // Sent by hand in place of opening the menu. The child was opened before the language changed,
    // so its text has to be renewed at this point.
    Q_EMIT systemMenu->aboutToShow();
    EXPECT_EQ(systemMenu->actions().last()->text(), QString::fromUtf8(c.next));
    // The key is only part of the text, after the tab; the action has no shortcut that could
    // compete for Ctrl+F6.
    EXPECT_TRUE(systemMenu->actions().last()->shortcuts().isEmpty());
  }
}

TEST_F(MdiWindowsTest, CtrlF6ActivatesTheNextWindowAndCtrlF4ClosesTheActiveOne) {
  frame->activateWindow();
  // Without an active window there is no focus widget to press keys on.
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  MdiChildFrame* first = open(notes);
  MdiChildFrame* second = open(notes);
  ASSERT_EQ(frame->MDIGetActive(), second);
  // Looks up the focus at each press, because it moves with the active window. The assertion
  // leaves only the lambda, not the test.
  auto pressOnFocus = [](int key) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key(key), Qt::ControlModifier);
  };
  // The second window is the last one, so next wraps round to the first; another press leads back.
  pressOnFocus(Qt::Key_F6);
  EXPECT_EQ(frame->MDIGetActive(), first);
  pressOnFocus(Qt::Key_F6);
  EXPECT_EQ(frame->MDIGetActive(), second);

  pressOnFocus(Qt::Key_F4);
  // The document goes with its only window, but not before the event loop has run.
  ASSERT_TRUE(waitFor([&] { return app->Documents().size() == 1; }));
  EXPECT_EQ(frame->MDIGetActive(), first);
  pressOnFocus(Qt::Key_F4);
  ASSERT_TRUE(waitFor([&] { return app->Documents().empty(); }));
}
