// The axis-module panel against the fake controller with the real worker.

#include "PanelFixture.h"
#include "link/LinkTexts.h"

#include "panels/WxpFahr.h"

#include <algorithm>
#include <functional>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QKeyEvent>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace panelstest;
using panels::CWxpFahrMain;

namespace {

template <class Widget>
Widget* control(QWidget* page, int id) {
  return page->findChild<Widget*>(QString::number(id));
}

class WxpFahrPanelTest : public PanelTest {
 protected:
  // Module 1 with two axes: axis 1 power stage "A", axis 2 "I"; a motor
  // sensor on axis 2 only.
  void openModule(int axes = 2, QByteArray stageTypes = "00IA", int language = platform::LANG_ENGLISH) {
    fake.withDevice([axes, stageTypes](testsupport::FakeDevice& d) {
      d.modules = {"VUH-2"};
      d.moduleAxes = {axes};
      d.stageTypes[1] = stageTypes;
      d.motorTypes[1] = "00K0";
      d.parameters["1.1P3"] = "500";
      d.parameters["1.1P14"] = "2000";
      d.parameters["1.2P3"] = "40";
    });
    start(shell::CONTROLLER_WXP);
    platform::StringTable::instance().setLanguage(language);
    openModuleFromTree(QStringLiteral("[01] VUH-2"));
    view = panel<CWxpFahrMain>();
    ASSERT_NE(view, nullptr);
  }
  bool pagesBuilt() {
    return testsupport::waitFor([&] { return view && view->Tab() && view->JogPage(); }, 10s);
  }

