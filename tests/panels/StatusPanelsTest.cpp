// The extended status, direct mode, both I/O monitors, the power-stage sheet
// and the password dialog against the fake controller with the real worker,
// on a pseudo-terminal and on TCP.

#include "PanelFixture.h"

#include "panels/DirektBetrieb.h"
#include "panels/EndstufenSettings.h"
#include "panels/FahrBetrieb.h"
#include "panels/IoMonitors.h"
#include "panels/Passwort.h"
#include "panels/PanelTextsStatus.h"
#include "panels/PanelWidgets.h"
#include "panels/StatusErweitert.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

using namespace panelstest;
using panels::CLamp;

namespace {

// The parameter of StatusPanelsTest and of SheetTest and PasswordTest, which derive from it: their
// tests run once for each value. Only startOn() reads it, to choose the link settings and the
// state flag that tells the link is up; the test bodies are the same for both.
enum class Transport { Pty, Tcp };

// Looks a control up by its resource number, which the panels carry as the object name: 1224 is
// found as "1224". Both the number and the widget type must match, since findChild gives null
// otherwise and the tests use the result at once.
template <class Widget>
Widget* control(QWidget* panel, int id) {
  return panel->findChild<Widget*>(QString::number(id));
}

bool lampOn(QWidget* panel, int id) { return control<CLamp>(panel, id)->IsOn(); }

// Expected messages are taken from the string resources instead of being spelled out, so a test
// checks which message appeared and not its wording.
QString text(unsigned id) { return platform::LoadResString(id); }

// Tests first put the fake device into its starting state, then call startOn(), then open a panel.
// In that order the panel's very first reads already meet the prepared values, and the recorded
// commands begin with the panel's own.
class StatusPanelsTest : public PanelTest, public testing::WithParamInterface<Transport> {
 protected:
  // Prepares the fake and the settings, starts the program and waits for its link. The settings
  // are written before startProgram(), because the program opens the link from them by itself;
  // nothing here asks it to connect.
  void startOn(int controllerType, FakeFamily family) {
    namespace settings = platform::settings;
    panels::RegisterPanelClasses();
    testsupport::installPanelCommands(fake);
    testsupport::installTransferCommands(fake);
    testsupport::installStatusPanelCommands(fake);
    fake.setFamily(family);
    if (GetParam() == Transport::Pty) {
      const QString port = fake.startPty();
      ASSERT_FALSE(port.isEmpty());
      platform::writeString(settings::ActiveCom, port);
      platform::writeInt(settings::IsEthernet, 0);
    } else {
      const quint16 port = fake.startTcp();
      ASSERT_NE(port, 0);
      // The setting is a number, not a flag: 2 goes with the address and port of the TCP link, 0
      // with the serial port name above.
      platform::writeInt(settings::IsEthernet, 2);
      platform::writeString(settings::IpAddressStrg, QStringLiteral("127.0.0.1"));
      platform::writeString(settings::PortStrg, QString::number(port));
    }
    platform::writeInt(settings::StrgType, controllerType);
    platform::writeString(settings::StrgAddr, "");
    frame = shelltest::startProgram(app, hooks);
    ASSERT_NE(frame, nullptr);
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
          // Each transport reports readiness in its own field: the pseudo-terminal counts as up
          // when the port is open, TCP only when the connection stands.
          const comlink::LinkState state = worker()->State();
          return GetParam() == Transport::Pty ? state.m_bOpen : state.m_bConnected;
        },
        20s));
    worker()->SetPollInterval(30);
    // Traffic and messages from starting up are let through and then dropped, so a test can
    // compare fake.commands() from index 0 with what its panel sends and can count message boxes
    // from zero.
    settle();
    fake.clearRecords();
    dialogs.clear();
  }
  // Counts whole commands that are equal, not prefixes: "ST" does not count a longer command that
  // begins with it.
  int count(const QByteArray& command) const { return int(fake.commands().count(command)); }
  // Waits until the command has gone out `more` times beyond now.
  bool polledAgain(const QByteArray& command, int more = 2) {
    // With 5 sent so far and the default of two, it waits for the 7th: the first repeat fetches
    // the device state the test has just changed, the second shows that polling went on past it.
    const int target = count(command) + more;
    return testsupport::waitFor([&] { return count(command) >= target; }, 20s);
  }
  void failNextFrames() {
    // A standing fault stays in force for each later request, unlike queueFault(), so retries and
    // further polls go unanswered too. The shortened timeout of 300 ms lets the failure show soon
    // instead of after the link's usual wait.
    fake.setStandingFault(testsupport::FakeFault{testsupport::FakeFault::NoAnswer});
    worker()->SetTimeoutMs(300);
  }
  int timeoutMessages() const {
    // Only the timeout text counts, so a test can demand exactly one timeout message whatever
    // other boxes were shown.
    return int(std::count_if(dialogs.messages().begin(), dialogs.messages().end(),
                             [](const testsupport::AskedMessage& m) { return m.text == text(10004); }));
  }
};

// ---------------------------------------------------------------------------
// Extended status

