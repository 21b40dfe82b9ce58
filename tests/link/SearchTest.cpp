// The bus search, the interface information and the axis information on the
// real worker against the fake controller on a pseudo-terminal, which
// answers only at its own bus address and baud rate.

#include "LinkTestSupport.h"

#include "platform/Settings.h"

namespace linktest {
namespace {

// The link's rules, the search's time-out and the controller's delays run
// twice as fast; no faster, since each try must still be read by the fake
// controller at the rate it went out at, and a late answer must still land
// well inside or well after a try, on a loaded machine too.
class Search : public SerialFixture {
 protected:
  Search() : SerialFixture(2) {}

  void SetUp() override {
    SerialFixture::SetUp();
    thread.SetSearchTimeoutMs(static_cast<unsigned>(ms(kQuickTryMs)));
    QObject::connect(&thread, &CComThread::busAddressSelected, &window,
                     [this](int command) { addressCommands.append(command); });
    QObject::connect(&thread, &CComThread::progressStep, &window, [this] { ++steps; });
    platform::writeString(platform::settings::ComParameter, "115200, n, 8, 1");
    platform::writeString(platform::settings::StrgAddr, "0");
  }

  // Short, so that the search's dozens of unanswered tries run in a few
  // seconds, but long enough for the fake to read a try before the worker
  // gives up on it and discards what it wrote.
  static constexpr unsigned kQuickTryMs = 100;
  // A search the fake is to answer gives each try the time-out every other
  // command of these tests has: the try it answers must not be given up
  // before its answer comes, also on a loaded machine or in a sanitized
  // build. Its unanswered tries before that one take longer.
  void giveEachTryRoomForAnAnswer() { thread.SetSearchTimeoutMs(static_cast<unsigned>(ms(kShortTimeoutMs))); }

  std::pair<bool, QStringList> search() {
    const qsizetype before = window.searches.size();
    thread.PostSearch(target());
    // Dozens of tries, each followed by the line's settle when it failed.
    EXPECT_TRUE(waitFor([&] { return window.searches.size() > before; }, 120s));
    return window.searches.size() > before ? window.searches.last()
                                           : std::pair<bool, QStringList>{};
  }

  QList<int> addressCommands;
  int steps = 0;
};

TEST_F(Search, ControllerAnsweringAtOnceKeepsThePortSettings) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  giveEachTryRoomForAnAnswer();
  const auto [found, result] = search();
  EXPECT_TRUE(found);
  EXPECT_EQ(result, QStringList({"115200", "QTV-2 V1.00"}));
  EXPECT_EQ(fake.frames(), QList<QByteArray>({"\x02IVR\x03"}));
  EXPECT_TRUE(addressCommands.isEmpty());
  EXPECT_EQ(settledState().m_nTimeoutMs, static_cast<unsigned>(ms(kShortTimeoutMs)));
}

TEST_F(Search, FindsTheControllerAtItsAddressAndRate) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  fake.setAddress("3");
  fake.setLineRate(57600);
  giveEachTryRoomForAnAnswer();
  const auto [found, result] = search();
  EXPECT_TRUE(found);
  EXPECT_EQ(result, QStringList({"57600", "QTV-2 V1.00"}));
  EXPECT_EQ(addressCommands, QList<int>({32800, 32801, 32802, 32803}));
  // Address 0: its first try as the port was, then the nine rates; from
  // address 1 on the first try runs at the last rate.
  const QList<qint32> rates = fake.lineRates();
  EXPECT_EQ(rates.mid(0, 11), QList<qint32>({115200, 9600, 14400, 19200, 28800, 38400, 57600,
                                             115200, 230400, 460800, 460800}));
  EXPECT_EQ(rates.size(), 3 * 10 + 1 + 6);
  ASSERT_FALSE(fake.frames().isEmpty());
  EXPECT_EQ(fake.frames().last(), QByteArray("\x02" "3IVR\x03"));
  const LinkState state = settledState();
  EXPECT_EQ(state.m_strAddress, "3");
  EXPECT_EQ(state.m_strSettings, "57600, n, 8, 1");
  EXPECT_TRUE(state.m_bOpen);
  EXPECT_EQ(platform::readString(platform::settings::ComParameter), "57600, n, 8, 1");
  EXPECT_EQ(platform::readString(platform::settings::StrgAddr), "3");
  EXPECT_EQ(steps, 3 * 9 + 6);
}