  QPointer<CWxpFahrMain> view;
};

TEST_F(WxpFahrPanelTest, OpeningAsksTheModuleAndShowsThreePages) {
  openModule();
  ASSERT_TRUE(pagesBuilt());
  settle();
  const QList<QByteArray> commands = fake.commands();
  ASSERT_GE(commands.size(), 7);
  EXPECT_EQ(commands.mid(0, 7), (QList<QByteArray>{"IA1", "IAE1", "IAT1", "1.1P3R", "1.1P14R", "1.2P3R", "1.2P14R"}));
  EXPECT_EQ(view->Tab()->count(), 3);
  EXPECT_EQ(view->Tab()->tabText(2), "Status");
  EXPECT_EQ(view->m_nAxes, 2);
  EXPECT_EQ(view->m_strStageTypes, "00IA");
  EXPECT_EQ(view->GetParentFrame()->windowTitle().startsWith("[01] VUH-2"), true);
  EXPECT_EQ(control<QSlider>(view->JogPage(), 1451)->value(), 20);
  EXPECT_TRUE(control<QCheckBox>(view->JogPage(), 1478)->isChecked());
  EXPECT_FALSE(control<QCheckBox>(view->JogPage(), 1479)->isEnabled());
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(WxpFahrPanelTest, AModuleWithoutAxesClosesWithTheMessage) {
  openModule(0);
  ASSERT_TRUE(testsupport::waitFor([&] { return !dialogs.messages().isEmpty(); }, 10s));
  EXPECT_EQ(dialogs.lastMessage(), "No power stage found!");
  ASSERT_TRUE(testsupport::waitFor([&] { return view.isNull() && panelCount() == 0; }, 10s));
  EXPECT_EQ(dialogs.messages().size(), 1);
}

TEST_F(WxpFahrPanelTest, MoreAxesThanThePagesHoldAreClampedWithOneWarning) {
  openModule(6);
  ASSERT_TRUE(pagesBuilt());
  EXPECT_EQ(view->m_nAxes, 4);
  // Shown once the reply handler has returned.
  ASSERT_TRUE(testsupport::waitFor([&] { return !dialogs.messages().isEmpty(); }));
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.lastMessage(), "The module reports 6 axes; the panel shows the first 4.");
  view->Tab()->setCurrentIndex(2);
  ASSERT_TRUE(received("SE1.4"));
  settle();
  EXPECT_FALSE(fake.commands().contains("SE1.5"));
  EXPECT_FALSE(fake.commands().contains("1.5P3R"));
  EXPECT_EQ(dialogs.messages().size(), 1);
}

TEST_F(WxpFahrPanelTest, HoldingJogPlusStepsThenRunsFreeThenStops) {
  openModule();
  ASSERT_TRUE(pagesBuilt());
  settle();
  QWidget* plus = control<QPushButton>(view->JogPage(), 1447);
  QTest::mousePress(plus, Qt::LeftButton);
  ASSERT_TRUE(received("1.1+500"));
  ASSERT_TRUE(received("1.1L+"));
  QTest::mouseRelease(plus, Qt::LeftButton);
  ASSERT_TRUE(received("1.1S"));
  EXPECT_EQ(commandsAmong({"1.1+500", "1.1L+", "1.1S"}), (QList<QByteArray>{"1.1+500", "1.1L+", "1.1S"}));
  // The run check watches the axes until they stand.
  ASSERT_TRUE(testsupport::waitFor([&] { return !view->JogPage()->IsRunning(); }, 10s));
  EXPECT_TRUE(fake.commands().contains("1.2=H"));
  EXPECT_FALSE(view->JogPage()->TimerSet(panels::ID_TIMER_JOG_FREE_RUN));
}

// The page tells the worker whether it shows an axis moving: from the move
// it starts until its run check sees every axis stand, or until it sends a
// stop. A program send is refused meanwhile.
TEST_F(WxpFahrPanelTest, TheWorkerKnowsWhileThePageShowsAnAxisMoving) {
  using Page = panels::CWxpFahrFahr;
  struct Row {
    const char* what;
    int moveChecks;  // "N" answers of a moved axis (-1: it runs until stopped)
    std::function<void(Page&)> begin;
    QByteArray running;  // on the wire once the move is under way
    std::function<void(Page&)> end;  // the user ends it (none: it ends by itself)
    QByteArray stop;  // what the end puts on the wire
  };
  const auto jog = [](Page& p) { QTest::mousePress(control<QPushButton>(&p, 1447), Qt::LeftButton); };
  const auto release = [](Page& p) { QTest::mouseRelease(control<QPushButton>(&p, 1447), Qt::LeftButton); };
  const auto step = [](Page& p) { QTest::mouseClick(control<QPushButton>(&p, 1447), Qt::LeftButton); };
  const auto m0pPlus = [](Page& p) { control<QPushButton>(&p, 1452)->click(); };
  const auto stop = [](Page& p) { control<QPushButton>(&p, 1468)->click(); };
  const Row rows[] = {
      {"jog held into a free run, released", -1, jog, "1.1L+", release, "1.1S"},
      {"jog step, released at once", 20, step, "1.1=H", {}, {}},
      {"reference run stopped with STOP", -1, m0pPlus, "1.1=H", stop, "1.1S"},
      {"reference run that ends by itself", 20, m0pPlus, "1.1=H", {}, {}},
  };
  openModule();
  ASSERT_TRUE(pagesBuilt());
  settle();
  Page* page = view->JogPage();
  for (const Row& row : rows) {
    fake.withDevice([&row](testsupport::FakeDevice& d) { d.moveChecks = row.moveChecks; });
    fake.clearRecords();
    ASSERT_FALSE(worker()->ShowsMotion()) << row.what;
    // The move controls come back with the tick after the last move ended.
    ASSERT_TRUE(testsupport::waitFor([&] { return control<QPushButton>(page, 1447)->isEnabled(); }, 10s)) << row.what;
    row.begin(*page);
    ASSERT_TRUE(received(row.running)) << row.what;
    EXPECT_TRUE(worker()->ShowsMotion()) << row.what;
    if (row.end) {
      row.end(*page);
      // The stop tells at once; a check still on its way may see the axis
      // slowing down, and the next one sees it stand.
      EXPECT_FALSE(worker()->ShowsMotion()) << row.what;
      ASSERT_TRUE(received(row.stop)) << row.what;
    }
    ASSERT_TRUE(testsupport::waitFor([&] { return !page->IsRunning(); }, 10s)) << row.what;
    EXPECT_FALSE(worker()->ShowsMotion()) << row.what;
  }
}

// STOP is clicked while the first answer of a jog-page poll is on its way
// (it comes in 800 ms, before the stop's wait behind it ends): the poll
// ends there for the stop, which goes next, and is asked again after it,
// whichever page of the panel was built last. So the run check sees the
// axis stand and the move controls come back, with no box.
TEST_F(WxpFahrPanelTest, APollTheStopEndedIsAskedAgain) {
  const char* const polls[] = {"1.1=H" /* run check */, "1.1P20R" /* positions */};
  openModule();
  ASSERT_TRUE(pagesBuilt());
  settle();
  panels::CWxpFahrFahr* page = view->JogPage();
  fake.withDevice([](testsupport::FakeDevice& d) { d.moveChecks = -1; });
  for (const QByteArray poll : polls) {
    ASSERT_TRUE(testsupport::waitFor([&] { return control<QPushButton>(page, 1447)->isEnabled(); }, 5s)) << poll.data();
    fake.clearRecords();
    control<QPushButton>(page, 1452)->click();
    ASSERT_TRUE(received("1.1R+", 5s)) << poll.data();
    fake.faultOnCommand(poll, {testsupport::FakeFault::Late, 800, {}});
    ASSERT_TRUE(testsupport::waitFor([&] { return !fake.commandFaultPending(poll); }, 5s)) << poll.data();
    control<QPushButton>(page, 1468)->click();
    ASSERT_TRUE(received("1.1S", 5s)) << poll.data();
    const qsizetype stopAt = fake.commands().indexOf("1.1S");
    ASSERT_EQ(fake.commands().value(stopAt - 1), poll) << fake.commands().join(' ').toStdString();
    ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().mid(stopAt).contains(poll); }, 5s))
        << poll.data() << ": " << fake.commands().join(' ').toStdString();
    ASSERT_TRUE(testsupport::waitFor([&] { return !page->IsRunning(); }, 5s)) << poll.data();
    ASSERT_TRUE(testsupport::waitFor([&] { return control<QPushButton>(page, 1447)->isEnabled(); }, 5s)) << poll.data();
  }
  EXPECT_FALSE(view.isNull());
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();
}