TEST_P(StatusPanelsTest, ExtendedStatusLightsBitsLatchesTheErrorAndShowsTemperatures) {
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.axes = 2;
    // Four hex digits per axis, the first axis in front: 0100 is bit 8 of axis 1, 000A is bits 1
    // and 3 of axis 2. The lamps expected below are therefore 2050 + 8, 2060 + 1 and 2060 + 3.
    d.extendedStatus = "0100000A";
    // Bit n of the general status lights lamp 2130 + n: 16 is bit 4 and lights 2134, and the 1 set
    // later is bit 0 and lights 2130.
    d.generalStatus = 16;
    d.autorunProgram = "MAIN";
    d.parameters["XP48"] = "1";
    d.parameters["XP49"] = "85";
    d.parameters["YP49"] = "69";
  });
  startOn(shell::CONTROLLER_QTV, FakeFamily::Qtv);
  app->OnStatusMonitor();
  auto* view = panel<panels::CStatusErweitert>();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(received("YP49R", 20s));
  settle();
  // Only the first seven commands are compared, because the poll goes on and the number of
  // commands after them depends on timing.
  EXPECT_EQ(fake.commands().mid(0, 7),
            (QList<QByteArray>{"IAR", "IBR", "XP48R", "SE", "ST", "XP49R", "YP49R"}));
  EXPECT_TRUE(view->m_bTemperature);
  EXPECT_EQ(control<QLineEdit>(view, 1224)->text(), "MAIN");
  for (int j = 0; j < 10; ++j) {
    EXPECT_EQ(lampOn(view, 2050 + j), j == 8) << j;
    EXPECT_EQ(lampOn(view, 2060 + j), j == 1 || j == 3) << j;
  }
  // Lamp numbers advance by ten per axis, so 2070 would begin the column of a third axis; with two
  // axes it stays hidden.
  EXPECT_FALSE(control<QWidget>(view, 2070)->isVisibleTo(view));
  EXPECT_TRUE(control<QWidget>(view, 1226)->isVisibleTo(view));
  EXPECT_EQ(control<QLabel>(view, 1328)->text(), "85 °C");
  EXPECT_TRUE(lampOn(view, 2134));

  // The error bit disappears from the device here while bit 0 comes on, so lamp 2130 proves that
  // the new status was shown and lamp 2134 can only be lit because the panel holds it.
  fake.withDevice([](testsupport::FakeDevice& d) { d.generalStatus = 1; });
  ASSERT_TRUE(polledAgain("ST"));
  settle();
  EXPECT_TRUE(lampOn(view, 2134));  // latched
  EXPECT_TRUE(lampOn(view, 2130));
  control<QPushButton>(view, 1252)->click();
  // The lamp is checked after further polls and not right after the click: the status no longer
  // has bit 4, so a released latch must stay dark when new answers arrive.
  ASSERT_TRUE(polledAgain("ST"));
  settle();
  EXPECT_FALSE(lampOn(view, 2134));
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_P(StatusPanelsTest, ExtendedStatusSetsTheAutorunProgramAndClosesOnTimeout) {
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.axes = 9;  // more than the panel's eight columns
    // Nine axes at four hex digits each make 36, so the answer is complete for the device although
    // the panel shows only eight columns.
    d.extendedStatus = QByteArray(36, '0');
    d.programs = {{"MAIN", "x"}};
  });
  startOn(shell::CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
  app->OnStatusMonitor();
  auto* view = panel<panels::CStatusErweitert>();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(received("SE", 20s));
  settle();
  EXPECT_EQ(view->m_nAxes, 8);
  EXPECT_FALSE(view->m_bTemperature);
  EXPECT_FALSE(fake.commands().contains("XP48R"));
  // Polls have been running since the panel opened, so a single message also shows that the clamp
  // is not reported again with each poll.
  EXPECT_EQ(dialogs.messages().size(), 1);  // the clamp, once
  EXPECT_EQ(control<QLabel>(view, 1244)->text(), text(10564));

  QLineEdit* name = control<QLineEdit>(view, 1224);
  EXPECT_FALSE(name->isReadOnly());
  name->setText("NONE");
  // The answer is laid down before the click, because the click itself leads to the question and
  // the write goes out only after a yes.
  dialogs.answerMessage(platform::IDYES);
  control<QPushButton>(view, 1253)->click();
  ASSERT_TRUE(received("IBSNONE"));
  // Three messages by now: index 0 is the clamp from opening the panel, 1 the question answered
  // with yes, 2 the report that names NONE, a program the device does not hold.
  ASSERT_TRUE(testsupport::waitFor([&] { return dialogs.messages().size() == 3; }, 20s));
  EXPECT_EQ(dialogs.messages()[2].text, text(10552) + "NONE" + text(10553));
  ASSERT_TRUE(received("IBR"));
  name->setText("MAIN");
  dialogs.answerMessage(platform::IDYES);
  control<QPushButton>(view, 1253)->click();
  ASSERT_TRUE(received("IBSMAIN"));
  settle();
  fake.withDevice([](testsupport::FakeDevice& d) { EXPECT_EQ(d.autorunProgram, "MAIN"); });
  // A name that would go out as two commands is refused before the question.
  for (const char* refused : {"A B", "MAIN SA", "A\tB"}) {
    // Cleared in each pass, so the one message and the absence of an IBS command belong to the
    // name under test and not to the one before.
    dialogs.clear();
    fake.clearRecords();
    name->setText(QString::fromUtf8(refused));
    control<QPushButton>(view, 1253)->click();
    settle();
    ASSERT_EQ(dialogs.messages().size(), 1) << refused;
    EXPECT_EQ(dialogs.lastMessage(), text(panels::IDS_PROGRAM_NAME_CHARACTERS));
    for (const QByteArray& command : fake.commands()) EXPECT_FALSE(command.startsWith("IBS")) << refused;
  }
  fake.withDevice([](testsupport::FakeDevice& d) { EXPECT_EQ(d.autorunProgram, "MAIN"); });

  // The earlier messages are dropped, then the link goes silent. The running poll must notice it
  // by itself, close the panel and report the timeout once, not once for each unanswered command.
  dialogs.clear();
  failNextFrames();
  ASSERT_TRUE(testsupport::waitFor([&] { return panelCount() == 0; }, 20s));
  EXPECT_EQ(timeoutMessages(), 1);
}

