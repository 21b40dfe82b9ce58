/*
 * Opens panels through the application's document templates and checks what their frames make of
 * it: title, fixed or free size, the menu shown while a panel is active, and the order of events
 * on closing. The fixture registers view classes by template id before the application starts, and
 * open() then goes from the template to the document, its first view and that view's frame. Values
 * on the application that shape a panel, such as m_bResizablePanelFrame or m_strModulePanelTitle,
 * are set before the panel is opened.
 */
#include "FakeShellHooks.h"

#include "platform/StringTable.h"
#include "platform/WindowMessage.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/Document.h"
#include "platform/docview/MdiChildFrame.h"
#include "shell/ChildFrame.h"
#include "support/ScriptedDialogs.h"

#include <QMenuBar>

#include <gtest/gtest.h>

using namespace shelltest;

namespace {

class PanelView : public platform::View {
 public:
  QSize sizeHint() const override { return {300, 200}; }
};

// A view that must hear of its frame's closing, and notes how many questions
// had been asked by then.
class ListeningView : public platform::View {
 public:
  explicit ListeningView(testsupport::ScriptedDialogs& dialogs) : m_dialogs(dialogs) {}
  void OnInitialUpdate() override {
    // The cast is unchecked, so this view fits only templates whose frame is a CChildFrame.
    static_cast<CChildFrame*>(GetParentFrame())->m_hNotifyWnd = this;
  }
  bool event(QEvent* e) override {
    // Other events must reach the base class, or the view would no longer handle its ordinary Qt
    // events.
    if (e->type() != platform::WindowMessage::eventType()) return platform::View::event(e);
    heard << static_cast<platform::WindowMessage*>(e)->message();
    questionsBefore = int(m_dialogs.messages().size());
    return true;
  }
  QList<unsigned> heard;
  // Stays -1 if no message arrives, which keeps "never told" apart from 0, "told before any
  // question".
  int questionsBefore = -1;

 private:
  testsupport::ScriptedDialogs& m_dialogs;
};

class PanelFramesTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // IDR_FAHR_BETRIEB is left out of the registered ids; PanelWithoutItsViewIsNotAvailable relies
    // on that.
    for (unsigned id : {shell::IDR_IO_MONITOR, shell::IDR_DIREKT_BETRIEB, shell::IDR_SHOW_POSITION,
                        shell::IDR_WXP_IO}) {
      log.classes[id] = {nullptr, [] { return new PanelView; }};
    }
    log.classes[shell::IDR_WXP_PROGRAM] = {nullptr, [this] { return new ListeningView(dialogs); }};
    app = makeApp(log);
    ASSERT_TRUE(app->InitInstance());
    frame = app->GetMainWnd();
  }
  // Returns null when the template yields no document, as for a panel whose view class is not
  // registered.
  platform::MdiChildFrame* open(unsigned templateId) {
    platform::Document* doc = app->FindTemplate(templateId)->OpenDocumentFile(QString());
    return doc ? doc->GetFirstView()->GetParentFrame() : nullptr;
  }

  platform::MdiFrame* frame = nullptr;
};

}  // namespace

TEST(PanelTitle, ProposedTitleMapsToTheLocalisedTitle) {
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  struct Case {
    const char* proposed;
    const char* title;
  };
  for (const Case& c : {Case{"IoMonitor1", "IO-Monitor"}, Case{"IoMonZRB2", "IO-Monitor ZRB"},
                        Case{"DirektBetrieb1", "Direct mode"}, Case{"FahrBetrieb1", "Operation"},
                        Case{"StatusErweitert3", "Statusmonitor"},
                        Case{"ShowPosition1", "Show Position"}, Case{"WxpIo1", "Module 4"},
                        Case{"WXPFahrMain1", "Module 4"}, Case{"WxpPwmMain1", "Module 4"},
                        Case{"Programm1", "Programm1"}, Case{"iomonitor1", "iomonitor1"}}) {
    // The trailing number plays no part in the match, but letter case does: "iomonitor1" comes
    // back unchanged, as does the unknown "Programm1". The three Wxp names take the module title
    // passed as second argument.
    EXPECT_EQ(shell::PanelTitle(QString::fromLatin1(c.proposed), "Module 4"), c.title)
        << c.proposed;
  }
  // The string table is shared by the whole process, so German is put back for the tests that
  // follow. EXPECT_EQ does not leave the test on a mismatch, so this line is still reached.
  platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
}