TEST_F(WxpFahrPanelTest, AJogEndsWhenTheButtonLosesItsPress) {
  openModule();
  ASSERT_TRUE(pagesBuilt());
  settle();
  QWidget* minus = control<QPushButton>(view->JogPage(), 1448);
  QTest::mousePress(minus, Qt::LeftButton);
  ASSERT_TRUE(received("1.1L-"));
  // No button-up arrives: the page is switched away instead.
  view->Tab()->setCurrentIndex(2);
  ASSERT_TRUE(received("1.1S"));
  EXPECT_FALSE(view->JogPage()->Jog().IsPressed());
}

TEST_F(WxpFahrPanelTest, ChoosingAxisThreeRelabelsSlotOneAndJogsIt) {
  fake.withDevice([](testsupport::FakeDevice& d) { d.parameters["1.3P3"] = "70"; });
  openModule(4);
  ASSERT_TRUE(pagesBuilt());
  settle();
  panels::CWxpFahrFahr* page = view->JogPage();
  control<QCheckBox>(page, 1479)->click();
  ASSERT_TRUE(received("1.3P14R"));
  EXPECT_EQ(page->m_strAxis1, "1.3");
  EXPECT_FALSE(control<QCheckBox>(page, 1477)->isChecked());
  EXPECT_EQ(control<QPushButton>(page, 1460)->text(), "Start\r\n3 && 2");
  EXPECT_EQ(control<QPushButton>(page, 1447)->text(), "3 +");
  EXPECT_EQ(control<QPushButton>(page, 1466)->text(), "3 Cnt:");
  EXPECT_EQ(control<QPushButton>(page, 1456)->text(), "2 +");
  settle();
  QWidget* plus = control<QPushButton>(page, 1447);
  QTest::mousePress(plus, Qt::LeftButton);
  QTest::mouseRelease(plus, Qt::LeftButton);
  ASSERT_TRUE(received("1.3+70"));
}