// An autorun name longer than the box's limit is shown whole, and "Set!"
// writes it back whole, never cut to the limit.
TEST_P(StatusPanelsTest, ALongAutorunNameIsShownAndSetWhole) {
  // "LONG_" and 70 letters make 75 characters, so a name cut to 64 would differ from the whole
  // one; the last check looks for exactly that cut command.
  const QByteArray longName = QByteArray("LONG_") + QByteArray(70, 'N');
  fake.withDevice([&longName](testsupport::FakeDevice& d) {
    d.programs = {{longName, "x"}};
    d.autorunProgram = longName;
  });
  startOn(shell::CONTROLLER_QTV, FakeFamily::Qtv);
  app->OnStatusMonitor();
  auto* view = panel<panels::CStatusErweitert>();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(received("SE", 20s));
  settle();
  QLineEdit* name = control<QLineEdit>(view, 1224);
  EXPECT_EQ(name->text(), QString::fromLatin1(longName));
  dialogs.answerMessage(platform::IDYES);
  control<QPushButton>(view, 1253)->click();
  ASSERT_TRUE(received("IBS" + longName));
  EXPECT_FALSE(fake.commands().contains("IBS" + longName.left(64)));
}

// ---------------------------------------------------------------------------
// Direct mode

QString logText(panels::CDirektBetrieb* view) { return view->AnswerLog()->toPlainText(); }

// The colour of the first fragment of the log that holds the text.
QColor colourOf(panels::CDirektBetrieb* view, const QString& what) {
  // Goes through the paragraphs and, in each, through the runs of text with one format. The text
  // sought must lie within one run, which is why "<ACK>" and "1P3R" are asked for separately. When
  // nothing matches, the result is an invalid colour that equals none of the expected ones.
  for (QTextBlock block = view->AnswerLog()->document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      if (it.fragment().text().contains(what)) return it.fragment().charFormat().foreground().color();
    }
  }
  return {};
}

// The line typed and Return pressed, as the keyboard delivers it.
void enterLine(panels::CDirektBetrieb* view, const QString& line) {
  // Replaces the whole text of the line, so nothing left over from the previous command goes out
  // with the new one.
  view->CommandLine()->setEditText(line);
  pressKeyInActiveWindow(view->window(), Qt::Key_Return);
}

TEST_P(StatusPanelsTest, DirectModeSendsTheLineAndLogsTheAnswersInColour) {
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.parameters["1P3"] = "500";
    d.parameters["2P3"] = "255";
  });
  startOn(shell::CONTROLLER_QTV, FakeFamily::Qtv);
  app->OnDirectMode();
  auto* view = panel<panels::CDirektBetrieb>();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->GetParentFrame()->isResizable());
  // The app's flag must be off again once the panel is open; left on, it would still be set when
  // the next panel opens.
  EXPECT_FALSE(app->m_bResizablePanelFrame);
  // Both captions show whole in the frame as it opens.
  view->GetParentFrame()->show();
  for (QLabel* caption : view->findChildren<QLabel*>()) {
    // The layout gives the captions their final width only after the frame is shown, hence a wait
    // instead of a single comparison.
    EXPECT_TRUE(testsupport::waitFor([&] { return caption->width() >= caption->sizeHint().width(); }))
        << caption->text().toStdString() << ": " << caption->width() << " < " << caption->sizeHint().width();
  }

  // Something selected in the log does not take the answer's place.
  view->AnswerLog()->setPlainText("before\n");
  view->AnswerLog()->selectAll();
  enterLine(view, "1p3r zz");
  EXPECT_TRUE(view->AwaitingReply());
  // The line is locked from the moment of sending until the reply is complete, so a second line
  // cannot go out while the first is unanswered.
  EXPECT_FALSE(view->CommandLine()->isEnabled());
  ASSERT_TRUE(received("1P3R ZZ"));
  ASSERT_TRUE(testsupport::waitFor([&] { return !view->AwaitingReply(); }, 20s));
  // Both commands travel in one frame, yet the log has an entry for each: 1P3R is acknowledged
  // with its value, ZZ is refused. A refusal of one does not hide the answer of the other.
  EXPECT_EQ(fake.frames().size(), 1);
  EXPECT_EQ(logText(view), "before\n<ACK> 1P3R\n500\n<NAK> ZZ\n");
  EXPECT_EQ(colourOf(view, "<ACK>"), QColor(0, 255, 0));
  EXPECT_EQ(colourOf(view, "<NAK>"), QColor(255, 0, 0));
  EXPECT_EQ(colourOf(view, "1P3R"), QColor(0, 192, 255));
  EXPECT_EQ(colourOf(view, "500"), QColor(Qt::black));
  // What goes out is in capitals, while the history keeps the user's own spelling.
  EXPECT_EQ(view->CommandLine()->History(), QStringList{"1p3r zz"});  // as typed

  // From here on values are logged in hexadecimal: the 255 of 2P3 appears as 0000 00FF, eight
  // digits in two groups.
  control<QPushButton>(view, 1944)->click();
  enterLine(view, "2P3R");
  ASSERT_TRUE(testsupport::waitFor([&] { return logText(view).endsWith("0000 00FF\n"); }, 20s));
  enterLine(view, "1p3r zz");
  ASSERT_TRUE(testsupport::waitFor([&] { return !view->AwaitingReply() && count("1P3R ZZ") == 2; }, 20s));
  // The first line was sent a second time but is listed once and keeps its place; a repeated line
  // adds no entry.
  EXPECT_EQ(view->CommandLine()->History(), (QStringList{"1p3r zz", "2P3R"}));

  // A control character never reaches the frame.
  const qsizetype frames = fake.frames().size();
  enterLine(view, QStringLiteral("1P3R\t2"));
  EXPECT_EQ(dialogs.lastMessage(), text(panels::IDS_CONTROL_CHARACTERS));
  // Time for a frame to arrive, if one had been sent; comparing at once could pass merely because
  // the frame was still on its way.
  settle();
  EXPECT_EQ(fake.frames().size(), frames);

  // No answer: the message, and the panel stays.
  dialogs.clear();
  failNextFrames();
  enterLine(view, "IVR");
  ASSERT_TRUE(testsupport::waitFor([&] { return timeoutMessages() == 1; }, 20s));
  // Unlike the polling monitors, which close on a timeout, direct mode stays open and unlocks its
  // line, so the user can try again.
  EXPECT_EQ(panelCount(), 1);
  EXPECT_TRUE(view->CommandLine()->isEnabled());
}