TEST_F(Search, ControllerWantingTheChecksumIsFoundOnTheRetry) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  fake.setRequireChecksum(true);
  giveEachTryRoomForAnAnswer();
  const auto [found, result] = search();
  EXPECT_TRUE(found);
  EXPECT_EQ(fake.frames(), QList<QByteArray>({"\x02IVR\x03", "\x02IVR:77\x03"}));
  EXPECT_TRUE(settledState().m_bChecksum);
}

TEST_F(Search, WxpIsAskedForItsVersionWithIv0) {
  openPort(CONTROLLER_WXP, FakeFamily::Wxp);
  thread.SetChecksum(true);
  fake.withDevice([](FakeDevice& d) { d.identification = "WXP-4 2.1"; });
  fake.setAddress("0");
  fake.setLineRate(9600);
  giveEachTryRoomForAnAnswer();
  const auto [found, result] = search();
  EXPECT_TRUE(found);
  EXPECT_EQ(result, QStringList({"9600", "WXP-4 2.1"}));
  ASSERT_FALSE(fake.frames().isEmpty());
  EXPECT_EQ(fake.frames().last(), QByteArray("\x02" "0IV0:25\x03"));
  const LinkState state = settledState();
  EXPECT_EQ(state.m_cEventChar, ETX);
  EXPECT_EQ(state.m_strSettings, "9600, n, 8, 1");
}

TEST_F(Search, NothingFoundClearsTheAddressAndStoresNothing) {
  openPort(CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
  thread.SetAddress("5");
  // Every frame is answered, but by nothing that names a controller family.
  fake.addCommand(".*", [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
    return FakeAnswer{kFakeAck, "MODEM OK"};
  });
  const auto [found, result] = search();
  EXPECT_FALSE(found);
  EXPECT_EQ(result, QStringList({"", ""}));
  EXPECT_EQ(fake.frameCount(), 16 * 10);
  EXPECT_EQ(steps, 16 * 9);
  ASSERT_TRUE(waitFor([&] { return addressCommands.size() == 17; }));
  EXPECT_EQ(addressCommands.last(), kClearAddressCommand);
  const LinkState state = settledState();
  EXPECT_EQ(state.m_strAddress, "");
  // The port is back at the settings it had, not at the last rate tried.
  EXPECT_TRUE(state.m_bOpen);
  EXPECT_EQ(state.m_strSettings, "115200, n, 8, 1");
  EXPECT_EQ(state.m_cEventChar, LF);
  EXPECT_EQ(platform::readString(platform::settings::ComParameter), "115200, n, 8, 1");
  EXPECT_EQ(platform::readString(platform::settings::StrgAddr), "0");
  EXPECT_FALSE(state.m_bSearchCancelled);
}

// The user's cancel ends the search before its next try; the port goes
// back to the settings and the bus address it had, and the search counts
// as cancelled, not as having found nothing.
TEST_F(Search, CancelStopsBeforeTheNextTry) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  thread.SetAddress("5");
  fake.setStandingFault({FakeFault::NoAnswer});
  qsizetype framesAtCancel = -1;
  QObject::connect(&thread, &CComThread::busAddressSelected, &window, [&](int command) {
    if (command != 32802) return;
    framesAtCancel = fake.frameCount();
    thread.AbortSearch();
  });
  const auto [found, result] = search();
  EXPECT_FALSE(found);
  ASSERT_GE(framesAtCancel, 0);
  // At most the try on the wire when the flag was set goes out.
  EXPECT_LE(fake.frameCount() - framesAtCancel, 1);
  EXPECT_TRUE(waitFor([&] { return !addressCommands.isEmpty() && addressCommands.last() == 32805; }));
  const LinkState state = settledState();
  EXPECT_EQ(state.m_strAddress, "5");
  EXPECT_EQ(state.m_strSettings, "115200, n, 8, 1");
  EXPECT_TRUE(state.m_bSearchCancelled);
  EXPECT_FALSE(state.m_bSearchEndedForStop);
}

