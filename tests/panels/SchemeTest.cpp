// The panel scheme without a controller: the poll timer against a fake
// clock, the link gate's policies, and the tab host.

#include "panels/FahrBetrieb.h"
#include "panels/PanelLink.h"
#include "panels/PanelWidgets.h"
#include "panels/PollTimer.h"
#include "panels/WxpFahr.h"
#include "platform/WindowMessage.h"
#include "shell/ShellIds.h"
#include "support/ScriptedDialogs.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace panels;

namespace {

// A poll timer on a fake clock; its posts are counted, replies given by hand.
struct PollRig {
  // The clock stands before the timer because members are built in order: the timer is given it at
  // construction and goes before it at the end.
  FakeTimerClock clock;
  bool busy = false;
  int posts = 0;
  // Timer 52 gets three functions: the interval of 200 ms, the look that lets a tick post only
  // while the line is not busy, and the post itself, which here only counts.
  PollTimer timer{clock, 52, {[] { return 200; }, [this] { return !busy; }, [this] { ++posts; }}};
  PollRig() {
    // The fake clock reports the id that fired, and only the poll timer's own id is passed on to
    // Tick. The lambda holds this, so a rig must stay where it was built.
    clock.SetOnTick([this](int id) {
      if (id == timer.Id()) timer.Tick();
    });
  }
};

// Walks one rig through the steps in order, so each row starts from the state the row above left
// behind.
TEST(PollTimer, OneRequestInFlightAndOnlyItsReplyRearms) {
  struct Step {
    const char* what;
    // Zero or more moves the clock by that many ms; a negative value is a code for an action: -1 a
    // reply, -2 enabling, -3 line busy, -4 line free.
    int advanceMs;
    int postsAfter;
    bool armedAfter;
  };
  PollRig rig;
  rig.timer.SetEnabled(true);
  // Enabling arms the timer, so 200 ms give post 1 and disarm it. The next 1000 ms would hold five
  // intervals but post nothing, because only the reply arms again. A busy tick differs: it stays
  // armed without posting, so once the line is free the next 200 ms bring post 3 with no reply
  // needed.
  const QList<Step> steps = {
      {"first tick posts", 200, 1, false},
      {"no reply: nothing more", 1000, 1, false},
      {"reply re-arms", -1, 1, true},
      {"next tick posts", 200, 2, false},
      {"enable while in flight does not arm", -2, 2, false},
      {"still one in flight", 1000, 2, false},
      {"reply re-arms once", -1, 2, true},
      {"busy: tick waits, stays armed", -3, 2, true},
      {"busy ticks post nothing", 1000, 2, true},
      {"transfer over: posts", -4, 2, true},
      {"next tick", 200, 3, false},
  };
  for (const Step& s : steps) {
    if (s.advanceMs == -1) rig.timer.OnReply();
    else if (s.advanceMs == -2) rig.timer.SetEnabled(true);
    else if (s.advanceMs == -3) rig.busy = true;
    else if (s.advanceMs == -4) rig.busy = false;
    else rig.clock.Advance(s.advanceMs);
    EXPECT_EQ(rig.posts, s.postsAfter) << s.what;
    // The timer's own flag and the clock's entry are both checked; if they drifted apart, a timer
    // could tick while calling itself idle.
    EXPECT_EQ(rig.timer.IsArmed(), s.armedAfter) << s.what;
    EXPECT_EQ(rig.clock.IsSet(52), s.armedAfter) << s.what;
  }
}

TEST(PollTimer, DisabledPageStopsAndAStrayReplyArmsNothing) {
  PollRig rig;
  rig.timer.SetEnabled(true);
  rig.clock.Advance(200);
  EXPECT_EQ(rig.posts, 1);
  // The page is hidden while post 1 is still unanswered. Its reply ends the request but must not
  // arm a hidden page's timer.
  rig.timer.SetEnabled(false);
  rig.timer.OnReply();  // the poll's reply after the page was hidden
  EXPECT_FALSE(rig.clock.IsSet(52));
  rig.timer.OnReply();  // a reply that is not the poll's
  EXPECT_FALSE(rig.clock.IsSet(52));
  // The reply has come by now, so enabling arms at once with 200 ms. With the request still in
  // flight it would have armed nothing.
  rig.timer.SetEnabled(true);
  EXPECT_EQ(rig.clock.Interval(52), 200);
  // Stop is final, unlike SetEnabled(false): enabling afterwards leaves the clock unset, and the
  // post count stays at 1.
  rig.timer.Stop();
  EXPECT_FALSE(rig.clock.IsSet(52));
  rig.timer.SetEnabled(true);
  EXPECT_FALSE(rig.clock.IsSet(52));
  rig.clock.Advance(1000);
  EXPECT_EQ(rig.posts, 1);
}

// Here the argument of OnReply decides: true after post 1 arms for post 2 at 400 ms, false after
// post 2 ends the series.
TEST(PollTimer, FixedCadenceCheckRearmsOnlyWhileAsked) {
  PollRig rig;
  rig.timer.Start();
  rig.clock.Advance(200);
  rig.timer.OnReply(true);
  rig.clock.Advance(200);
  EXPECT_EQ(rig.posts, 2);
  rig.timer.OnReply(false);
  rig.clock.Advance(1000);
  EXPECT_EQ(rig.posts, 2);
  EXPECT_FALSE(rig.timer.IsArmed());
}

// Records the posted jobs instead of sending them.
class RecordingPoster : public JobPoster {
 public:
  // The request is owned by this call and is gone when it returns, so its strings are copied: the
  // job name first, then the commands. True tells the caller that the job was taken.
  bool PostJob(comlink::ReplyTarget, std::unique_ptr<comlink::JobRequest> request) override {
    jobs << *request;
    return true;
  }
  QList<QStringList> jobs;
};

// Serves only as the reply target that Post asks for; RecordingPoster ignores it, so no reply
// reaches it.
class Receiver : public QObject, public comlink::JobReplyReceiver {};

TEST(PanelLink, OneFailureShowsOneMessageAndClosesOnce) {
  struct Case {
    LinkErrorPolicy policy;
    int closes;
    int messagesAfterTwoFailures;
    bool admitsLater;
  };
  // With the two closing policies the first link error shows the message and closes, the second is
  // silent, and from then on even an ACK is turned away. StayOpen shows a message for both errors
  // and goes on admitting.
  const QList<Case> cases = {
      {LinkErrorPolicy::CloseFrame, 1, 1, false},
      {LinkErrorPolicy::CancelDialog, 1, 1, false},
      {LinkErrorPolicy::StayOpen, 0, 2, true},
  };
  for (const Case& c : cases) {
    testsupport::ScriptedDialogs dialogs;
    RecordingPoster poster;
    int closes = 0;
    int stops = 0;
    PanelLink link(poster, c.policy, [&] { ++closes; });
    // OnClosing is where a panel can stop its own work; it must run once with the close, and not
    // at all under StayOpen.
    link.OnClosing([&] { ++stops; });
    Receiver receiver;
    EXPECT_TRUE(link.Admit(comlink::JOB_STATUS_ACK));
    EXPECT_TRUE(link.Admit(comlink::JOB_STATUS_NAK));  // read like any other
    EXPECT_FALSE(link.Admit(comlink::JOB_STATUS_LINK_ERROR));
    EXPECT_FALSE(link.Admit(comlink::JOB_STATUS_LINK_ERROR));
    EXPECT_EQ(closes, c.closes);
    EXPECT_EQ(stops, c.closes);
    EXPECT_EQ(dialogs.messages().size(), c.messagesAfterTwoFailures);
    EXPECT_EQ(link.Admit(comlink::JOB_STATUS_ACK), c.admitsLater);
    // A closed link must drop the job before it reaches the poster, so only StayOpen leaves one
    // entry in jobs.
    link.Post(&receiver, "J", {"A", "B"});
    EXPECT_EQ(poster.jobs.size(), c.admitsLater ? 1 : 0);
  }
}

TEST(PanelLink, RequestsCarryNameAndCommands) {
  RecordingPoster poster;
  // The empty close function is not called here, as no link error is reported.
  PanelLink link(poster, LinkErrorPolicy::CloseFrame, {});
  Receiver receiver;
  link.Post(&receiver, "WXP_FAHR_MAIN", {"IA1", "IAE1", "IAT1"});
  EXPECT_EQ(poster.jobs, (QList<QStringList>{{"WXP_FAHR_MAIN", "IA1", "IAE1", "IAT1"}}));
}

// Notes the enable calls in order and counts the window messages that reach the page, whatever
// their id.
class CountingPage : public CPanelPage {
 public:
  using CPanelPage::CPanelPage;
  QList<bool> enables;
  int refreshes = 0;