// ---------------------------------------------------------------------------
// I/O monitors

TEST_P(StatusPanelsTest, QtvMonitorSwitchesOutputsAndShowsInputsLimitsAndAnalog) {
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.axes = 3;  // two limit pairs shown
    // One character per input, the first input leftmost: the ones at places 1 and 8 light lamps
    // 2000 and 2007.
    d.inputGroups[1] = "10000001";
    // After "SU" comes one character per axis: - for X lights 2025, + for Y lights 2026, and their
    // opposite lamps 2024 and 2027 stay dark. The third character belongs to the third axis, which
    // has no lamps here.
    d.limitSwitches = "SU-+2";
    d.analogInputs[1] = "512";
    d.generalStatus = 16;
  });
  startOn(shell::CONTROLLER_QTV, FakeFamily::Qtv);
  app->OnIoMonitor();
  auto* view = panel<panels::CIoMonitor>();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(received("YP22R", 20s));
  settle();
  EXPECT_EQ(fake.commands().mid(0, 9),
            (QList<QByteArray>{"IAR", "EG1R", "AG1R", "SUI", "ST", "AD1R", "XP22R", "AD2R", "YP22R"}));
  EXPECT_TRUE(lampOn(view, 2000));
  EXPECT_TRUE(lampOn(view, 2007));
  EXPECT_FALSE(lampOn(view, 2001));
  EXPECT_FALSE(lampOn(view, 2024));
  EXPECT_TRUE(lampOn(view, 2025));  // X-
  EXPECT_TRUE(lampOn(view, 2026));  // Y+
  EXPECT_FALSE(lampOn(view, 2027));
  EXPECT_TRUE(lampOn(view, 2020));
  EXPECT_EQ(control<QLineEdit>(view, 1064)->text(), "512");
  // Switches the analog box from the raw number to a scaled one: 512 becomes 2.500, which is 512 x
  // 5 / 1024. A divisor of 1023 would give 2.502.
  control<QRadioButton>(view, 1067)->click();
  ASSERT_TRUE(polledAgain("AD1R"));
  settle();
  EXPECT_EQ(control<QLineEdit>(view, 1064)->text(), "2.500");

  QTest::mouseClick(control<QWidget>(view, 2010), Qt::LeftButton);
  ASSERT_TRUE(received("A3S"));
  // The lamp works as a toggle: dark, a click sends A3S, lit, it sends A3R. The test waits until
  // the lamp shows the new state, because the second click has to find it lit.
  ASSERT_TRUE(testsupport::waitFor([&] { return lampOn(view, 2010); }, 20s));
  QTest::mouseClick(control<QWidget>(view, 2010), Qt::LeftButton);
  ASSERT_TRUE(received("A3R"));
  ASSERT_TRUE(testsupport::waitFor([&] { return !lampOn(view, 2010); }, 20s));
  // A poll in flight and a running poll timer exclude each other: the next poll is timed only when
  // the last is done, so slow answers cannot make polls pile up.
  EXPECT_FALSE(view->Poll().InFlight() && view->TimerSet(panels::ID_TIMER_IO_MONITOR));

  dialogs.clear();
  failNextFrames();
  ASSERT_TRUE(testsupport::waitFor([&] { return panelCount() == 0; }, 20s));
  EXPECT_EQ(timeoutMessages(), 1);
}

// The monitor's poll waits on a slow controller (answers in 1.5 s, the
// link waits 5 s) when the user clicks the operation panel's "! STOP !":
// the poll gives way to the stop, which is no failure. The monitor stays
// open without a box and polls on at its pace.
TEST_P(StatusPanelsTest, QtvMonitorPollsOnAfterAStopCutItsPoll) {
  fake.withDevice([](testsupport::FakeDevice& d) { d.axes = 2; });
  startOn(shell::CONTROLLER_QTV, FakeFamily::Qtv);
  pickMenu(shell::ID_OPERATION);
  ASSERT_TRUE(testsupport::waitFor([&] { return panel<panels::CFahrBetrieb>() && panel<panels::CFahrBetrieb>()->m_nAxes == 2; }, 20s));
  QPointer<QPushButton> stop = control<QPushButton>(panel<panels::CFahrBetrieb>(), 1061);
  app->OnIoMonitor();
  QPointer<panels::CIoMonitor> view = panel<panels::CIoMonitor>();
  ASSERT_FALSE(view.isNull());
  ASSERT_TRUE(received("EG1R", 20s));
  settle();
  // The scenario rests on this value: a delay of 1500 ms lies well below 5000 ms, so a timeout
  // message could not come from the slow answers themselves.
  ASSERT_EQ(worker()->State().m_nTimeoutMs, 5000u);
  const int panels = panelCount();
  fake.setAnswerDelay(1500);
  // The stop is clicked as soon as the monitor's poll is on the wire.
  const int polls = count("EG1R");
  ASSERT_TRUE(testsupport::waitFor([&] { return count("EG1R") > polls; }, 30s));
  QTest::mouseClick(stop, Qt::LeftButton);
  // The stop sends one command for each of the two axes, and each exactly once.
  ASSERT_TRUE(testsupport::waitFor([&] { return count("1S") == 1 && count("2S") == 1; }, 30s));
  // Counting starts at the stop, so polls finished earlier do not help. YP22R is the last command
  // of the monitor's poll, so its arrival means the poll got through to its end.
  const qsizetype stopAt = fake.commands().indexOf("1S");
  fake.setAnswerDelay(0);
  // It polls on after the stop: twice more, each poll whole.
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().mid(stopAt).count("YP22R") >= 2; }, 60s))
      << fake.commands().mid(stopAt).join(' ').toStdString();
  // The QPointer becomes null when the monitor is destroyed, so a closed panel shows up as a
  // failed check and not as access to a deleted object.
  EXPECT_FALSE(view.isNull());
  EXPECT_EQ(panelCount(), panels);
  EXPECT_EQ(timeoutMessages(), 0);
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();
}