// Every try is answered by bytes that keep coming after its time-out, as
// a late answer does, until the next frame: a line that settled before a
// try would drop them as late. The search never settles: each rate's try
// follows a reopen at another rate, and each address's first try asks
// again what the try before it asked. Its cost is its tries alone.
TEST_F(Search, NothingFoundTakesItsTriesAndNoSettle) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  fake.setStandingFault({FakeFault::Trickle, static_cast<int>(ms(10)), QByteArray(40, 'Z')});
  const auto [found, result] = search();
  EXPECT_FALSE(found);
  EXPECT_EQ(fake.frameCount(), 16 * (1 + 9));
  EXPECT_EQ(steps, 16 * 9);
  const LinkState state = settledState();
  EXPECT_GT(state.m_nStrayInputBytes + state.m_nDroppedInputBytes, 0);
  EXPECT_EQ(state.m_nLateInputBytes, 0);
}

// A controller slower than the search's time-out, at the last rate: its
// answer to the last try at an address comes during the next address's
// first try, which asks it again at the same rate and takes that answer as
// its own. Late answers to tries at other rates arrive garbled, as across a
// real change of rate, and never pass for an answer.
TEST_F(Search, ASlowControllerIsFoundByTheRepeatOfItsTry) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  fake.setAddress("0");
  fake.setLineRate(460800);
  fake.setAnswerDelay(static_cast<int>(ms(160)));
  const auto [found, result] = search();
  EXPECT_TRUE(found);
  EXPECT_EQ(result, QStringList({"460800", "QTV-2 V1.00"}));
  const LinkState state = settledState();
  EXPECT_EQ(state.m_strAddress, "0");
  EXPECT_EQ(state.m_strSettings, "460800, n, 8, 1");
}

// The same controller at a rate before the last: its late answer comes
// after the port has moved on to the next rate, garbled. The search does
// not take it for a controller at that rate.
TEST_F(Search, ALateAnswerAtAnotherRateFindsNothing) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  fake.setAddress("0");
  fake.setLineRate(9600);
  fake.setAnswerDelay(static_cast<int>(ms(160)));
  const auto [found, result] = search();
  EXPECT_FALSE(found);
  EXPECT_EQ(settledState().m_strSettings, "115200, n, 8, 1");
}

// A stop posted while the search runs ends it at its next try; the port's
// settings and the bus address go back to what they were, and then every
// command of the stop goes out to that address.
TEST_F(Search, AStopEndsTheSearchAndGoesOutToTheAddressItHad) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  thread.SetAddress("5");
  fake.setAddress("5");
  // Nobody identifies itself; the axes' stops are answered.
  fake.addCommand("IVR", [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
    return std::nullopt;
  });
  fake.addCommand("[12]S", [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
    return FakeAnswer{kFakeAck, {}};
  });
  qsizetype framesAtStop = -1;
  QObject::connect(&thread, &CComThread::busAddressSelected, &window, [&](int command) {
    if (command != 32802 || framesAtStop >= 0) return;
    thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
    framesAtStop = fake.frameCount();
  });
  const auto [found, result] = search();
  EXPECT_FALSE(found);
  ASSERT_GE(framesAtStop, 0);
  ASSERT_TRUE(waitFor([&] { return !window.jobs.isEmpty(); }));
  EXPECT_EQ(window.jobs[0].status, JOB_STATUS_ACK);
  const QList<QByteArray> after = fake.frames().mid(framesAtStop);
  // At most the try on the wire when the stop was posted, then the stop.
  ASSERT_GE(after.size(), 2);
  ASSERT_LE(after.size(), 3);
  EXPECT_EQ(after.mid(after.size() - 2), QList<QByteArray>({"\x02" "51S\x03", "\x02" "52S\x03"}));
  const LinkState state = settledState();
  EXPECT_EQ(state.m_strAddress, "5");
  EXPECT_EQ(state.m_strSettings, "115200, n, 8, 1");
  ASSERT_FALSE(addressCommands.isEmpty());
  EXPECT_EQ(addressCommands.last(), 32805);
  EXPECT_EQ(platform::readString(platform::settings::ComParameter), "115200, n, 8, 1");
  // The main frame tells the search was ended for the stop, not that
  // nothing answered; the next search that runs to its end says so again.
  EXPECT_TRUE(state.m_bSearchEndedForStop);
  EXPECT_FALSE(state.m_bSearchCancelled);
}

// A port reopened at another rate starts in step: what comes late at the
// old rate cannot form an answer at the new one. Reopened at the same rate,
// the line still settles before the next command (bytes that come
// meanwhile are dropped as late).
struct ReopenCase {
  const char* name;
  const char* mode;
  bool settles;
};

class ReopenedPort : public SerialFixture, public testing::WithParamInterface<ReopenCase> {
 protected:
  // Twice as fast: the late bytes still come far more often than the
  // line's settle waits for quiet.
  ReopenedPort() : SerialFixture(2) {}

