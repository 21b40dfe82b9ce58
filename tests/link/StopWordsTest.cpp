// What a stop text says and of whom: one controller alone is told of as
// "the controller"; where stops are in play at more than one bus address or
// link, each text names its controller's address and port, and one box
// never says the same line twice. An answer out of step is told with its
// command. The choice of words as tables, then the real worker against two
// fake controllers at two addresses on one line.

#include "LinkTestSupport.h"

#include "StopLine.h"
#include "link/LinkTexts.h"
#include "platform/StringTable.h"
#include "support/ScriptedDialogs.h"

namespace linktest {
namespace {

using namespace std::chrono_literals;
using detail::StopLink;
using detail::UnconfirmedStop;
using text::StopNews;
using text::StopWording;

// ---- Whether the texts name each controller ----

struct PlacesCase {
  const char* name;
  std::vector<UnconfirmedStop> inPlay;
  bool named;
};

void PrintTo(const PlacesCase& c, std::ostream* os) { *os << c.name; }

const StopLink kPortA{LINK_SERIAL, "/dev/ttyA", CONTROLLER_QTV};
const StopLink kPortB{LINK_SERIAL, "/dev/ttyB", CONTROLLER_QTV};
const StopLink kHost{LINK_CONTROLLER_TCP, "10.0.0.7:5000", CONTROLLER_QTV};

class StopPlaces : public testing::TestWithParam<PlacesCase> {};

TEST_P(StopPlaces, AreNamedWhereMoreThanOneHasStops) {
  EXPECT_EQ(detail::StopTextsNamePlaces(GetParam().inPlay), GetParam().named);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopPlaces,
    testing::Values(PlacesCase{"Nothing", {}, false},
                    PlacesCase{"OneAxisAtOneAddress", {{"1S", "1", kPortA}}, false},
                    PlacesCase{"TwoAxesAtOneAddress", {{"1S", "1", kPortA}, {"2S", "1", kPortA}}, false},
                    PlacesCase{"TheSameStopTwice", {{"1S", "1", kPortA}, {"1S", "1", kPortA}}, false},
                    PlacesCase{"TwoAddresses", {{"1S", "1", kPortA}, {"1S", "2", kPortA}}, true},
                    PlacesCase{"TwoPorts", {{"1S", "1", kPortA}, {"1S", "1", kPortB}}, true},
                    PlacesCase{"APortAndAHost", {{"1S", "", kPortA}, {"1S", "", kHost}}, true},
                    PlacesCase{"AddressesInAnyOrder",
                               {{"1S", "2", kPortA}, {"2S", "2", kPortA}, {"1S", "1", kPortA}}, true}),
    [](const testing::TestParamInfo<PlacesCase>& info) { return std::string(info.param.name); });

// ---- The words for each news ----

struct WordingCase {
  const char* name;
  StopNews news;
  qsizetype count;
  bool namePlace;
  StopWording wording;
};

void PrintTo(const WordingCase& c, std::ostream* os) { *os << c.name; }

class StopWordingTable : public testing::TestWithParam<WordingCase> {};

TEST_P(StopWordingTable, ChoosesTheSentence) {
  const WordingCase& c = GetParam();
  EXPECT_EQ(text::ChooseStopWording(c.news, c.count, c.namePlace), c.wording);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopWordingTable,
    testing::Values(
        WordingCase{"NotConfirmedOne", StopNews::NotConfirmed, 1, false, {text::kStopNotConfirmed, false}},
        WordingCase{"NotConfirmedTwo", StopNews::NotConfirmed, 2, false, {text::kStopsNotConfirmed, false}},
        WordingCase{"NotConfirmedOneNamed", StopNews::NotConfirmed, 1, true, {text::kStopNotConfirmedWhere, true}},
        WordingCase{"NotConfirmedTwoNamed", StopNews::NotConfirmed, 2, true, {text::kStopsNotConfirmedWhere, true}},
        WordingCase{"ConfirmedOne", StopNews::Confirmed, 1, false, {text::kStopsConfirmed, false}},
        WordingCase{"ConfirmedTwo", StopNews::Confirmed, 2, false, {text::kStopsConfirmedMany, false}},
        WordingCase{"ConfirmedOneNamed", StopNews::Confirmed, 1, true, {text::kStopConfirmedWhere, true}},
        WordingCase{"ConfirmedTwoNamed", StopNews::Confirmed, 2, true, {text::kStopsConfirmedWhere, true}},
        // After a port loss the port may lead elsewhere: always named.
        WordingCase{"AfterLossOne", StopNews::ConfirmedAfterPortLoss, 1, false, {text::kStopConfirmedWhere, true}},
        WordingCase{"AfterLossTwo", StopNews::ConfirmedAfterPortLoss, 2, true, {text::kStopsConfirmedWhere, true}},
        WordingCase{"RefusedOne", StopNews::Refused, 1, false, {text::kStopRefused, false}},
        WordingCase{"RefusedTwo", StopNews::Refused, 2, false, {text::kStopsRefused, false}},
        WordingCase{"RefusedOneNamed", StopNews::Refused, 1, true, {text::kStopRefusedWhere, true}},
        WordingCase{"RefusedTwoNamed", StopNews::Refused, 2, true, {text::kStopsRefusedWhere, true}},
        // Given up beside the stops the controller answered: always named.
        WordingCase{"GivenUpOne", StopNews::GivenUp, 1, false, {text::kStopIgnored, true}},
        WordingCase{"GivenUpTwoNamed", StopNews::GivenUp, 2, true, {text::kStopsIgnored, true}}),
    [](const testing::TestParamInfo<WordingCase>& info) { return std::string(info.param.name); });

// ---- The texts as the user reads them ----

struct NewsTextCase {
  const char* name;
  int language;
  StopNews news;
  QStringList subjects;
  const char* address;
  bool namePlace;
  const char* text;
};

void PrintTo(const NewsTextCase& c, std::ostream* os) { *os << c.name; }

class StopNewsTexts : public testing::TestWithParam<NewsTextCase> {
 protected:
  void TearDown() override { platform::StringTable::instance().setLanguage(platform::LANG_GERMAN); }
};

TEST_P(StopNewsTexts, SayWhoAndWhat) {
  const NewsTextCase& c = GetParam();
  platform::StringTable::instance().setLanguage(c.language);
  EXPECT_EQ(text::StopNewsText(c.news, c.subjects, c.address, "/dev/ttyA", c.namePlace), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopNewsTexts,
    testing::Values(
        NewsTextCase{"OneAddressEnglish", platform::LANG_ENGLISH, StopNews::NotConfirmed, {"Axis 1", "Axis 2"}, "1",
                     false,
                     "The controller has not confirmed the stops: Axis 1, Axis 2 may still be moving!\n"
                     "The stops are sent again as soon as the controller answers. If anything still moves, the "
                     "machine's own emergency stop stops it."},
        NewsTextCase{"TwoAddressesNotConfirmedEnglish", platform::LANG_ENGLISH, StopNews::NotConfirmed,
                     {"Axis 1", "Axis 2"}, "1", true,
                     "The controller at address 1 on /dev/ttyA has not confirmed the stops: Axis 1, Axis 2 may "
                     "still be moving!\nThe stops are sent again as soon as the controller answers. If anything "
                     "still moves, the machine's own emergency stop stops it."},
        NewsTextCase{"TwoAddressesConfirmedEnglish", platform::LANG_ENGLISH, StopNews::Confirmed,
                     {"Axis 1", "Axis 2"}, "2", true,
                     "The controller at address 2 on /dev/ttyA has now confirmed the stops sent again: Axis 1, "
                     "Axis 2."},
        NewsTextCase{"NoAddressRefusedEnglish", platform::LANG_ENGLISH, StopNews::Refused, {"Axis 3"}, "", true,
                     "The controller on /dev/ttyA refused the stop: Axis 3 may still be moving!\nThe stop is not "
                     "sent again. If anything still moves, the machine's own emergency stop stops it."},
        NewsTextCase{"TwoAddressesNotConfirmedGerman", platform::LANG_GERMAN, StopNews::NotConfirmed,
                     {"Achse 1"}, "1", true,
                     "Die Steuerung an Adresse 1 an /dev/ttyA hat den Stopp nicht bestätigt: Achse 1 kann sich "
                     "noch bewegen!\nDer Stopp wird erneut gesendet, sobald die Steuerung antwortet. Bewegt sich "
                     "noch etwas, hält es der Not-Halt der Maschine an."},
        NewsTextCase{"TwoAddressesRefusedGerman", platform::LANG_GERMAN, StopNews::Refused, {"Achse 1", "Achse 2"},
                     "2", true,
                     "Die Steuerung an Adresse 2 an /dev/ttyA hat die Stopps abgelehnt: Achse 1, Achse 2 können "
                     "sich noch bewegen!\nDie Stopps werden nicht erneut gesendet. Bewegt sich noch etwas, hält es "
                     "der Not-Halt der Maschine an."},
        NewsTextCase{"TwoAddressesConfirmedGerman", platform::LANG_GERMAN, StopNews::Confirmed, {"Achse 1"}, "2",
                     true, "Die Steuerung an Adresse 2 an /dev/ttyA hat den erneut gesendeten Stopp jetzt bestätigt: "
                           "Achse 1."},
        // A run's stop named by its command keeps a "%" of its own.
        NewsTextCase{"ACommandWithAPercentSign", platform::LANG_ENGLISH, StopNews::GivenUp,
                     {"What the command \"R%2S\" stops"}, "1", false,
                     "The controller at address 1 on /dev/ttyA answers the other stops but not the stop of What the "
                     "command \"R%2S\" stops, also not when it was sent again (has it that axis?).\nIt is not sent "
                     "again, and commands to that controller go out again. If anything still moves, the machine's "
                     "own emergency stop stops it."}),
    [](const testing::TestParamInfo<NewsTextCase>& info) { return std::string(info.param.name); });

// An answer out of step names the command it was for; without one, the
// text names none; a block of data is cut.
TEST(AnswerOutOfStepWords, NameTheCommand) {
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  EXPECT_EQ(text::AnswerOutOfStepText("XVI"),
            "The controller's answer to \"XVI\" was out of step: two answers came for this command, and which one "
            "is its own cannot be told. The command counts as not answered; please try it again.");
  EXPECT_EQ(text::AnswerOutOfStepText({}), platform::LoadResString(text::kAnswerOutOfStep));
  const QString block = text::AnswerOutOfStepText(QString(300, 'A'));
  EXPECT_TRUE(block.contains(QString(40, 'A') + QChar(0x2026) + '"')) << block.toStdString();
  EXPECT_FALSE(block.contains(QString(41, 'A')));
  platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
  EXPECT_TRUE(text::AnswerOutOfStepText("XVI").startsWith(QString::fromUtf8("Die Antwort der Steuerung auf „XVI“")));
}

// ---- At the worker ----

// A failed job's reply names the command that got no answer: the one after
// the last answer. The link's rules run at a quarter of their length.
class FailedJob : public SerialFixture {
 protected:
  FailedJob() : SerialFixture(4) {}
};

TEST_F(FailedJob, NamesItsCommandOutOfStep) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  fake.faultOnCommand("XVI", FakeFault{FakeFault::Prefix, 0, "\x02\x06stale\x03"});
  const JobResult result = runJob("FW_INFO", {"IVR", "XVI", "YVI"});
  EXPECT_EQ(result.status, JOB_STATUS_LINK_ERROR);
  EXPECT_EQ(result.reply.m_answerCut, AnswerCut::OutOfStep);
  EXPECT_EQ(result.reply.m_failedCommand, "XVI");
  EXPECT_EQ(result.reply.size(), 2);
  EXPECT_TRUE(runJob("FW_INFO", {"IVR"}).reply.m_failedCommand.isEmpty());
}

// Two controllers on one line.

void answerStops(FakeController& fake) {
  fake.addCommand("[0-9]S", [](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<FakeAnswer> {
    return FakeAnswer{kFakeAck, {}};
  });
}

// The fake at address 1 owns the pseudo-terminal; the one at address 2
// shares its line. The link's rules run at a quarter of their length, and
// the time-out and the bounds below are divided alike.
class TwoControllersOnOneLine : public SerialFixture {
 protected:
  TwoControllersOnOneLine() : SerialFixture(4) {}

  void SetUp() override {
    SerialFixture::SetUp();
    if (HasFatalFailure()) return;
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    fake.setAddress("1");
    second.setAddress("2");
    fake.shareLine(second);
    answerStops(fake);
    answerStops(second);
    openPort(CONTROLLER_QTV, FakeFamily::Qtv);
    thread.SetTimeoutMs(static_cast<unsigned>(ms(300)));
  }
  void TearDown() override {
    SerialFixture::TearDown();
    // The line's owner stops reading before the controller sharing it goes.
    fake.stop();
    platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
  }
  // No box says one line twice.
  void expectNoLineRepeated() {
    for (const AskedMessage& message : dialogs.messages()) {
      QStringList lines = message.text.split('\n');
      const qsizetype all = lines.size();
      lines.removeDuplicates();
      EXPECT_EQ(lines.size(), all) << message.text.toStdString();
    }
  }

  FakeController second;
  ScriptedDialogs dialogs;
};

// Both silent when the stops of axes 1 and 2 go to each: each warning names
// its controller. Both answer again: each confirmation names its own.
TEST_F(TwoControllersOnOneLine, EachStopTextNamesItsController) {
  fake.setStandingFault({FakeFault::NoAnswer});
  second.setStandingFault({FakeFault::NoAnswer});
  thread.SetAddress("1");
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
  thread.SetAddress("2");
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 2; }, span(15000)));
  const QString port = ptyPath;
  const QString notConfirmed1 = "The controller at address 1 on " + port + " has not confirmed the stops: Axis 1, Axis 2";
  const QString notConfirmed2 = "The controller at address 2 on " + port + " has not confirmed the stops: Axis 1, Axis 2";
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying(notConfirmed1) == 1 && dialogs.boxesSaying(notConfirmed2) == 1; }))
      << dialogs.lastMessage().toStdString();
  EXPECT_EQ(dialogs.boxesSaying("The controller has"), 0);

  fake.setStandingFault({});
  second.setStandingFault({});
  const QString confirmed1 = "The controller at address 1 on " + port + " has now confirmed the stops sent again: Axis 1, Axis 2.";
  const QString confirmed2 = "The controller at address 2 on " + port + " has now confirmed the stops sent again: Axis 1, Axis 2.";
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying(confirmed1) == 1 && dialogs.boxesSaying(confirmed2) == 1; }, span(20000)))
      << dialogs.lastMessage().toStdString();
  settledState();
  EXPECT_FALSE(thread.HasUnconfirmedStops());
  EXPECT_EQ(dialogs.boxesSaying("The controller has"), 0);
  expectNoLineRepeated();
}