TEST_P(StatusPanelsTest, ZrbMonitorPollsTheBanksPresentAndSwitchesTheBanksOutput) {
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.axes = 1;
    d.identification = "ZRB V2.10";
    // The third character stands for the third output, lamp 2172, as the lamps of a bank start at
    // 2170.
    d.outputGroups[1] = "00100000";
    d.limitSwitches = "SU+0";
  });
  startOn(shell::CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
  app->OnIoMonitor();
  auto* view = panel<panels::CIoMonZRB>();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(received("SUI", 20s));
  settle();
  // The second groups do not exist: their commands are empty and not sent.
  EXPECT_EQ(fake.commands().mid(0, 5), (QList<QByteArray>{"IAR", "IVR", "AG1R", "EG1R", "SUI"}));
  EXPECT_EQ(control<QLineEdit>(view, 1215)->text(), "ZRB V2.10");
  EXPECT_TRUE(lampOn(view, 2172));
  EXPECT_TRUE(lampOn(view, 2218));
  EXPECT_FALSE(lampOn(view, 2219));
  // With one axis only the limit pair 2218 and 2219 is shown, the pair from 2220 on is hidden, and
  // the second bank's button 1178 cannot be chosen.
  EXPECT_FALSE(control<QWidget>(view, 2220)->isVisibleTo(view));
  EXPECT_FALSE(control<QWidget>(view, 1178)->isEnabled());
}