  void toggle(const char* mode) {
    const qsizetype before = window.portOpened.size();
    thread.PostOpenPort(target(), ptyPath, mode);
    ASSERT_TRUE(waitFor([&] { return window.portOpened.size() > before; }));
  }
};

TEST_P(ReopenedPort, SettlesOnlyWhereALateAnswerCanStillCome) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  // Bytes keep coming after the time-out, one every 10 ms for 2 s, until the
  // next frame.
  fake.queueFault({FakeFault::Trickle, static_cast<int>(ms(10)), QByteArray(200, 'Z')});
  EXPECT_EQ(runJob("LOST", {"S"}).status, JOB_STATUS_LINK_ERROR);
  toggle(GetParam().mode);
  toggle(GetParam().mode);
  ASSERT_TRUE(window.portOpened.last());
  const qint64 lateBefore = settledState().m_nLateInputBytes;
  const JobResult next = runJob("NEXT", {"S"});
  EXPECT_EQ(next.reply, JobReply({"NEXT", "2"}));
  const qint64 late = settledState().m_nLateInputBytes - lateBefore;
  if (GetParam().settles)
    EXPECT_GT(late, 0);
  else
    EXPECT_EQ(late, 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, ReopenedPort,
                         testing::Values(ReopenCase{"AtAnotherRate", "9600, n, 8, 1", false},
                                         ReopenCase{"AtTheSameRate", "115200, n, 8, 1", true}),
                         [](const testing::TestParamInfo<ReopenCase>& info) { return std::string(info.param.name); });

// ---- Interface information ----

struct InterfaceCase {
  const char* name;
  int controllerType;
  FakeFamily family;
  QMap<QByteArray, QByteArray> settings;
  bool checksum;
  QStringList expected;
};

// At half the query's time-out: an answer still comes well inside it.
class InterfaceInfo : public SerialFixture, public testing::WithParamInterface<InterfaceCase> {
 protected:
  InterfaceInfo() : SerialFixture(2) {}
};

TEST_P(InterfaceInfo, ReadsTheFamilysSettings) {
  const InterfaceCase& c = GetParam();
  openPort(c.controllerType, c.family);
  fake.withDevice([&](FakeDevice& d) { d.interfaceSettings = c.settings; });
  // A query the controller does not know is not answered at all.
  fake.addCommand("IC[123]R|ITR", [](const QRegularExpressionMatch& m, FakeDevice& d)
                                      -> std::optional<FakeAnswer> {
    const QByteArray key = m.captured(0).chopped(1).toLatin1();
    if (!d.interfaceSettings.contains(key)) return std::nullopt;
    if (d.interfaceSettings.value(key) == "NAK") return FakeAnswer{kFakeNak, {}};
    return FakeAnswer{kFakeAck, d.interfaceSettings.value(key)};
  });
  thread.SetChecksum(c.checksum || c.controllerType == CONTROLLER_WXP);
  thread.PostInterfaceInfo(target());
  ASSERT_TRUE(waitFor([&] { return window.interfaceInfos.size() == 1; }));
  EXPECT_EQ(window.interfaceInfos[0], c.expected);
  EXPECT_EQ(settledState().m_nTimeoutMs, ms(kShortTimeoutMs));
}

INSTANTIATE_TEST_SUITE_P(
    Families, InterfaceInfo,
    testing::Values(
        InterfaceCase{"Qtv", CONTROLLER_QTV, FakeFamily::Qtv, {{"IT", "1"}}, false, {"", "", "1"}},
        InterfaceCase{"QtvWithoutItr", CONTROLLER_QTV, FakeFamily::Qtv, {}, true, {"", "", "1"}},
        InterfaceCase{"Zrb", CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd,
                      {{"IC1", "38400"}, {"IC2", "2"}, {"IT", "0"}}, false, {"38400", "2", "0"}},
        InterfaceCase{"ZrbSilent", CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd, {}, false,
                      {"N/A", "N/A", "0"}},
        InterfaceCase{"Wxp", CONTROLLER_WXP, FakeFamily::Wxp,
                      {{"IC1", "115200"}, {"IC2", "1"}, {"IC3", "7"}}, false, {"115200", "1", "7"}},
        InterfaceCase{"WxpIc3Refused", CONTROLLER_WXP, FakeFamily::Wxp,
                      {{"IC1", "115200"}, {"IC2", "1"}, {"IC3", "NAK"}}, false,
                      {"115200", "1", "N/A"}}),
    [](const testing::TestParamInfo<InterfaceCase>& info) { return std::string(info.param.name); });