TEST_F(WxpFahrPanelTest, CtrlTabWalksThePagesRoundAndActivationRepaintsThem) {
  openModule();
  ASSERT_TRUE(pagesBuilt());
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  for (int expected : {1, 2, 0}) {
    QWidget* page = view->Tab()->currentWidget();
    // A control of the page has the focus; the page claims Ctrl+Tab before
    // the MDI area's window switch can.
    QWidget* focus = nullptr;
    for (QWidget* child : page->findChildren<QWidget*>()) {
      if (!focus && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)) focus = child;
    }
    ASSERT_NE(focus, nullptr);
    focus->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return focus->hasFocus(); }));
    QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(view->m_nCurPage, expected);
    EXPECT_TRUE(view->Tab()->currentWidget()->isEnabled());
    EXPECT_FALSE(page->isEnabled());
  }
}

TEST_F(WxpFahrPanelTest, StartSendsACheckedRelativeTarget) {
  openModule();
  ASSERT_TRUE(pagesBuilt());
  settle();
  auto* target = control<QLineEdit>(view->JogPage(), 1449);
  target->setText("2000");
  control<QPushButton>(view->JogPage(), 1450)->click();
  ASSERT_TRUE(received("1.1+2000"));
  target->setText("1 S");  // would have been two commands
  control<QPushButton>(view->JogPage(), 1450)->click();
  settle();
  EXPECT_FALSE(fake.commands().contains("1.11 S"));
  EXPECT_EQ(dialogs.lastMessage(), "Please enter a number as the target.");
}

TEST_F(WxpFahrPanelTest, SavingCurrentsSendsTheAxisSettingsThenSA) {
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.parameters["1.1P40"] = "100";
    d.parameters["1.1P41"] = "200";
    d.parameters["1.1P42"] = "300";
    d.parameters["1.1P17"] = "1";
    d.parameters["1.1P45"] = "130";
    d.parameters["1.1P43"] = "5";
  });
  openModule();
  ASSERT_TRUE(pagesBuilt());
  view->Tab()->setCurrentIndex(1);
  ASSERT_TRUE(received("1.2P43R"));
  settle();
  EXPECT_EQ(control<QLineEdit>(view->CurrentPage(), 1497)->text(), "1/2.5 Step");
  EXPECT_EQ(control<QLineEdit>(view->CurrentPage(), 1499)->text(), "negativ");
  // Axis 1 "A": 350 at most, scale 0.00 to 3.50; axis 2 "I": 2.50.
  EXPECT_EQ(view->CurrentPage()->SlotMax(0), 350);
  EXPECT_EQ(control<QLabel>(view->CurrentPage(), 1533 + 5)->text(), "3.50");
  EXPECT_EQ(control<QLabel>(view->CurrentPage(), 1551 + 5)->text(), "2.50");
  EXPECT_EQ(control<QSlider>(view->CurrentPage(), 1490)->value(), 250);  // 100 of 350
  EXPECT_TRUE(control<QGroupBox>(view->CurrentPage(), 1516)->title().endsWith(" (BOQ 5A)"));
  fake.clearRecords();
  control<QPushButton>(view->CurrentPage(), 1512)->click();
  // One save at a time: both buttons wait for it.
  EXPECT_FALSE(control<QPushButton>(view->CurrentPage(), 1512)->isEnabled());
  EXPECT_FALSE(control<QPushButton>(view->CurrentPage(), 1513)->isEnabled());
  ASSERT_TRUE(received("SA"));  // once every write was acknowledged
  settle();
  EXPECT_TRUE(control<QPushButton>(view->CurrentPage(), 1512)->isEnabled());
  EXPECT_TRUE(control<QPushButton>(view->CurrentPage(), 1513)->isEnabled());
  EXPECT_EQ(fake.commands(), (QList<QByteArray>{"1.1P40S100", "1.1P17S1", "1.1P41S200", "1.1P45S130", "1.1P42S300",
                                                "1.1P43S5", "SA"}));
  int saves = 0;
  fake.withDevice([&](testsupport::FakeDevice& d) { saves = d.saves; });
  EXPECT_EQ(saves, 1);
}