TEST_P(StatusPanelsTest, ZrbMonitorLampThreeOfTheSecondBankIsOutputNineteen) {
  fake.withDevice([](testsupport::FakeDevice& d) { d.axes = 4; });
  startOn(shell::CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
  app->OnIoMonitor();
  auto* view = panel<panels::CIoMonZRB>();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(received("SUI", 20s));
  ASSERT_TRUE(control<QWidget>(view, 1178)->isEnabled());
  EXPECT_FALSE(control<QWidget>(view, 1179)->isEnabled());
  control<QRadioButton>(view, 1178)->click();
  // AG4R is a read of the second bank, so waiting for it makes sure that the monitor has changed
  // banks before the lamp is clicked.
  ASSERT_TRUE(received("AG4R"));
  QTest::mouseClick(control<QWidget>(view, 2172), Qt::LeftButton);
  // A bank has 16 outputs, so its third lamp is output 16 + 3 = 19 in the second bank. In groups
  // of eight that is the third output of group 3 (17 to 24), where the device then holds the 1.
  ASSERT_TRUE(received("A19S"));
  ASSERT_TRUE(testsupport::waitFor([&] { return lampOn(view, 2172); }, 20s));
  fake.withDevice([](testsupport::FakeDevice& d) { EXPECT_EQ(d.outputGroups.value(3), "00100000"); });
}

// ---------------------------------------------------------------------------
// Power-stage sheet

class SheetTest : public StatusPanelsTest {
 protected:
  void SetUp() override {
    StatusPanelsTest::SetUp();
    fake.withDevice([](testsupport::FakeDevice& d) {
      d.axes = 2;
      for (const char* axis : {"1", "2"}) {
        const QByteArray a(axis);
        // The two axes differ in P40, 5 against 7, so a value written to the wrong axis or taken
        // from the wrong page would be noticed.
        d.parameters[a + "P40"] = a == "1" ? "5" : "7";
        d.parameters[a + "P41"] = "10";
        d.parameters[a + "P42"] = "20";
        d.parameters[a + "P45"] = "4";
        d.parameters[a + "P43"] = "100";
      }
    });
    // Comes last, so the program starts on a device that already has its values and the recorded
    // commands are clear when a sheet opens.
    startOn(shell::CONTROLLER_QTV, FakeFamily::Qtv);
  }
  // A page counts as read once its values have been applied to it; the tests wait for this before
  // they change a control or compare values.
  static bool pageRead(const panels::CEndstufenSheet& sheet, int page) {
    return sheet.Flow().State(page) == panels::StageSheetFlow::Page::Applied;
  }
  int saves() {
    int n = 0;
    // The fake counts two kinds of storing separately; their sum shows whether anything was
    // stored, whichever way it went.
    fake.withDevice([&](testsupport::FakeDevice& d) { n = d.saves + d.parameterStores; });
    return n;
  }
};

TEST_P(SheetTest, ReadsEachPageWritesOnOkAndStores) {
  panels::CEndstufenSheet sheet(2, frame);
  sheet.show();
  ASSERT_TRUE(testsupport::waitFor([&] { return pageRead(sheet, 0); }, 20s));
  // The whole list is compared: opening the sheet reads the first page only, and nothing of axis 2
  // is asked while its page has not been selected.
  EXPECT_EQ(fake.commands(), (QList<QByteArray>{"1P48R", "1P40R", "1P41R", "1P42R", "1P45R", "1P43R"}));
  EXPECT_EQ(sheet.PageCount(), 2);
  panels::CEndstufenSettings* page = sheet.Page(0);
  EXPECT_EQ(page->Values(), (panels::StageValues{5, 10, 20, 4, 100}));
  EXPECT_EQ(control<QLineEdit>(page, 1146)->text(), "1/4" + text(10457));
  control<QSlider>(page, 1139)->setValue(12);
  fake.clearRecords();
  sheet.OnOk();
  // OnOk() only starts the writing; the sheet closes when the last answer is in, so the test waits
  // for both the result and the hidden window.
  ASSERT_TRUE(testsupport::waitFor([&] { return sheet.result() == QDialog::Accepted && !sheet.isVisible(); }, 20s));
  // Only the slider for P41 was moved, from 10 to 12, yet all five values of the page go out,
  // followed by one SA. The second page was never read, so nothing is written for axis 2.
  EXPECT_EQ(fake.commands(), (QList<QByteArray>{"1P40S5", "1P41S12", "1P42S20", "1P45S4", "1P43S100", "SA"}));
  EXPECT_EQ(saves(), 1);
}

TEST_P(SheetTest, ASmallQtvStageShowsFourHundredthsOfAnAmpere) {
  fake.withDevice([](testsupport::FakeDevice& d) { d.parameters["1P48"] = "1"; });
  panels::CEndstufenSheet sheet(1, frame);
  sheet.show();
  ASSERT_TRUE(testsupport::waitFor([&] { return pageRead(sheet, 0); }, 20s));
  panels::CEndstufenSettings* page = sheet.Page(0);
  EXPECT_TRUE(page->m_bSmallStage);
  EXPECT_EQ(control<QSlider>(page, 1139)->maximum(), 25);
  control<QSlider>(page, 1139)->setValue(25);
  // On the small stage one slider step is 0.04 A, so the top position of 25 gives 25 x 0.04 = 1.00
  // A.
  EXPECT_EQ(control<QSlider>(page, 1139)->toolTip(), "1.00 A");
  sheet.reject();
  settle();
  EXPECT_FALSE(fake.commands().contains("SA"));
}

TEST_P(SheetTest, EnterOnAPageIsOk) {
  panels::CEndstufenSheet sheet(1, frame);
  sheet.show();
  ASSERT_TRUE(testsupport::waitFor([&] { return pageRead(sheet, 0); }, 20s));
  // The focus is put on a control inside the page, so the key has to find its way from there to
  // the sheet's OK.
  control<QSlider>(sheet.Page(0), 1139)->setFocus();
  pressKeyInActiveWindow(&sheet, Qt::Key_Return);
  ASSERT_TRUE(testsupport::waitFor([&] { return !sheet.isVisible(); }, 20s));
  EXPECT_EQ(fake.commands().last(), "SA");
}

TEST_P(SheetTest, OkBeforeAPagesReadWaitsAndWritesWhatWasRead) {
  panels::CEndstufenSheet sheet(2, frame);
  sheet.show();
  ASSERT_TRUE(testsupport::waitFor([&] { return pageRead(sheet, 0); }, 20s));
  // Delays the next answer by 400 ms. That is the first read of the page selected below, so OnOk()
  // meets a page without values.
  fake.queueFault(testsupport::FakeFault{testsupport::FakeFault::Late, 400});
  sheet.SelectPage(1);
  sheet.OnOk();  // the second page's read is still on the wire
  ASSERT_TRUE(testsupport::waitFor([&] { return !sheet.isVisible(); }, 20s));
  const QList<QByteArray> commands = fake.commands();
  const qsizetype read = commands.indexOf("2P43R");
  const qsizetype write = commands.indexOf("2P40S7");
  ASSERT_GE(read, 0);
  // The first write of axis 2 must follow its last read and carry the 7 from the device. 2P40S0
  // would mean that the page was written with its empty starting values.
  ASSERT_GT(write, read);
  EXPECT_TRUE(commands.contains("1P40S5"));
  EXPECT_EQ(commands.last(), "SA");
  EXPECT_FALSE(commands.contains("2P40S0"));
}

TEST_P(SheetTest, AFailedWriteStoresNothingAndATimeoutCancels) {
  panels::CEndstufenSheet sheet(9, frame);  // clamped to eight pages
  EXPECT_EQ(sheet.PageCount(), 8);
  sheet.show();
  ASSERT_TRUE(testsupport::waitFor([&] { return pageRead(sheet, 0); }, 20s));
  // The refusal hits the first write of the page. The values are then not stored and the sheet
  // stays open, so the user can press OK again.
  fake.queueFault(testsupport::FakeFault{testsupport::FakeFault::Nak});
  sheet.OnOk();
  ASSERT_TRUE(testsupport::waitFor([&] { return !dialogs.messages().isEmpty(); }, 20s));
  EXPECT_EQ(dialogs.lastMessage(), text(panels::IDS_STAGE_WRITE_FAILED));
  settle();
  EXPECT_FALSE(fake.commands().contains("SA"));
  EXPECT_TRUE(sheet.isVisible());

  dialogs.clear();
  failNextFrames();
  // The same OK with no answer at all ends differently: the sheet closes as cancelled, with one
  // timeout message and still nothing stored.
  sheet.OnOk();
  ASSERT_TRUE(testsupport::waitFor([&] { return !sheet.isVisible(); }, 20s));
  EXPECT_EQ(sheet.result(), QDialog::Rejected);
  EXPECT_EQ(timeoutMessages(), 1);
  EXPECT_EQ(saves(), 0);
}

TEST_P(SheetTest, TheMainFramesCommandRunsTheSheet) {
  // The command opens the sheet as a modal dialog, which runs its own event loop. A timer fires in
  // that loop too, so it can find the active sheet and press OK from within.
  auto* driver = new QTimer;
  bool pressed = false;
  QObject::connect(driver, &QTimer::timeout, driver, [&pressed] {
    auto* sheet = qobject_cast<panels::CEndstufenSheet*>(QApplication::activeModalWidget());
    // The timer keeps firing every 10 ms while the writes are under way; the flag makes sure that
    // OK is pressed once.
    if (sheet && !pressed && pageRead(*sheet, 0)) {
      pressed = true;
      sheet->OnOk();
    }
  });
  driver->start(10);
  frame->OnCurrentSettings();
  ASSERT_TRUE(testsupport::waitFor([&] { return pressed && !QApplication::activeModalWidget(); }, 30s));
  delete driver;
  EXPECT_EQ(fake.commands().first(), "S");
  EXPECT_EQ(fake.commands().last(), "SA");
}

// Return and keypad Enter typed into the command line send it, in every
// family.
struct EnterKeyCase {
  const char* name;
  int controllerType;
  FakeFamily family;
  Qt::Key key;
  // Qt reports the main key as Key_Return and the one on the number pad as Key_Enter with
  // KeypadModifier, so a handler for one does not cover the other.
  Qt::KeyboardModifiers modifiers;
};
void PrintTo(const EnterKeyCase& c, std::ostream* os) { *os << c.name; }

// Stands apart from StatusPanelsTest because its parameter is a key and a controller family, not a
// transport.
class DirectModeKeyTest : public PanelTest, public testing::WithParamInterface<EnterKeyCase> {};

TEST_P(DirectModeKeyTest, TheKeySendsTheLineAndKeepsItInTheHistory) {
  start(GetParam().controllerType, GetParam().family);
  frame->show();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_DIRECT_MODE));
  auto* view = panel<panels::CDirektBetrieb>();
  ASSERT_NE(view, nullptr);
  QTest::keyClicks(view->CommandLine(), "sivr");
  pressKeyInActiveWindow(frame, GetParam().key, GetParam().modifiers);
  ASSERT_TRUE(received("SIVR"));
  ASSERT_TRUE(testsupport::waitFor([&] { return !view->AwaitingReply(); }, 20s));
  EXPECT_EQ(view->CommandLine()->History(), QStringList{"sivr"});
  EXPECT_EQ(view->CommandLine()->currentText(), "sivr");
  // The next line goes out the same way: the focus is back on the line,
  // its text selected, so the typed line replaces it.
  QTest::keyClicks(QApplication::focusWidget(), "IVR");
  pressKeyInActiveWindow(frame, GetParam().key, GetParam().modifiers);
  EXPECT_TRUE(received("IVR"));
}