// ---- Axis information ----

struct AxisCase {
  const char* name;
  int controllerType;
  FakeFamily family;
  int axes;
  QList<int> moduleAxes;
  QStringList items;
};

class AxisInfo : public SerialFixture, public testing::WithParamInterface<AxisCase> {};

TEST_P(AxisInfo, AsksFactorsAndPositionsOfTheFirstTwoAxes) {
  const AxisCase& c = GetParam();
  openPort(c.controllerType, c.family);
  // As the main frame sets it for a WXP port.
  thread.SetChecksum(c.controllerType == CONTROLLER_WXP);
  fake.withDevice([&](FakeDevice& d) {
    d.axes = c.axes;
    d.moduleAxes = c.moduleAxes;
    d.parameters = {{"1P3", "10"}, {"2P3", "20"}, {"1P20", "-5"}, {"2P20", "7"},
                    {"1.1P3", "11"}, {"1.2P3", "12"}, {"2.1P3", "21"},
                    {"1.1P20", "1"}, {"1.2P20", "2"}, {"2.1P20", "3"}};
  });
  thread.PostAxisInfo(target());
  ASSERT_TRUE(waitFor([&] { return window.axisInfos.size() == 1; }));
  EXPECT_EQ(window.axisInfos[0].first, JOB_STATUS_ACK);
  EXPECT_EQ(window.axisInfos[0].second, std::optional<QStringList>(c.items));
}

INSTANTIATE_TEST_SUITE_P(
    Families, AxisInfo,
    testing::Values(
        AxisCase{"QtvTwoAxes", CONTROLLER_QTV, FakeFamily::Qtv, 2, {},
                 {"S;2", "1P3R;10", "2P3R;20", "1P20R;-5", "2P20R;7"}},
        AxisCase{"QtvOneAxis", CONTROLLER_QTV, FakeFamily::Qtv, 1, {}, {"S;1", "1P3R;10", "1P20R;-5"}},
        AxisCase{"ZrbTwoAxes", CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd, 2, {},
                 {"S;2", "1P3R;10", "2P3R;20", "1P20R;-5", "2P20R;7"}},
        AxisCase{"WxpSecondAxisOnModule2", CONTROLLER_WXP, FakeFamily::Wxp, 2, {1, 1},
                 {"S;2", "IA1;1", "IA2;1", "1.1P3R;11", "2.1P3R;21", "1.1P20R;1", "2.1P20R;3"}},
        AxisCase{"WxpSecondAxisOnModule1", CONTROLLER_WXP, FakeFamily::Wxp, 2, {2},
                 {"S;2", "IA1;2", "1.1P3R;11", "1.2P3R;12", "1.1P20R;1", "1.2P20R;2"}}),
    [](const testing::TestParamInfo<AxisCase>& info) { return std::string(info.param.name); });

// A query left unanswered waits out the time-out, at a quarter of its
// length.
class AxisInfoFailure : public SerialFixture {
 protected:
  AxisInfoFailure() : SerialFixture(4) {}
};

TEST_F(AxisInfoFailure, AQueryWithoutAnswerGivesTheNullList) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  fake.queueFault({});
  fake.queueFault({FakeFault::NoAnswer});
  thread.PostAxisInfo(target());
  ASSERT_TRUE(waitFor([&] { return window.axisInfos.size() == 1; }));
  EXPECT_EQ(window.axisInfos[0].first, JOB_STATUS_LINK_ERROR);
  EXPECT_FALSE(window.axisInfos[0].second.has_value());
  EXPECT_EQ(fake.commands(), QList<QByteArray>({"S", "1P3R"}));
}

TEST_F(AxisInfoFailure, ClosedPortGivesTheNullListWithTheLinkError) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  runJob("ACK_FIRST", {"S"});  // the link's status is ACK now
  thread.OpenClose({}, {}, ETX);
  thread.PostAxisInfo(target());
  ASSERT_TRUE(waitFor([&] { return window.axisInfos.size() == 1; }));
  EXPECT_EQ(window.axisInfos[0].first, JOB_STATUS_LINK_ERROR);
  EXPECT_FALSE(window.axisInfos[0].second.has_value());
}

}  // namespace
}  // namespace linktest