// "Save axis" writes each value of the slot as read or as the user set it:
// a current above the model's slider, a boost mode or step code beyond its
// spin is shown as read and written back unchanged; a value that was no
// number is not written.
struct CurrentSaveCase {
  const char* name;
  int language;
  QMap<QByteArray, QByteArray> answers;  // axis 1's parameters
  QList<std::pair<int, Qt::Key>> presses;
  QMap<int, int> shown;                  // control -> value once read
  QList<QByteArray> written;
};
void PrintTo(const CurrentSaveCase& c, std::ostream* os) { *os << c.name; }

class WxpCurrentSaveTest : public WxpFahrPanelTest, public testing::WithParamInterface<CurrentSaveCase> {};

TEST_P(WxpCurrentSaveTest, SaveWritesEachValueAsReadOrAsSet) {
  const CurrentSaveCase& c = GetParam();
  fake.withDevice([&c](testsupport::FakeDevice& d) {
    for (auto it = c.answers.begin(); it != c.answers.end(); ++it) d.parameters["1.1" + it.key()] = it.value();
  });
  openModule(2, "00IA", c.language);
  ASSERT_TRUE(pagesBuilt());
  // The user picks the current page's tab.
  QTabBar* tabs = view->Tab()->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  ASSERT_TRUE(received("1.2P43R"));
  settle();
  QWidget* page = view->CurrentPage();
  ASSERT_EQ(view->Tab()->currentWidget(), page);
  EXPECT_EQ(control<QPushButton>(page, 1512)->text(), platform::LoadResString(10850));
  for (auto it = c.shown.begin(); it != c.shown.end(); ++it) {
    QWidget* widget = control<QWidget>(page, it.key());
    const int value = qobject_cast<QSlider*>(widget) ? qobject_cast<QSlider*>(widget)->value()
                                                     : qobject_cast<QSpinBox*>(widget)->value();
    EXPECT_EQ(value, it.value()) << it.key();
  }
  for (const auto& [id, key] : c.presses) {
    QWidget* widget = control<QWidget>(page, id);
    widget->setFocus();
    QTest::keyClick(widget, key);
  }
  fake.clearRecords();
  QTest::mouseClick(control<QPushButton>(page, 1512), Qt::LeftButton);
  ASSERT_TRUE(received("SA"));
  settle();
  EXPECT_EQ(fake.commands(), c.written);
}

// Axis 1 is model "A": sliders 0 to 350 (position = 350 - current), boost
// mode 0 to 2, step resolution 0 to 13, delay 0 to 2000.
const QMap<QByteArray, QByteArray> kBeyondTheModel = {{"P40", "400"}, {"P41", "-20"}, {"P42", "300"},
                                                      {"P17", "5"},   {"P45", "300"}, {"P43", "2500"}};