// The user opens another port while stops at both addresses wait: the
// text that they wait for their port says which went to which address.
TEST_F(TwoControllersOnOneLine, AnotherPortNamesTheStopsOfEachAddress) {
  fake.setStandingFault({FakeFault::NoAnswer});
  second.setStandingFault({FakeFault::NoAnswer});
  thread.SetAddress("1");
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S", "2S"}));
  thread.SetAddress("2");
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"3S"}));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 2; }, span(15000)));
  settledState();

  FakeController other;
  const QString otherPath = other.startPty();
  ASSERT_FALSE(otherPath.isEmpty());
  thread.PostOpenPort(target(), ptyPath, "115200, n, 8, 1");  // closes this line
  thread.PostOpenPort(target(), otherPath, "115200, n, 8, 1");
  const QString waiting =
      "The stops of Axis 1, Axis 2 (address 1), Axis 3 (address 2) on " + ptyPath + " were never confirmed";
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying(waiting) == 1; })) << dialogs.lastMessage().toStdString();
  thread.PostOpenPort(target(), otherPath, "115200, n, 8, 1");  // closes the other port
  settledState();
}

// One controller alone is "the controller", as before: nothing to tell
// apart.
TEST_F(TwoControllersOnOneLine, OneControllerAloneIsNotNamed) {
  fake.setStandingFault({FakeFault::NoAnswer});
  thread.SetAddress("1");
  thread.PostStopJob(target(), MakeJobRequest("STOP", {"1S"}));
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying("The controller has not confirmed the stop: Axis 1") == 1; }, span(15000)))
      << dialogs.lastMessage().toStdString();
  fake.setStandingFault({});
  ASSERT_TRUE(waitFor([&] { return dialogs.boxesSaying("The controller has now confirmed the stop sent again: Axis 1.") == 1; }, span(15000)))
      << dialogs.lastMessage().toStdString();
  EXPECT_EQ(dialogs.boxesSaying("at address"), 0);
  EXPECT_TRUE(second.commands().isEmpty());
}

}  // namespace
}  // namespace linktest