TEST_F(PanelFramesTest, PanelFrameIsFixedUnlessAResizableOneIsAsked) {
  platform::MdiChildFrame* monitor = open(shell::IDR_IO_MONITOR);
  ASSERT_NE(monitor, nullptr);
  EXPECT_NE(qobject_cast<CFormViewChild*>(monitor), nullptr);
  EXPECT_FALSE(monitor->isResizable());
  // Equal minimum and maximum sizes are what stops Qt from resizing the window.
  EXPECT_EQ(monitor->minimumSize(), monitor->maximumSize());
  EXPECT_FALSE(monitor->windowFlags() & Qt::WindowMaximizeButtonHint);
  // This is the German title; the English one is "IO-Monitor", so a title kept after a language
  // change can be told from a new one.
  EXPECT_EQ(monitor->windowTitle(), "IO-Monitor QTV");

  app->m_bResizablePanelFrame = true;
  platform::MdiChildFrame* direct = open(shell::IDR_DIREKT_BETRIEB);
  ASSERT_NE(direct, nullptr);
  EXPECT_TRUE(direct->isResizable());
  EXPECT_NE(direct->minimumSize(), direct->maximumSize());
  EXPECT_TRUE(direct->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(direct->windowTitle(), "Direktbetrieb");

  platform::MdiChildFrame* position = open(shell::IDR_SHOW_POSITION);
  EXPECT_NE(qobject_cast<CChildFrame*>(position), nullptr);
}

TEST_F(PanelFramesTest, PanelTitles) {
  app->m_strModulePanelTitle = "IO-Modul 2";
  EXPECT_EQ(open(shell::IDR_WXP_IO)->windowTitle(), "IO-Modul 2");
  // A received program still waiting for its editor names the panel.
  app->m_bProgramReceived = true;
  app->m_strProgramName = "PROG7";
  EXPECT_EQ(open(shell::IDR_IO_MONITOR)->windowTitle(), "PROG7");
}

TEST_F(PanelFramesTest, ActivePanelShowsThePanelMenu) {
  // The pointer is used until the end of the test, so the menu bar must be refilled in place when
  // panels open and close, not replaced. The actions are looked up anew each time.
  const QMenuBar* bar = frame->menuBar();
  EXPECT_NE(platform::findCommandAction(bar, shell::ID_LANGUAGE_GERMAN), nullptr);
  platform::MdiChildFrame* panel = open(shell::IDR_IO_MONITOR);
  EXPECT_EQ(platform::findCommandAction(bar, shell::ID_LANGUAGE_GERMAN), nullptr);  // no Options
  EXPECT_EQ(platform::findCommandAction(bar, 32909), nullptr);  // no firmware update
  EXPECT_NE(platform::findCommandAction(bar, 33031), nullptr);  // save window positions
  // Fatal on a mismatch, because the next lines index into the actions.
  ASSERT_EQ(bar->actions().size(), 6);
  EXPECT_EQ(bar->actions()[2]->text(), QString::fromUtf8("Ü&bertragung"));

  app->OnLanguageEnglish();
  EXPECT_EQ(bar->actions()[2]->text(), "&Transmission");
  EXPECT_EQ(panel->windowTitle(), "IO-Monitor QTV");  // open windows keep their texts

  panel->close();
  EXPECT_NE(platform::findCommandAction(bar, shell::ID_LANGUAGE_GERMAN), nullptr);
}

TEST_F(PanelFramesTest, PanelWithoutItsViewIsNotAvailable) {
  EXPECT_EQ(open(shell::IDR_FAHR_BETRIEB), nullptr);
  EXPECT_EQ(dialogs.messages().size(), 1);
  // A failed opening must leave no document behind, besides showing its one message.
  EXPECT_TRUE(app->Documents().empty());
}

TEST_F(PanelFramesTest, ClosingFrameTellsTheViewBeforeTheSaveQuestion) {
  platform::MdiChildFrame* child = open(shell::IDR_WXP_PROGRAM);
  ASSERT_NE(child, nullptr);
  auto* view = static_cast<ListeningView*>(child->GetActiveView());
  child->GetActiveDocument()->SetModifiedFlag();
  // The answer is laid ready before close(), which asks its question while it runs; the modified
  // flag is what makes it ask.
  dialogs.answerMessage(platform::IDCANCEL);
  child->close();
  EXPECT_EQ(view->heard, QList<unsigned>{shell::UM_FRAME_CLOSING});
  // No question had been asked when the view was told, yet one has been asked by the end, so the
  // notice came first. The cancelled close also keeps the view alive, which lets these lines still
  // read it.
  EXPECT_EQ(view->questionsBefore, 0);
  EXPECT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(app->Documents().size(), 1u);  // cancelled: still open
}