 protected:
  void OnEnable(bool enabled) override { enables << enabled; }
  bool event(QEvent* e) override {
    if (e->type() == platform::WindowMessage::eventType()) ++refreshes;
    // The event still goes to the base class, so counting does not change how the page behaves.
    return CPanelPage::event(e);
  }
};

TEST(PanelTab, SwitchEnablesTheShownPageOnlyAndPassesRefreshOn) {
  RecordingPoster poster;
  PanelLink link(poster, LinkErrorPolicy::CloseFrame, {});
  QWidget host;
  // Declared after host, the tab is destroyed first and takes itself out of host's children; the
  // other way round host would delete an object on the stack.
  CPanelTab tab(&host);
  int hostCopy = -1;
  tab.m_onPageChanged = [&](int index) { hostCopy = index; };
  std::array<CountingPage*, 3> pages{};
  for (int i = 0; i < 3; ++i) {
    // The pages have a Qt parent that deletes them, so the test does not.
    pages[std::size_t(i)] = new CountingPage(link, &host);
    tab.AddPage(pages[std::size_t(i)], QString::number(i));
  }
  host.show();
  EXPECT_TRUE(pages[0]->isEnabled());
  EXPECT_FALSE(pages[1]->isEnabled());
  tab.setCurrentIndex(2);
  EXPECT_EQ(pages[0]->enables.last(), false);
  EXPECT_EQ(pages[2]->enables.last(), true);
  EXPECT_EQ(hostCopy, 2);
  // The length of the list is kept because a needless second enable would leave its last value at
  // true and go unnoticed.
  const auto before = pages[2]->enables.size();
  tab.setCurrentIndex(2);  // the page shown: nothing
  EXPECT_EQ(pages[2]->enables.size(), before);
  tab.SelectNext();  // after the last, the first
  EXPECT_EQ(tab.m_nCurPage, 0);
  EXPECT_TRUE(pages[0]->m_bEnabled);
  EXPECT_FALSE(pages[2]->m_bEnabled);
  // The message is posted, so it arrives only once the event loop runs. The two hidden pages must
  // count it as well.
  platform::postWindowMessage(&tab, shell::UM_PANEL_REFRESH, 1, 0);
  ASSERT_TRUE(testsupport::waitFor([&] {
    return pages[0]->refreshes == 1 && pages[1]->refreshes == 1 && pages[2]->refreshes == 1;
  }));
}

TEST(Lamp, PictureChangesOnlyWithTheState) {
  CLamp lamp(LampColour::Red, 1600);
  EXPECT_EQ(lamp.CurrentIcon(), IDI_LED_RED_OFF);
  // The control id as text is the object name, by which controls are found with findChild.
  EXPECT_EQ(lamp.objectName(), "1600");
  // The lamp starts off, so this is no change; of the two calls with true below only the first
  // counts.
  lamp.Show(false);
  EXPECT_EQ(lamp.Changes(), 0);
  lamp.Show(true);
  lamp.Show(true);
  EXPECT_EQ(lamp.CurrentIcon(), IDI_LED_RED_ON);
  EXPECT_EQ(lamp.Changes(), 1);
  EXPECT_EQ(LampIcon(LampColour::Yellow, true), IDI_LED_YELLOW_ON);
  EXPECT_EQ(LampIcon(LampColour::Green, false), IDI_LED_GREEN_OFF);
}

}  // namespace