INSTANTIATE_TEST_SUITE_P(
    Saves, WxpCurrentSaveTest,
    testing::Values(
        CurrentSaveCase{"BeyondTheModelShownAndWrittenAsRead", platform::LANG_GERMAN, kBeyondTheModel, {},
                        {{1490, -50}, {1491, 370}, {1492, 50}, {1504, 5}, {1505, 44}, {1506, 2500}, {1507, 1}},
                        {"1.1P40S400", "1.1P17S5", "1.1P41S-20", "1.1P45S300", "1.1P42S300", "1.1P43S2500", "SA"}},
        // A step from beyond the model's range lands within it: the top
        // current (slider position 0) and the highest boost mode.
        CurrentSaveCase{"MovedValuesWrittenAsSet", platform::LANG_ENGLISH, kBeyondTheModel,
                        {{1490, Qt::Key_Up}, {1504, Qt::Key_Down}, {1507, Qt::Key_Down}},
                        {{1490, -50}},
                        {"1.1P40S350", "1.1P17S2", "1.1P41S-20", "1.1P45S428", "1.1P42S300", "1.1P43S2500", "SA"}},
        CurrentSaveCase{"NoNumberNotWritten", platform::LANG_GERMAN,
                        {{"P40", "100"}, {"P41", "2OO"}, {"P42", "300"}, {"P17", "1"}, {"P45", "130"}, {"P43", ""}},
                        {},
                        {{1491, 350}},
                        {"1.1P40S100", "1.1P17S1", "1.1P45S130", "1.1P42S300", "SA"}}),
    [](const testing::TestParamInfo<CurrentSaveCase>& info) { return std::string(info.param.name); });

// The jog page's speed read goes back as read when a key at the slider
// changes nothing; a key that moves it sends the speed the user set, within
// 0 to 40 kHz.
TEST_F(WxpFahrPanelTest, ASpeedStaysAsReadOrGoesOutAsSet) {
  const struct {
    const char* read;
    Qt::Key key;
    int shown;
    QByteArray sent;
  } cases[] = {
      {"45000", Qt::Key_Left, 400, "1.1P14S40000"},   // from above the range into it
      {"45000", Qt::Key_Right, 450, "1.1P14S45000"},  // at the widened end: as read
      {"50", Qt::Key_Left, 0, "1.1P14S50"},           // at the bottom already: as read
      {"1550", Qt::Key_Right, 16, "1.1P14S1600"},
  };
  openModule(4);
  ASSERT_TRUE(pagesBuilt());
  settle();
  panels::CWxpFahrFahr* page = view->JogPage();
  QSlider* slider = control<QSlider>(page, 1451);
  for (const auto& c : cases) {
    fake.withDevice([&c](testsupport::FakeDevice& d) { d.parameters["1.1P14"] = c.read; });
    // Choosing axis 3 and back reads axis 1's speed again.
    control<QCheckBox>(page, 1479)->click();
    control<QCheckBox>(page, 1477)->click();
    settle();
    fake.clearRecords();
    slider->setFocus();
    QTest::keyClick(slider, c.key);
    EXPECT_EQ(slider->value(), c.shown) << c.read;
    ASSERT_TRUE(received(c.sent)) << c.read << ": " << fake.commands().join(' ').toStdString();
    settle();
    QList<QByteArray> writes;
    for (const QByteArray& command : fake.commands()) {
      if (command.contains("P14S")) writes << command;
    }
    EXPECT_EQ(writes, QList<QByteArray>{c.sent}) << c.read;
  }
}

// The frequency sliders show their 0 to 40k scale as the operation panel's
// do.
TEST_F(WxpFahrPanelTest, TheSpeedSlidersShowTheirScale) {
  openModule();
  ASSERT_TRUE(pagesBuilt());
  settle();
  view->GetParentFrame()->resize(900, 650);
  panels::CWxpFahrFahr* page = view->JogPage();
  ExpectFrequencyScales(control<QWidget>(page, 1482), {control<QSlider>(page, 1451), control<QSlider>(page, 1461)});
}

bool AnyWriteOrStore(const QList<QByteArray>& commands) {
  return std::any_of(commands.begin(), commands.end(),
                     [](const QByteArray& c) { return c == "SA" || (c.contains("S") && c.contains("P4")); });
}