INSTANTIATE_TEST_SUITE_P(
    Families, DirectModeKeyTest,
    testing::Values(EnterKeyCase{"QtvReturn", shell::CONTROLLER_QTV, FakeFamily::Qtv, Qt::Key_Return, Qt::NoModifier},
                    EnterKeyCase{"ZrbReturn", shell::CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd, Qt::Key_Return,
                                 Qt::NoModifier},
                    EnterKeyCase{"WxpReturn", shell::CONTROLLER_WXP, FakeFamily::Wxp, Qt::Key_Return, Qt::NoModifier},
                    EnterKeyCase{"QtvKeypadEnter", shell::CONTROLLER_QTV, FakeFamily::Qtv, Qt::Key_Enter,
                                 Qt::KeypadModifier},
                    EnterKeyCase{"WxpKeypadEnter", shell::CONTROLLER_WXP, FakeFamily::Wxp, Qt::Key_Enter,
                                 Qt::KeypadModifier}),
    [](const testing::TestParamInfo<EnterKeyCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Password

class PasswordTest : public StatusPanelsTest {
 protected:
  void SetUp() override {
    StatusPanelsTest::SetUp();
    fake.withDevice([](testsupport::FakeDevice& d) {
      d.password = "secret";
      // A set bit leaves its box unchecked: 5 is binary 101, so boxes 1351 and 1353 are empty and
      // 1352, whose bit is clear, is checked once the dialog is unlocked.
      d.freeMask = 5;
    });
    startOn(shell::CONTROLLER_QTV, FakeFamily::Qtv);
  }
};

TEST_P(PasswordTest, UnlocksShowsTheRightsAndSetsThem) {
  panels::CPasswort dialog(frame);
  dialog.show();
  ASSERT_TRUE(received("PWR", 20s));
  settle();
  EXPECT_FALSE(dialog.m_bUnlocked);
  // While the controller is locked the rights cannot be set: the button is disabled until the
  // password has been accepted.
  EXPECT_FALSE(control<QWidget>(&dialog, 1354)->isEnabled());
  EXPECT_EQ(control<CLamp>(&dialog, 2148)->CurrentIcon(), panels::IDI_LED_RED_ON);

  control<QLineEdit>(&dialog, 1347)->setText("wrong");
  control<QPushButton>(&dialog, 1356)->click();
  ASSERT_TRUE(testsupport::waitFor([&] { return !dialogs.messages().isEmpty(); }, 20s));
  EXPECT_EQ(dialogs.lastMessage(), text(10714));

  control<QLineEdit>(&dialog, 1347)->setText("secret");
  control<QPushButton>(&dialog, 1356)->click();
  ASSERT_TRUE(testsupport::waitFor([&] { return dialog.m_bUnlocked; }, 20s));
  EXPECT_TRUE(lampOn(&dialog, 2147));
  EXPECT_EQ(control<CLamp>(&dialog, 2149)->CurrentIcon(), panels::IDI_LED_GREEN_ON);
  EXPECT_TRUE(control<QCheckBox>(&dialog, 1352)->isChecked());
  EXPECT_FALSE(control<QCheckBox>(&dialog, 1351)->isChecked());
  EXPECT_TRUE(control<QWidget>(&dialog, 1355)->isEnabled());

  control<QCheckBox>(&dialog, 1351)->setChecked(true);
  control<QCheckBox>(&dialog, 1352)->setChecked(false);
  control<QCheckBox>(&dialog, 1353)->setChecked(true);
  control<QPushButton>(&dialog, 1354)->click();
  // The boxes are now the reverse of what was read: only 1352 is empty, so only its bit, value 2,
  // is set in the mask.
  ASSERT_TRUE(received("PWS2"));
  ASSERT_TRUE(testsupport::waitFor([&] { return control<QCheckBox>(&dialog, 1351)->isChecked(); }, 20s));
  fake.withDevice([](testsupport::FakeDevice& d) { EXPECT_EQ(d.freeMask, 2); });
}

TEST_P(PasswordTest, EnterInThePasswordFieldSendsIt) {
  panels::CPasswort dialog(frame);
  dialog.show();
  ASSERT_TRUE(received("PWR", 20s));
  settle();
  QLineEdit* password = control<QLineEdit>(&dialog, 1347);
  password->setFocus();
  QTest::keyClicks(password, "secret");
  pressKeyInActiveWindow(&dialog, Qt::Key_Return);
  ASSERT_TRUE(testsupport::waitFor([&] { return dialog.m_bUnlocked; }, 20s));
  // Return in a dialog could just as well close it; here it has to send the password and leave the
  // dialog open for the rights.
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_P(PasswordTest, RefusesPasswordsThatCannotGoOutAndChangesAndDeletes) {
  // A controller that is already unlocked opens the dialog unlocked, without a password being
  // typed.
  fake.withDevice([](testsupport::FakeDevice& d) { d.unlocked = true; });
  panels::CPasswort dialog(frame);
  dialog.show();
  ASSERT_TRUE(testsupport::waitFor([&] { return dialog.m_bUnlocked; }, 20s));
  fake.clearRecords();
  const struct {
    const char* password;
    unsigned message;
  } refused[] = {{"", panels::IDS_PASSWORD_EMPTY}, {"ab cd", panels::IDS_PASSWORD_CHARACTERS}};
  // The same rules hold on both ways out: field 1347 for unlocking, and 1348 with its repetition
  // 1349 for a new password.
  for (const auto& r : refused) {
    control<QLineEdit>(&dialog, 1347)->setText(r.password);
    control<QPushButton>(&dialog, 1356)->click();
    EXPECT_EQ(dialogs.lastMessage(), text(r.message));
    control<QLineEdit>(&dialog, 1348)->setText(r.password);
    control<QLineEdit>(&dialog, 1349)->setText(r.password);
    control<QPushButton>(&dialog, 1350)->click();
    EXPECT_EQ(dialogs.lastMessage(), text(r.message));
  }
  // Both entries are valid in themselves, so the message can only come from their being different.
  control<QLineEdit>(&dialog, 1348)->setText("one");
  control<QLineEdit>(&dialog, 1349)->setText("two");
  control<QPushButton>(&dialog, 1350)->click();
  EXPECT_EQ(dialogs.lastMessage(), text(10715));
  settle();
  // Covers everything since the records were cleared: none of the refused entries has put a
  // command on the wire.
  EXPECT_TRUE(fake.commands().isEmpty());
  EXPECT_EQ(control<QLineEdit>(&dialog, 1347)->maxLength(), 8);

  control<QLineEdit>(&dialog, 1349)->setText("one");
  control<QPushButton>(&dialog, 1350)->click();
  // The password follows PS directly and in the spelling typed, without the capitals that direct
  // mode applies to its line.
  ASSERT_TRUE(received("PSone"));
  ASSERT_TRUE(received("PWR"));
  control<QPushButton>(&dialog, 1355)->click();
  // Deleting is the same command with a blank in place of a password; the device then holds none.
  ASSERT_TRUE(received("PS "));
  settle();
  fake.withDevice([](testsupport::FakeDevice& d) { EXPECT_TRUE(d.password.isEmpty()); });
}

TEST_P(PasswordTest, WithoutThePasswordFunctionTheDialogCloses) {
  fake.withDevice([](testsupport::FakeDevice& d) { d.passwordFunction = false; });
  panels::CPasswort dialog(frame);
  dialog.show();
  ASSERT_TRUE(testsupport::waitFor([&] { return !dialog.isVisible(); }, 20s));
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // Compared literally and not through text(): this message is in German although startOn() has
  // set the interface to English.
  EXPECT_EQ(dialogs.lastMessage(), "Passwort Funktion nicht implementiert, Abbruch!");
}

TEST_P(PasswordTest, ATimeoutCancelsTheDialog) {
  // Set before the dialog is opened, so its very first read already goes unanswered.
  failNextFrames();
  panels::CPasswort dialog(frame);
  dialog.show();
  ASSERT_TRUE(testsupport::waitFor([&] { return !dialog.isVisible(); }, 20s));
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(timeoutMessages(), 1);
}

const auto kTransports = testing::Values(Transport::Pty, Transport::Tcp);
// The returned word becomes part of the test's name, where GoogleTest accepts letters, digits and
// underscores only.
std::string transportName(const testing::TestParamInfo<Transport>& info) {
  return info.param == Transport::Pty ? "Pty" : "Tcp";
}
// A derived fixture does not inherit its base's instantiation: each suite needs a line of its own,
// or its tests would not run for any transport.
INSTANTIATE_TEST_SUITE_P(Links, StatusPanelsTest, kTransports, transportName);
INSTANTIATE_TEST_SUITE_P(Links, SheetTest, kTransports, transportName);
INSTANTIATE_TEST_SUITE_P(Links, PasswordTest, kTransports, transportName);

}  // namespace