// Refuses the first posts of one job, as the line does when a transfer took
// it between a tick's look and its post; records every post.
class RefusingPoster : public JobPoster {
 public:
  RefusingPoster(QString job, int refusals) : m_job(std::move(job)), m_refusals(refusals) {}
  bool PostJob(comlink::ReplyTarget, std::unique_ptr<comlink::JobRequest> request) override {
    // The name is compared first, so other jobs use up no refusals. With 2 refusals the counter
    // reads 2, then 1, and the third post of the job finds 0 and goes through.
    const bool refused = request->value(0) == m_job && m_refusals-- > 0;
    (refused ? refusedPosts : jobs) << *request;
    return !refused;
  }
  QList<QStringList> jobs;
  QList<QStringList> refusedPosts;

 private:
  QString m_job;
  int m_refusals;
};

// A run check the line refused is asked again at the next tick: the watch
// of a move, and with it the lock on sends, never ends before the axes
// stand. Both panels that move axes, a move started with Start 1.
TEST(RunCheck, ACheckTheLineRefusedIsAskedAgain) {
  struct Row {
    const char* panel;
    QString check;  // the run check's job
    QString target, start;  // control ids of target 1 and Start 1
  };
  const Row rows[] = {{"operation panel", "CHKRUN", "1057", "1038"},
                      {"jog page", "WXP_FAHR_TIMER_RUN", "1449", "1450"}};
  for (const Row& row : rows) {
    testsupport::ScriptedDialogs dialogs;
    RefusingPoster poster(row.check, 2);
    // Declared after the poster, so the panel built on it is destroyed first.
    std::unique_ptr<QWidget> owner;
    QWidget* page = nullptr;
    if (row.check == QStringLiteral("CHKRUN")) {
      auto panel = std::make_unique<CFahrBetrieb>(poster);
      // The poster never answers, so the start-up reply that gives the panel its axis is handed in
      // directly.
      panel->OnInitialUpdate();
      // One axis, at 0, speed 2000.
      panel->OnJobReply(comlink::JOB_STATUS_ACK, comlink::JobReply(QStringList{"INIT-AX1", "1", "0", "2000"}));
      page = panel.get();
      owner = std::move(panel);
    } else {
      auto host = std::make_unique<CWxpFahrMain>(poster);
      host->OnJobReply(comlink::JOB_STATUS_ACK, comlink::JobReply(QStringList{"WXP_FAHR_MAIN", "2", "00IA", "0000"}));
      // The jog page belongs to its host, so owner holds the host and page is only a pointer into
      // it.
      page = host->JogPage();
      owner = std::move(host);
    }
    ASSERT_NE(page, nullptr) << row.panel;
    owner->show();
    page->findChild<QLineEdit*>(row.target)->setText(QStringLiteral("2000"));
    auto* start = page->findChild<QPushButton*>(row.start);
    // click() does nothing on a disabled button, so the enabled state is awaited first.
    ASSERT_TRUE(testsupport::waitFor([&] { return start->isEnabled(); })) << row.panel;
    start->click();
    const auto checksPosted = [&] {
      return std::count_if(poster.jobs.begin(), poster.jobs.end(),
                           [&](const QStringList& job) { return job.value(0) == row.check; });
    };
    // Only accepted posts are counted here, so one check in jobs means the panel asked a third
    // time after two refusals.
    EXPECT_TRUE(testsupport::waitFor([&] { return checksPosted() >= 1; })) << row.panel;
    EXPECT_EQ(poster.refusedPosts.size(), 2) << row.panel;
  }
}