// Save on a slot whose values the controller has not given writes nothing:
// the read still on the way, or refused.
struct UnreadSaveCase {
  const char* name;
  testsupport::FakeFault readFault;  // standing while the page reads
};
void PrintTo(const UnreadSaveCase& c, std::ostream* os) { *os << c.name; }

class WxpCurrentUnreadSaveTest : public WxpFahrPanelTest, public testing::WithParamInterface<UnreadSaveCase> {};

TEST_P(WxpCurrentUnreadSaveTest, SaveWritesNothingAndStoresNothing) {
  openModule();
  ASSERT_TRUE(pagesBuilt());
  settle();
  fake.setStandingFault(GetParam().readFault);
  fake.clearRecords();
  view->Tab()->setCurrentIndex(1);
  QPushButton* save = control<QPushButton>(view->CurrentPage(), 1512);
  EXPECT_FALSE(save->isEnabled());
  QTest::mouseClick(save, Qt::LeftButton);
  view->CurrentPage()->Save(0);  // not even when asked directly
  ASSERT_TRUE(received("1.2P43R"));
  settle();
  fake.setStandingFault({});
  const bool refused = GetParam().readFault.kind == testsupport::FakeFault::Nak;
  if (refused) {
    QTest::mouseClick(save, Qt::LeftButton);
    view->CurrentPage()->Save(0);
  }
  settle();
  EXPECT_FALSE(AnyWriteOrStore(fake.commands())) << fake.commands().join(' ').toStdString();
  EXPECT_EQ(save->isEnabled(), !refused);
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Reads, WxpCurrentUnreadSaveTest,
    testing::Values(UnreadSaveCase{"ReadNotAnsweredYet", {testsupport::FakeFault::Late, 100, {}}},
                    UnreadSaveCase{"ReadRefused", {testsupport::FakeFault::Nak, 0, {}}}),
    [](const testing::TestParamInfo<UnreadSaveCase>& info) { return std::string(info.param.name); });

TEST_F(WxpFahrPanelTest, ARefusedCurrentWriteIsReportedAndNotStored) {
  openModule();
  ASSERT_TRUE(pagesBuilt());
  view->Tab()->setCurrentIndex(1);
  ASSERT_TRUE(received("1.2P43R"));
  settle();
  fake.clearRecords();
  fake.queueFault({testsupport::FakeFault::Nak, 0, {}});  // the first write is refused
  control<QPushButton>(view->CurrentPage(), 1512)->click();
  ASSERT_TRUE(testsupport::waitFor([&] { return !dialogs.messages().isEmpty(); }, 10s));
  settle();
  EXPECT_EQ(dialogs.lastMessage(), "The power-stage values could not be written; nothing was stored.");
  EXPECT_FALSE(fake.commands().contains("SA"));
  int saves = 0;
  fake.withDevice([&](testsupport::FakeDevice& d) { saves = d.saves; });
  EXPECT_EQ(saves, 0);
  EXPECT_FALSE(view.isNull());
}

