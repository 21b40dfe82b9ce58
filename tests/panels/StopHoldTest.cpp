// Panels while a stop holds the line to their controller: a stop the fake
// controller does not answer stays unconfirmed, and the worker refuses every
// job to that address the moment it comes. A question a panel asks again
// after such a refusal waits a poll interval, and a read the stop cut ends.

#include "PanelFixture.h"

#include "panels/IoMonitors.h"
#include "panels/ModulePanels.h"
#include "panels/StatusErweitert.h"
#include "panels/WxpAio.h"
#include "shell/DisplayView.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace panelstest;

namespace {

// The worker of the program, counting what a panel posts to it.
class CountingPoster : public panels::JobPoster {
 public:
  explicit CountingPoster(comlink::CComThread* worker) : m_worker(worker) {}
  bool PostJob(comlink::ReplyTarget target, std::unique_ptr<comlink::JobRequest> request) override {
    ++posted;
    return m_worker.PostJob(std::move(target), std::move(request));
  }
  int posted = 0;

 private:
  panels::WorkerPoster m_worker;
};

class StopHoldTest : public PanelTest {
 protected:
  // The fake answers the axis stops ("1S", "1.1S") only while this is
  // false; the handler may run after the test's end.
  void answerStopsUnless(std::shared_ptr<std::atomic<bool>> ignored) {
    fake.addCommand(QStringLiteral("1(\\.1)?S ?"),
                    [ignored](const QRegularExpressionMatch&, testsupport::FakeDevice&) -> std::optional<testsupport::FakeAnswer> {
                      if (*ignored) return std::nullopt;
                      return testsupport::FakeAnswer{};
                    });
  }
  void postStop(const QString& command) {
    worker()->PostStopJob(comlink::ReplyTarget(),
                          std::make_unique<comlink::JobRequest>(QStringList{QStringLiteral("STOP"), command}));
  }
  // A stop the fake ignores: the round ends unconfirmed at the short
  // time-out, and the address is held from then on.
  void holdTheLine(const QString& stop) {
    worker()->SetTimeoutMs(300);
    postStop(stop);
    ASSERT_TRUE(testsupport::waitFor([&] { return worker()->HasUnconfirmedStops(); }, 5s));
  }
  int count(const QByteArray& command) const { return int(fake.commands().count(command)); }
};

struct OpeningCase {
  const char* name;
  int controllerType;
  void (*installBefore)(FakeController&);  // the panel's commands, before the program starts
  void (*installAfter)(FakeController&);   // ... or after it (behind the core's)
  const char* stop;
  QByteArray opening;  // the opening question's first command
  QByteArray poll;     // the poll's last command
  std::function<std::unique_ptr<QWidget>(panels::JobPoster&)> open;
};

template <class Panel>
std::unique_ptr<QWidget> openPanel(panels::JobPoster& poster) {
  auto view = std::make_unique<Panel>(poster);
  view->OnInitialUpdate();
  return view;
}

class OpeningQuestionTest : public StopHoldTest, public testing::WithParamInterface<OpeningCase> {};

// A panel opens while a stop at its address is not confirmed: its opening
// question is refused at once each time, and asked again a poll interval
// later, not at once (that would go round between panel and worker as fast
// as they can). Once the controller confirms the stop the panel opens and
// polls.
TEST_P(OpeningQuestionTest, IsAskedAgainAtThePollsPaceWhileAStopHoldsTheLine) {
  const OpeningCase& row = GetParam();
  if (row.installBefore) row.installBefore(fake);
  start(row.controllerType);
  if (row.installAfter) row.installAfter(fake);
  const auto ignored = std::make_shared<std::atomic<bool>>(true);
  answerStopsUnless(ignored);
  constexpr int kIntervalMs = 200;
  worker()->SetPollInterval(kIntervalMs);
  holdTheLine(QString::fromLatin1(row.stop));

  CountingPoster poster(worker());
  QElapsedTimer held;
  held.start();
  std::unique_ptr<QWidget> view = row.open(poster);
  // Nothing goes to the controller while the stop holds its address.
  EXPECT_FALSE(testsupport::waitFor([&] { return count(row.opening) > 0; }, 1500ms));
  const qint64 heldMs = held.elapsed();
  ASSERT_TRUE(worker()->HasUnconfirmedStops()) << "the hold ended too soon to tell";
  EXPECT_GE(poster.posted, 1);
  EXPECT_LE(poster.posted, heldMs / kIntervalMs + 2) << "in " << heldMs << " ms";

  *ignored = false;
  ASSERT_TRUE(testsupport::waitFor([&] { return count(row.poll) >= 2; }, 10s))
      << fake.commands().join(' ').toStdString();
  EXPECT_EQ(count(row.opening), 1);
  for (const testsupport::AskedMessage& message : dialogs.messages()) EXPECT_NE(message.text, "Interface TIMEOUT!");
}

INSTANTIATE_TEST_SUITE_P(
    Panels, OpeningQuestionTest,
    testing::Values(
        OpeningCase{"MainModule", shell::CONTROLLER_WXP, testsupport::installModuleCommands, nullptr, "1.1S", "IPTR",
                    "ST", openPanel<panels::CWXPMain>},
        OpeningCase{"QtvIoMonitor", shell::CONTROLLER_QTV, nullptr, testsupport::installStatusPanelCommands, "1S",
                    "IAR", "EG1R", openPanel<panels::CIoMonitor>},
        OpeningCase{"ExtendedStatus", shell::CONTROLLER_QTV, nullptr, testsupport::installStatusPanelCommands, "1S",
                    "IAR", "ST", openPanel<panels::CStatusErweitert>},
        OpeningCase{"ZrbIoMonitor", shell::CONTROLLER_ZRB_YKD, nullptr, testsupport::installStatusPanelCommands, "1S",
                    "IAR", "SUI", openPanel<panels::CIoMonZRB>}),
    [](const testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

struct MemoryReadCase {
  const char* name;
  int language;
  bool held;           // the stop is not confirmed when the read starts; else it cuts a block
  qsizetype samples;   // what the read has when it ends
  const char* status;  // what the page says
};

class MemoryReadTest : public StopHoldTest, public testing::WithParamInterface<MemoryReadCase> {};

// A stop ends the sampling memory's read: where it cuts the wait for a
// block's answer (the third block's answer takes 1.5 s; a stop waits 1 s
// at most), or where it is not confirmed when the
// user clicks Read. The page leaves "reading" with the samples it has, says
// why in the user's language, and polls its fill level on.
TEST_P(MemoryReadTest, AReadAStopEndedEndsAndTheFillLevelPollsOn) {
  const MemoryReadCase& row = GetParam();
  fake.withDevice([](testsupport::FakeDevice& d) {
    for (int i = 0; i < 8192; ++i) d.sampleMemory << QByteArray::number(i);
    d.analog["AD1.1T"] = "1";
  });
  testsupport::installModuleCommands(fake);
  start(shell::CONTROLLER_WXP);
  const auto ignored = std::make_shared<std::atomic<bool>>(row.held);
  answerStopsUnless(ignored);
  app->OpenModulePanel(QStringLiteral("[01] NUVM"), QStringLiteral("WxpAioMain"), 0);
  QPointer<panels::CWxpAioMain> view = panel<panels::CWxpAioMain>();
  ASSERT_NE(view, nullptr);
  view->Tab()->setCurrentIndex(3);
  panels::CWxpAioFiFo* page = view->FifoPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(testsupport::waitFor([&] { return page->FillText()->text() == "100%"; }, 10s));
  platform::StringTable::instance().setLanguage(row.language);

  if (row.held) {
    holdTheLine(QStringLiteral("1.1S"));
    page->ReadButton()->click();
  } else {
    worker()->SetTimeoutMs(2000);
    fake.faultOnCommand("AD1B3", {testsupport::FakeFault::Late, 1500, {}});
    page->ReadButton()->click();
    ASSERT_TRUE(testsupport::waitFor([&] { return !fake.commandFaultPending("AD1B3"); }, 10s));
    postStop(QStringLiteral("1.1S"));
  }
  ASSERT_TRUE(testsupport::waitFor([&] { return !page->IsReading(); }, 10s));
  EXPECT_EQ(page->ReadStatus()->text(), QString::fromUtf8(row.status));
  EXPECT_EQ(page->Samples().size(), row.samples);
  EXPECT_EQ(page->Display()->m_engine.m_aSamples.size(), row.samples);
  EXPECT_TRUE(page->ReadButton()->isEnabled());
  EXPECT_FALSE(fake.commands().contains("AD1B4"));

  *ignored = false;
  fake.clearRecords();
  ASSERT_TRUE(testsupport::waitFor([&] { return count("AD1W") >= 2; }, 10s)) << fake.commands().join(' ').toStdString();
  EXPECT_FALSE(page->IsReading());
  EXPECT_FALSE(fake.commands().contains("AD1B1"));
  // A new read reads the whole memory and clears the note.
  page->ReadButton()->click();
  ASSERT_TRUE(testsupport::waitFor([&] { return !page->IsReading(); }, 30s));
  EXPECT_EQ(page->Samples().size(), 8192);
  EXPECT_TRUE(page->ReadStatus()->text().isEmpty());
  for (const testsupport::AskedMessage& message : dialogs.messages()) EXPECT_NE(message.text, "Interface TIMEOUT!");
}

INSTANTIATE_TEST_SUITE_P(
    Panels, MemoryReadTest,
    testing::Values(MemoryReadCase{"CutBlockEnglish", platform::LANG_ENGLISH, false, 256,
                                   "The memory read was ended by a stop command; the plot shows only the samples "
                                   "read until then."},
                    MemoryReadCase{"HeldGerman", platform::LANG_GERMAN, true, 0,
                                   "Das Lesen des Speichers wurde durch einen Stoppbefehl beendet; die Anzeige zeigt "
                                   "nur die bis dahin gelesenen Werte."}),
    [](const testing::TestParamInfo<MemoryReadCase>& info) { return std::string(info.param.name); });

}  // namespace