TEST_F(WxpFahrPanelTest, StatusPagePollsWhileShownAndLightsTheWordsBits) {
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.statusWords["1.1"] = "2147483649";
    d.parameters["1.1P49"] = "455";
    d.parameters["1.2P54"] = "-50";
  });
  openModule(2, "00AI");  // axis 1: power stage "I" with its temperature
  ASSERT_TRUE(pagesBuilt());
  settle();
  EXPECT_FALSE(fake.commands().contains("SE1.1"));  // hidden: no poll
  view->Tab()->setCurrentIndex(2);
  panels::CWxpFahrStatus* status = view->StatusPage();
  ASSERT_TRUE(testsupport::waitFor([&] { return status->Lamp(1, 0)->IsOn(); }, 10s));
  for (int row = 0; row < panels::kStatusRows; ++row) {
    EXPECT_EQ(status->Lamp(1, row)->IsOn(), row == 0 || row == 16) << row;
    EXPECT_FALSE(status->Lamp(2, row)->IsOn()) << row;
  }
  EXPECT_TRUE(received("1.1P49R"));
  EXPECT_TRUE(received("1.2P54R"));
  EXPECT_FALSE(fake.commands().contains("1.1P54R"));
  EXPECT_FALSE(fake.commands().contains("1.2P49R"));
  ASSERT_TRUE(testsupport::waitFor([&] { return control<QLineEdit>(status, 1696)->text() == "-5.0 °C"; }));
  EXPECT_EQ(control<QLineEdit>(status, 1695)->text(), "N/A");
  EXPECT_EQ(control<QLineEdit>(status, 1707)->text(), "45.5 °C");

  // Back on the jog page the status poll stops and the position poll runs.
  view->Tab()->setCurrentIndex(0);
  EXPECT_FALSE(status->Poll().IsArmed());
  settle();
  fake.clearRecords();
  ASSERT_TRUE(received("1.1P20R"));
  settle();
  EXPECT_FALSE(fake.commands().contains("SE1.1"));
}

class WxpFahrLinkFailureTest : public WxpFahrPanelTest,
                               public testing::WithParamInterface<testsupport::FakeFault::Kind> {};

TEST_P(WxpFahrLinkFailureTest, DuringAPollClosesThePanelWithOneMessage) {
  openModule();
  ASSERT_TRUE(pagesBuilt());
  view->Tab()->setCurrentIndex(2);  // status and position polls both on
  settle();
  worker()->SetTimeoutMs(300);
  fake.setStandingFault({GetParam(), 0, {}});
  ASSERT_TRUE(testsupport::waitFor([&] { return view.isNull(); }, 20s));
  settle();
  // One message: the panel's time-out, or for a pulled device the link's
  // notice that the port was closed, and the panel closes quietly.
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.lastMessage(), GetParam() == testsupport::FakeFault::Close
                                       ? platform::LoadResString(comlink::text::kSerialPortLost)
                                       : QStringLiteral("Interface TIMEOUT!"));
  EXPECT_EQ(panelCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, WxpFahrLinkFailureTest,
                         testing::Values(testsupport::FakeFault::NoAnswer, testsupport::FakeFault::Garbage,
                                         testsupport::FakeFault::Close));

// A NAK is the controller's answer, not a link failure: the panel reads it
// like any other answer and goes on polling.
TEST_F(WxpFahrPanelTest, ANakDuringAPollIsReadLikeAnyAnswer) {
  fake.withDevice([](testsupport::FakeDevice& d) { d.statusWords["1.1"] = "1"; });
  openModule();
  ASSERT_TRUE(pagesBuilt());
  view->Tab()->setCurrentIndex(2);
  ASSERT_TRUE(testsupport::waitFor([&] { return view->StatusPage()->Lamp(1, 0)->IsOn(); }, 10s));
  fake.setStandingFault({testsupport::FakeFault::Nak, 0, {}});
  ASSERT_TRUE(testsupport::waitFor([&] { return !view->StatusPage()->Lamp(1, 0)->IsOn(); }, 10s));
  fake.clearRecords();
  ASSERT_TRUE(received("SE1.1"));
  EXPECT_FALSE(view.isNull());
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(WxpFahrPanelTest, AReplyToAClosedPanelIsDropped) {
  openModule();
  ASSERT_TRUE(pagesBuilt());
  settle();
  fake.queueFault({testsupport::FakeFault::Late, 300, {}});
  view->Link().Post(view.data(), QStringLiteral("WXP_FAHR_MAIN"), {QStringLiteral("IA1")});
  view->GetParentFrame()->close();
  ASSERT_TRUE(testsupport::waitFor([&] { return view.isNull(); }));
  settle();
  EXPECT_TRUE(dialogs.messages().isEmpty());
  EXPECT_EQ(panelCount(), 0);
}

}  // namespace
