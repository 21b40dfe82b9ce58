// The digital I/O and main-module panels against the fake controller with
// the real worker.

#include "PanelFixture.h"
#include "link/LinkTexts.h"

#include "panels/ModulePanels.h"
#include "panels/WxpAio.h"
#include "panels/WxpFahr.h"
#include "panels/WxpPwm.h"
#include "shell/DisplayView.h"
#include "support/Wheel.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using namespace panelstest;
using panels::CWxpIo;
using panels::CWXPMain;
using panels::CWxpAioMain;
using panels::CWxpPwmMain;

namespace {

// The main module's version as a WXP gives it: the search finds the
// controller by it.
const QByteArray kFoundVersion = "WXP V3";

// Base of the panel tests. openIo, openMain and openAio each start the application and open one
// panel, so a test calls one of them once and opens further panels through app. A test that wants
// device values at the first poll sets them with fake.withDevice beforehand. The views are owned
// by their frames and can go away when a panel closes, which is why tests hold them in a QPointer.
class ModulePanelTest : public PanelTest {
 protected:
  // The module commands are installed before the start, so the fake can answer them from the first
  // question on.
  void startWxp() {
    testsupport::installModuleCommands(fake);
    start(shell::CONTROLLER_WXP);
  }
  CWxpIo* openIo() {
    startWxp();
    app->OpenModulePanel(QStringLiteral("[01] KEGM-8"), QStringLiteral("WxpIo"), 0);
    return panel<CWxpIo>();
  }
  CWXPMain* openMain() {
    startWxp();
    app->OpenWxpMainPanel(QStringLiteral("WXP"));
    return panel<CWXPMain>();
  }
  // The first module's axis panel opened, and its jog page's STOP; null
  // (a failed expectation) when the page was not built in time.
  QPushButton* openAxisPanelStop() {
    // Unlike the other helpers this one does not start the application; the caller does that first
    // with startWxp.
    app->OpenModulePanel(QStringLiteral("[01] VUH-2"), QStringLiteral("WXPFahrMain"), 0);
    panels::CWxpFahrMain* axes = nullptr;
    // The jog page appears only after the controller has answered the panel's opening question, so
    // the view is looked up again on each pass until the page exists.
    EXPECT_TRUE(testsupport::waitFor([&] { return (axes = panel<panels::CWxpFahrMain>()) && axes->JogPage(); }, 10s));
    return axes && axes->JogPage() ? axes->JogPage()->findChild<QPushButton*>(QStringLiteral("1468")) : nullptr;
  }
  CWxpAioMain* openAio(const QString& title) {
    startWxp();
    app->OpenModulePanel(title, QStringLiteral("WxpAioMain"), 0);
    return panel<CWxpAioMain>();
  }
  // Counts only messages with exactly this text, so a test can tell a time-out from other link
  // errors.
  int timeoutMessages() const {
    const auto& messages = dialogs.messages();
    return int(std::count_if(messages.begin(), messages.end(),
                             [](const testsupport::AskedMessage& m) { return m.text == "Interface TIMEOUT!"; }));
  }
};

TEST_F(ModulePanelTest, DigitalIoShowsInputsAndSwitchesOutputs) {
  // 5 is binary 101: inputs 1 and 3 are on, input 2 is off.
  fake.withDevice([](testsupport::FakeDevice& d) { d.ioInputs[1] = 5; });
  QPointer<CWxpIo> view = openIo();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(testsupport::waitFor([&] { return view->Input(1)->IsOn(); }, 10s));
  EXPECT_FALSE(view->Input(2)->IsOn());
  EXPECT_TRUE(view->Input(3)->IsOn());
  EXPECT_FALSE(view->Output(2)->IsOn());
  // The same click sends A1.2S while the output is shown off and A1.2R once it is shown on. The
  // wait for the lamp between the two clicks is therefore needed: a second click before the poll
  // has brought the new state could repeat the set.
  view->ClickOutput(2);
  ASSERT_TRUE(received("A1.2S"));
  ASSERT_TRUE(testsupport::waitFor([&] { return view->Output(2)->IsOn(); }, 10s));
  view->ClickOutput(2);
  ASSERT_TRUE(received("A1.2R"));
  view->findChild<QPushButton*>(QStringLiteral("1801"))->click();
  ASSERT_TRUE(received("AG1S0 SIOC1"));
  settle();
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ModulePanelTest, DigitalIoFaultLampsNeedBitZero) {
  // Bit 16 without bit 0, so the lamp must stay dark.
  fake.withDevice([](testsupport::FakeDevice& d) { d.ioStatus[1] = 0x10000; });
  QPointer<CWxpIo> view = openIo();
  ASSERT_NE(view, nullptr);
  settle();
  // Seeing the status command go out, and then settling, makes sure that the panel has really read
  // the status. A dark lamp before that would prove nothing.
  ASSERT_TRUE(received("SIO1"));
  settle();
  EXPECT_FALSE(view->ShortcutLamp()->IsOn());
  // 0x20001 has bit 0 and bit 17 set, which lights the isolation lamp and leaves the other one
  // dark.
  fake.withDevice([](testsupport::FakeDevice& d) { d.ioStatus[1] = 0x20001; });
  ASSERT_TRUE(testsupport::waitFor([&] { return view->IsoFailLamp()->IsOn(); }, 10s));
  EXPECT_FALSE(view->ShortcutLamp()->IsOn());
}

// Records the posted jobs instead of sending them.
class RecordingPoster : public panels::JobPoster {
 public:
  bool PostJob(comlink::ReplyTarget, std::unique_ptr<comlink::JobRequest> request) override {
    jobs << *request;
    return true;
  }
  QList<QStringList> jobs;
};

// Only the poll's own reply re-arms the poll: a set's reply that arrives
// while the poll is on the wire arms no second poll.
TEST(ModulePanels, DigitalIoSetRepliesDoNotArmThePoll) {
  RecordingPoster poster;
  CWxpIo view(poster);
  view.OnInitialUpdate();
  EXPECT_TRUE(view.PollArmed());
  // The poll is armed by OnInitialUpdate and fires from the event loop, which waitFor keeps
  // running. Once its job is posted the poll is disarmed until that job's reply comes.
  ASSERT_TRUE(testsupport::waitFor([&] { return !poster.jobs.isEmpty(); }, 10s));
  EXPECT_EQ(poster.jobs.first(), (QStringList{"WXP_IO_READ", "EG1R", "AG1R", "SIO1"}));
  EXPECT_FALSE(view.PollArmed());
  // Status 6 is the acknowledge, and the first field names the job that is answered. The view goes
  // by that name to tell the poll's reply from the others.
  view.OnJobReply(6, {"WXP_IO_SET", ""});
  view.OnJobReply(6, {"WXP_IO_STATUS_RESET", "", ""});
  EXPECT_FALSE(view.PollArmed());
  view.OnJobReply(6, {"WXP_IO_READ", "5", "0", "0"});
  EXPECT_TRUE(view.PollArmed());
  EXPECT_TRUE(view.Input(1)->IsOn());
  EXPECT_TRUE(view.Input(3)->IsOn());
  // Still one job: the poll is armed again, but the event loop has not run since, so it cannot
  // have fired.
  EXPECT_EQ(poster.jobs.size(), 1);
}

TEST_F(ModulePanelTest, MainModuleShowsStatusLanguageAndSetsTheDisplay) {
  // 129 sets bits 0 and 7, the two lamps expected below. Display kind 1 is the second entry of the
  // list.
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.systemStatus = 129;
    d.displayKind = 1;
  });
  QPointer<CWXPMain> view = openMain();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(testsupport::waitFor([&] { return view->Lamp(0)->IsOn(); }, 10s));
  for (int bit = 0; bit < panels::kMainStatusLamps; ++bit) EXPECT_EQ(view->Lamp(bit)->IsOn(), bit == 0 || bit == 7);
  EXPECT_EQ(view->LanguageField()->text(), "WXP-BASIC");
  EXPECT_EQ(view->DisplayList()->currentIndex(), 1);
  EXPECT_EQ(view->DisplayList()->currentText(), "RK7");
  EXPECT_EQ(view->Lamp(0)->CurrentIcon(), panels::IDI_LED_GREEN_ON);
  // Setting the index from code does not emit activated, which Qt keeps for a choice by the user,
  // so the test emits it. The panel sends the list index as the kind.
  Q_EMIT view->DisplayList()->activated(2);
  ASSERT_TRUE(received("TT=2"));
  view->findChild<QPushButton*>(QStringLiteral("1783"))->click();
  ASSERT_TRUE(received("STC"));
  // The lamp goes out only when a later poll reads the cleared status, so this checks the
  // controller's state and not just the click.
  ASSERT_TRUE(testsupport::waitFor([&] { return !view->Lamp(0)->IsOn(); }, 10s));
}

// The wheel passing over the display list while something else has the focus
// changes nothing and sends nothing; once the user has tabbed to the list,
// the wheel picks the next kind and sends it.
TEST_F(ModulePanelTest, TheWheelOverTheUnfocusedDisplayListSendsNothing) {
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.displayKind = 1;
    d.moduleVersions[0] = kFoundVersion;
  });
  startWxp();
  openMainModuleFromTree();
  QPointer<CWXPMain> view = panel<CWXPMain>();
  ASSERT_NE(view, nullptr);
  QComboBox* list = view->DisplayList();
  // The list must show the kind read from the controller before the wheel turns, or a late answer
  // could hide a change made by the wheel.
  ASSERT_TRUE(testsupport::waitFor([&] { return list->currentIndex() == 1; }, 10s));
  // Keyboard focus needs an active window; without it the later hasFocus checks would fail for the
  // wrong reason.
  frame->show();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  ASSERT_FALSE(list->hasFocus());

  testsupport::turnWheelOver(list);
  EXPECT_EQ(list->currentIndex(), 1);
  EXPECT_FALSE(list->hasFocus());
  // A command sent after the wheel has gone out once the fake has its answer.
  view->findChild<QPushButton*>(QStringLiteral("1783"))->click();
  ASSERT_TRUE(received("STC"));
  settle();
  for (const QByteArray& command : fake.commands()) EXPECT_FALSE(command.startsWith("TT=")) << command.constData();

  // The number of tabs depends on the panel's layout, so it is searched for, with a limit that
  // keeps a list that cannot be reached from looping forever.
  for (int tabs = 0; tabs < 20 && !list->hasFocus(); ++tabs) pressKeyInActiveWindow(frame, Qt::Key_Tab);
  ASSERT_TRUE(list->hasFocus());
  testsupport::turnWheelOver(list);
  EXPECT_EQ(list->currentIndex(), 2);
  ASSERT_TRUE(received("TT=2"));
}

const char* const kStars = "****************************";

// The header as the panel writes it for system status 255 and the fake's default fieldbus, address
// and version. The date is the current one, because the panel, unlike the chain test, takes it
// from the clock.
QByteArray expectedHeader() {
  return QStringLiteral("Date: %1\r\n\r\n").arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))).toLatin1() +
         "Modul 0:\r\n*********** WXP-MAIN **********\r\nFeldbus:  CAN\r\nMac-Addr: 00:11:22:33:44:55\r\n"
         "V1.00\r\n\r\n**** Systemstatus (HEX) ****\r\nST: 0000 00FF\r\n" + QByteArray(kStars) + "\r\n\r\n";
}

TEST_F(ModulePanelTest, StatusReportWritesVersionTxt) {
  struct Case {
    QList<QByteArray> modules;
    QByteArray body;
  };
  const QByteArray stars(kStars);
  const Case cases[] = {
      {{}, {}},
      {{"KEGM-8", "KEGM-8", "VUHM-4"},
       "Modul 1:\r\n********** KEGM-8 **********\r\nV1.00\r\n" + stars + "\r\n\r\n" +
           "Modul 2:\r\n********** KEGM-8 **********\r\nV1.00\r\n" + stars + "\r\n\r\n" +
           "Modul 3:\r\n********** VUHM-4 **********\r\nV1.00\r\n\r\n***** Achsstatus (HEX) *****\r\n"
           "1.1: 0000 00FF\r\n1.2: 0000 0000\r\n1.3: 0000 0000\r\n1.4: 0001 0000\r\n" +
           stars + "\r\n\r\n"},
      // The single axis of an R4QM module: "1.1SE " with its blank.
      {{"R4QM-1"},
       "Modul 1:\r\n********** R4QM-1 **********\r\nV1.00\r\n\r\n***** Achsstatus (HEX) *****\r\n"
       "1.1: 0000 00FF\r\n" +
           stars + "\r\n\r\n"},
  };
  int round = 0;
  for (const Case& c : cases) {
    fake.withDevice([&](testsupport::FakeDevice& d) {
      d.systemStatus = 255;
      d.modules = c.modules;
      // Only axes 1.1 and 1.4 get a status word here; 1.2 and 1.3 are left alone and appear as
      // 0000 0000 in the report.
      d.statusWords["1.1"] = "255";
      d.statusWords["1.4"] = "65536";
    });
    // The panel is opened in the first round only. Later rounds reuse it with a changed module
    // list, which also shows that a finished report leaves nothing behind for the next one.
    if (round++ == 0) {
      ASSERT_NE(openMain(), nullptr);
    }
    QPointer<CWXPMain> view = panel<CWXPMain>();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Version.txt"));
    // The answer must be waiting before the click, since the file name is asked for while the
    // click is handled.
    dialogs.answerFile(path);
    view->ReportButton()->click();
    // The button is disabled as long as a report runs, which prevents a second one from starting.
    // Its return to enabled is also the test's sign that the file is complete.
    EXPECT_FALSE(view->ReportButton()->isEnabled());
    ASSERT_TRUE(testsupport::waitFor([&] { return view->ReportButton()->isEnabled(); }, 20s));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expectedHeader() + c.body);
    if (c.modules == QList<QByteArray>{"R4QM-1"}) {
      // The raw frames are searched here, because the blank behind a single axis command matters
      // and has to be seen right before the colon.
      const QList<QByteArray> frames = fake.frames();
      EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [](const QByteArray& f) { return f.contains("1.1SE :"); }));  // before the checksum
    }
  }
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ModulePanelTest, AnalogPagesByModuleType) {
  // The module type in the title decides the pages. JOZ-4 has inputs only, so there is no D/A page
  // and the memory page is called FIFO; a module with both kinds has four pages and calls it
  // Speicher.
  QPointer<CWxpAioMain> view = openAio(QStringLiteral("[01] JOZ-4"));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Tab()->count(), 3);
  EXPECT_EQ(view->Tab()->tabText(2), "FIFO");
  EXPECT_EQ(view->DaPage(), nullptr);
  // isVisibleTo asks whether the group would show if its page did. Plain isVisible would be false
  // anyway, as the page is not the current tab.
  EXPECT_FALSE(view->SettingsPage()->findChild<QGroupBox*>(QStringLiteral("1861"))->isVisibleTo(view->SettingsPage()));
  app->OpenModulePanel(QStringLiteral("[02] NUVM QEH"), QStringLiteral("WxpAioMain"), 1);
  QPointer<CWxpAioMain> both;
  // Two panels of the same class are open now, so the new one is found as the one that is not the
  // first view.
  for (platform::MdiChildFrame* child : frame->MdiChildren()) {
    auto* v = qobject_cast<CWxpAioMain*>(child->GetActiveView());
    if (v && v != view) both = v;
  }
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(both->Tab()->count(), 4);
  EXPECT_EQ(both->Tab()->tabText(3), "Speicher");
  // The last argument counts from zero while commands count from one: index 2 leads to DA3.1.
  app->OpenModulePanel(QStringLiteral("[03] QEH"), QStringLiteral("WxpAioMain"), 2);
  ASSERT_TRUE(received("DA3.1"));  // the D/A page, first, starts reading at opening
}

TEST_F(ModulePanelTest, AnalogInputShowsVoltsAndMilliamps) {
  // Types 1 and 2 are scaled differently: 8192 is 10 V on a type 1 channel, and 16384 is 20 mA on
  // a type 2 channel. Channel 4 is left unset and must read as 0.000 V.
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.analog["AD1.1T"] = "1";
    d.analog["AD1.1"] = "-8192";
    d.analog["AD1.2T"] = "1";
    d.analog["AD1.2"] = "8192";
    d.analog["AD1.3T"] = "2";
    d.analog["AD1.3"] = "16384";
    // 65537 has bits 0 and 16 set, so the first of the two fault lamps lights and the second does
    // not.
    d.analogStatus = 65537;
  });
  QPointer<CWxpAioMain> view = openAio(QStringLiteral("[01] NUVM"));
  ASSERT_NE(view, nullptr);
  panels::CWxpAioAD* ad = view->AdPage();
  ASSERT_TRUE(testsupport::waitFor([&] { return ad->Value(3)->text() == "20.000 mA"; }, 10s));
  EXPECT_EQ(ad->Value(1)->text(), "-10.000 V");
  EXPECT_EQ(ad->Value(2)->text(), "10.000 V");
  EXPECT_EQ(ad->Value(4)->text(), "0.000 V");
  EXPECT_TRUE(ad->findChild<panels::CLamp*>(QStringLiteral("1941"))->IsOn());
  EXPECT_FALSE(ad->findChild<panels::CLamp*>(QStringLiteral("1942"))->IsOn());
  // Switching away stops the A/D poll; the D/A page reads its outputs.
  view->Tab()->setCurrentIndex(1);
  ASSERT_TRUE(received("DA1.4T"));
  // Settling first lets an A/D job still under way finish before the records are cleared;
  // otherwise its AD1.1 could turn up afterwards. The next SAIO1 then shows that polling goes on
  // without the A/D values.
  settle();
  fake.clearRecords();
  ASSERT_TRUE(received("SAIO1"));
  settle();
  EXPECT_FALSE(fake.commands().contains("AD1.1"));
}

TEST_F(ModulePanelTest, AnalogOutputSendsTheReleasedSlider) {
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.analog["DA1.2T"] = "2";
    d.analog["DA1.2"] = "65535";
  });
  QPointer<CWxpAioMain> view = openAio(QStringLiteral("[01] QEH"));
  ASSERT_NE(view, nullptr);
  panels::CWxpAioDA* da = view->DaPage();
  ASSERT_TRUE(testsupport::waitFor([&] { return da->Slider(2)->value() == 65535; }, 10s));
  EXPECT_EQ(da->ScaleLabel(2, 4)->text(), "20.0mA");
  // Switching between volts and raw numbers changes only the texts. On this type 2 channel 65535
  // reads as 20.000 mA in one mode and as 65535 on the scale in the other.
  da->SetVoltsMode(true);
  EXPECT_EQ(da->Value(2)->text(), "20.000 mA");
  da->SetVoltsMode(false);
  EXPECT_EQ(da->ScaleLabel(2, 4)->text(), "65535");
  // setValue moves the slider as a drag would, but does not emit sliderReleased, so the test emits
  // it to end the drag. The raw slider position is what goes into the command.
  da->Slider(1)->setValue(32768);
  Q_EMIT da->Slider(1)->sliderReleased();
  ASSERT_TRUE(received("DA1.1=32768"));
}

// An output read outside its channel's range is shown as read and stays on
// the module while a key at the slider changes nothing; a key that moves it
// sends the value the user set, within the channel's range.
TEST_F(ModulePanelTest, AnalogOutputOutsideItsRangeGoesBackAsReadOrAsSet) {
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.analog["DA1.1T"] = "1";  // bipolar: -32767 to 32767
    d.analog["DA1.1"] = "-40000";
    d.analog["DA1.2T"] = "0";  // 0 to 65535
    d.analog["DA1.2"] = "70000";
    d.modules = {"QEH"};
    d.moduleVersions[0] = kFoundVersion;
  });
  startWxp();
  openModuleFromTree(QStringLiteral("[01] QEH"));
  QPointer<CWxpAioMain> view = panel<CWxpAioMain>();
  ASSERT_NE(view, nullptr);
  panels::CWxpAioDA* da = view->DaPage();
  // The slider takes 70000 although its channel ends at 65535. If it were clamped while reading,
  // the panel would show a value that the module does not have.
  ASSERT_TRUE(testsupport::waitFor([&] { return da->Slider(2)->value() == 70000; }, 10s));
  EXPECT_EQ(da->Slider(1)->value(), -40000);
  // Right on channel 2 is already beyond the upper end, so nothing moves and nothing is sent.
  // Right on channel 1 brings -40000 up to the lower limit -32767, and Left on channel 2 brings
  // 70000 down to 65535. The empty row comes first, so anything it sent would show in the final
  // list.
  const struct {
    int channel;
    Qt::Key key;
    QByteArray sent;
  } presses[] = {{2, Qt::Key_Right, ""}, {1, Qt::Key_Right, "DA1.1=-32767"}, {2, Qt::Key_Left, "DA1.2=65535"}};
  for (const auto& p : presses) {
    da->Slider(p.channel)->setFocus();
    QTest::keyClick(da->Slider(p.channel), p.key);
    if (!p.sent.isEmpty()) {
      ASSERT_TRUE(received(p.sent)) << fake.commands().join(' ').toStdString();
    }
  }
  settle();
  QList<QByteArray> outputs;
  for (const QByteArray& command : fake.commands()) {
    if (command.startsWith("DA1.") && command.contains('=')) outputs << command;
  }
  // Exactly the two values the user set, in order. An extra entry would mean that a value was sent
  // without a move.
  EXPECT_EQ(outputs, (QList<QByteArray>{"DA1.1=-32767", "DA1.2=65535"}));
  // Once the user has set a value, the slider is back to its channel's own limits, and the outside
  // value cannot be chosen again.
  EXPECT_EQ(da->Slider(1)->minimum(), -32767);
  EXPECT_EQ(da->Slider(2)->maximum(), 65535);
}

// An output set with the wheel goes out once the notches have stopped, as
// the slider shows it; the output page never shows a value the module was
// not given.
TEST_F(ModulePanelTest, AnalogOutputSetWithTheWheelGoesOutOnce) {
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.analog["DA1.2T"] = "0";
    d.analog["DA1.2"] = "30000";
    d.modules = {"QEH"};
    d.moduleVersions[0] = kFoundVersion;
  });
  startWxp();
  openModuleFromTree(QStringLiteral("[01] QEH"));
  QPointer<CWxpAioMain> view = panel<CWxpAioMain>();
  ASSERT_NE(view, nullptr);
  frame->show();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  panels::CWxpAioDA* da = view->DaPage();  // the first page of a QEH module
  ASSERT_NE(da, nullptr);
  QSlider* slider = da->Slider(2);
  ASSERT_TRUE(testsupport::waitFor([&] { return slider->value() == 30000; }, 10s));
  slider->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(testsupport::waitFor([&] { return slider->hasFocus(); }));
  // The notches follow each other without a pause. Sending on every notch would record three
  // commands instead of one.
  for (int notch = 0; notch < 3; ++notch) testsupport::turnWheelOver(slider);
  // Makes sure the wheel moved the slider at all. The expected command is then built from the
  // value shown, so the test does not depend on the step per notch.
  ASSERT_NE(slider->value(), 30000);
  const QByteArray sent = "DA1.2=" + QByteArray::number(slider->value());
  ASSERT_TRUE(received(sent)) << fake.commands().join(' ').toStdString();
  // Gives a second command time to arrive before the outputs are counted.
  settle();
  QList<QByteArray> outputs;
  for (const QByteArray& command : fake.commands()) {
    if (command.startsWith("DA1.2=")) outputs << command;
  }
  EXPECT_EQ(outputs, QList<QByteArray>{sent});
}

TEST_F(ModulePanelTest, AnalogSettingsReadAndApplyTypes) {
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.analog["AD1.2T"] = "2";
    d.analog["DA1.1T"] = "3";  // not a type: the group stays unselected
    d.analog["DA1.2T"] = "1";
  });
  QPointer<CWxpAioMain> view = openAio(QStringLiteral("[01] NUVM"));
  ASSERT_NE(view, nullptr);
  view->Tab()->setCurrentIndex(2);
  panels::CWxpAioSettings* page = view->SettingsPage();
  // Arguments are input or output, channel from 1, and type from 0. Once input 2 shows the type
  // read, the output types are checked at once.
  ASSERT_TRUE(testsupport::waitFor([&] { return page->TypeButton(true, 2, 2)->isChecked(); }, 10s));
  for (int t = 0; t < 3; ++t) EXPECT_FALSE(page->TypeButton(false, 1, t)->isChecked()) << t;
  EXPECT_FALSE(page->TypeButton(false, 2, 0)->isChecked());  // the next group keeps its own type
  EXPECT_TRUE(page->TypeButton(false, 2, 1)->isChecked());
  // Only channel 3 is changed, yet Apply sends all four types: channels 1, 2 and 4 go back as they
  // were read, as 0, 2 and 0.
  page->TypeButton(true, 3, 1)->setChecked(true);
  page->Apply(true);
  ASSERT_TRUE(received("AD1.3T1"));
  settle();
  const QList<QByteArray> applied = commandsAmong({"AD1.1T0", "AD1.2T2", "AD1.3T1", "AD1.4T0"});
  EXPECT_EQ(applied.size(), 4);
  // Output channel 1 has no type selected, so applying asks the user with a message and sends none
  // of the group, not even the channels that have a type.
  page->Apply(false);
  ASSERT_TRUE(testsupport::waitFor([&] { return !dialogs.messages().isEmpty(); }, 10s));
  settle();
  EXPECT_FALSE(fake.commands().contains("DA1.1T0"));
}

TEST_F(ModulePanelTest, SamplingMemoryReadsEveryBlockOnceAndSavesTheSamples) {
  // A full memory: 8192 samples in 64 blocks of 128. Every value differs from the others except
  // for its sign rule on multiples of 7, so a lost, doubled or swapped block changes the saved
  // file.
  QList<QByteArray> samples;
  for (int i = 0; i < 8192; ++i) samples << QByteArray::number(i % 7 == 0 ? -i : i);
  fake.withDevice([&](testsupport::FakeDevice& d) {
    d.sampleMemory = samples;
    d.sampleInterval = 1500;
    d.analog["AD1.1T"] = "1";
  });
  QPointer<CWxpAioMain> view = openAio(QStringLiteral("[01] NUVM"));
  ASSERT_NE(view, nullptr);
  view->Tab()->setCurrentIndex(3);
  panels::CWxpAioFiFo* page = view->FifoPage();
  ASSERT_TRUE(testsupport::waitFor([&] { return page->FillText()->text() == "100%"; }, 10s));
  // Interval code 1500 is 50 ms, the entry at index 46.
  EXPECT_EQ(page->IntervalList()->currentIndex(), 46);
  // Forgets the commands of the opening, so the blocks counted below belong to this one read.
  fake.clearRecords();
  page->ReadButton()->click();
  page->Read();  // a second read while one runs is ignored
  ASSERT_TRUE(testsupport::waitFor([&] { return !page->IsReading(); }, 60s));
  settle();
  QList<QByteArray> blocks;
  for (const QByteArray& command : fake.commands()) {
    if (command.startsWith("AD1B")) blocks << command;
  }
  // Were the second Read call not ignored, blocks would appear twice here.
  ASSERT_EQ(blocks.size(), 64);
  EXPECT_EQ(blocks.first(), "AD1B1");
  EXPECT_EQ(blocks.last(), "AD1B64");
  EXPECT_TRUE(page->ReadButton()->isEnabled());
  EXPECT_TRUE(page->SaveButton()->isEnabled());
  // Channel 1 has type 1, which gives the plot its bipolar full scale of 8192.
  EXPECT_EQ(page->Display()->m_engine.m_aSamples.size(), 8192);
  EXPECT_EQ(page->Display()->m_engine.m_nFullScale, 8192);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("ADSave1.txt"));
  dialogs.answerFile(path);
  page->SaveButton()->click();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), samples.join("\r\n") + "\r\n");
  // A name typed without an extension gets ".txt".
  dialogs.answerFile(dir.filePath(QStringLiteral("Messung")));
  page->SaveButton()->click();
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Messung.txt"))));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Messung"))));
}

TEST_F(ModulePanelTest, SamplingMemoryStartStopAndAnEmptyMemory) {
  QPointer<CWxpAioMain> view = openAio(QStringLiteral("[01] JOZ"));
  ASSERT_NE(view, nullptr);
  view->Tab()->setCurrentIndex(2);
  panels::CWxpAioFiFo* page = view->FifoPage();
  ASSERT_TRUE(received("AD1.1T AD1.2T AD1.3T AD1.4T AD1ZR"));
  // Index 29 is 1 ms, code 30, as the device gives it. Starting now would send the right interval
  // only because this has been read, so the wait comes before the click.
  ASSERT_TRUE(testsupport::waitFor([&] { return page->IntervalList()->currentIndex() == 29; }, 10s));
  page->SelectChannel(2);
  page->StartButton()->click();
  ASSERT_TRUE(received("AD1Z30 AD1.2R"));
  // Automatic reading is switched on by the reply to the start and not by the click, hence the
  // wait. The stop switches it off at once, before any answer.
  ASSERT_TRUE(testsupport::waitFor([&] { return page->AutoRead(); }, 10s));
  page->StopButton()->click();
  EXPECT_FALSE(page->AutoRead());
  ASSERT_TRUE(received("AD1.2S"));
  // The stop's reply reads the memory, which is empty: the read ends at once.
  ASSERT_TRUE(received("AD1W"));
  ASSERT_TRUE(testsupport::waitFor([&] { return !page->IsReading() && page->ReadButton()->isEnabled(); }, 10s));
  settle();
  // A fill level of zero means zero blocks, so not even the first block may be asked for. The
  // buttons have to come back all the same.
  EXPECT_FALSE(fake.commands().contains("AD1B1"));
  // Index -1 is a list without a choice. There is no code to send then, so the start ends in a
  // message.
  page->IntervalList()->setCurrentIndex(-1);
  page->StartButton()->click();
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.lastMessage(), "Please choose a sampling interval first.");
}

TEST_F(ModulePanelTest, TemperatureModuleShowsDegrees) {
  fake.withDevice([](testsupport::FakeDevice& d) {
    // Temperatures come in tenths of a degree: 235 is shown as 23.50 and -15 as -1.50, so the sign
    // must survive the division.
    d.pid["TK1.1"] = "235";
    d.pid["TK1.2"] = "-15";
  });
  startWxp();
  app->OpenModulePanel(QStringLiteral("[01] L9XM"), QStringLiteral("WxpPwmMain"), 0);
  QPointer<CWxpPwmMain> view = panel<CWxpPwmMain>();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->Monitor(), nullptr);
  // A temperature module has only the monitor page, and the controls that belong to the PID module
  // stay hidden on it.
  EXPECT_EQ(view->Tab()->count(), 1);
  ASSERT_TRUE(testsupport::waitFor([&] { return view->Monitor()->Value(1)->text() == "23.50 \u00b0C"; }, 10s));
  EXPECT_EQ(view->Monitor()->Value(2)->text(), "-1.50 \u00b0C");
  EXPECT_FALSE(view->Monitor()->Lamp(2508)->isVisibleTo(view->Monitor()));
  EXPECT_TRUE(fake.commands().contains("TK1.1 TK1.2 TK1.3 TK1.4"));
}

TEST_F(ModulePanelTest, PidModuleMonitorAndSettings) {
  fake.withDevice([](testsupport::FakeDevice& d) {
    // One unit letter per channel, starting at channel 1: d is degrees and v is volts, in either
    // case. Channels 3 and 4 have no letter and so no unit.
    d.pid["IPIDE1"] = "dv";
    // The divisors run the other way round: the last one, 8, belongs to channel 1. Its 80 is
    // therefore shown as 10.00, while channel 4 with 1 keeps its 3.
    d.pid["IPIDS1"] = "1;2;4;8";
    d.pid["ADM1.1"] = "80";
    d.pid["ADM1.4"] = "3";
    d.pid["EMG1R"] = "5";
    d.pid["SPID1R"] = "65536";
    for (int i = 0; i < 17; ++i) {
      static const char* rows = "PIDR";
      // i / 4 + 1 is the channel and i % 4 picks its letter, so i = 5 is ADM1.2I with the value
      // 50. i = 16 is the extra field ADM1.4F. This is the order of the settings page's boxes.
      const QByteArray key = i < 16 ? "ADM1." + QByteArray::number(i / 4 + 1) + rows[i % 4] : QByteArray("ADM1.4F");
      d.pid[key] = QByteArray::number(i * 10);
    }
    // Values as the controller may answer them: padded, with an exponent.
    d.pid["ADM1.1R"] = "  30";
    d.pid["ADM1.2P"] = "4.0E1";
    d.modules = {"HAGM"};
    d.moduleVersions[0] = kFoundVersion;
  });
  startWxp();
  openModuleFromTree(QStringLiteral("[01] HAGM"));
  QPointer<CWxpPwmMain> view = panel<CWxpPwmMain>();
  ASSERT_NE(view, nullptr);
  // The settings page is built only after the module has answered which kind it is. The check of
  // view keeps the lambda valid should the panel close meanwhile.
  ASSERT_TRUE(testsupport::waitFor([&] { return view && view->Settings(); }, 10s));
  panels::CWxpPwmMonitor* monitor = view->Monitor();
  EXPECT_EQ(monitor->Divisor(1), 8.0);
  EXPECT_EQ(monitor->Divisor(4), 1.0);
  EXPECT_EQ(monitor->Unit(1), "\u00b0C");
  EXPECT_EQ(monitor->Unit(2), "V");
  EXPECT_EQ(monitor->Unit(3), "");
  ASSERT_TRUE(testsupport::waitFor([&] { return monitor->Value(1)->text() == "10.00 \u00b0C"; }, 10s));
  // The blank before the unit stays even when there is no unit.
  EXPECT_EQ(monitor->Value(4)->text(), "3.00 ");
  EXPECT_TRUE(monitor->Lamp(2512)->IsOn());
  EXPECT_TRUE(monitor->Lamp(2514)->IsOn());
  EXPECT_TRUE(monitor->Lamp(2506)->IsOn());
  monitor->ClickOutput(2);
  ASSERT_TRUE(received("AM1.2S"));
  panels::CWxpPwmSettings* settings = view->Settings();
  // Box 16 is the last field. Once it is filled, the other values from the same answer are there
  // too.
  ASSERT_TRUE(testsupport::waitFor([&] { return settings->Box(16)->text() == "160"; }, 10s));
  EXPECT_EQ(settings->Box(0)->text(), "0");
  EXPECT_EQ(settings->Arrow(0)->m_nDirection, 2);
  // The user picks the settings page, types a wrong value and applies: the
  // field gets the focus back with its text selected, so the next value
  // typed replaces it.
  frame->show();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  QTabBar* tabs = view->Tab()->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  ASSERT_TRUE(testsupport::waitFor([&] { return settings->isVisible(); }));
  QTest::mouseClick(settings->Box(5), Qt::LeftButton);
  ASSERT_TRUE(testsupport::waitFor([&] { return settings->Box(5)->hasFocus(); }));
  QTest::keyClick(settings->Box(5), Qt::Key_A, Qt::ControlModifier);
  // The blank inside would end the value and start another command, so the whole set is refused
  // with a message and nothing is sent.
  QTest::keyClicks(settings->Box(5), "1 SA");
  auto* apply = settings->findChild<QPushButton*>(QStringLiteral("2596"));
  ASSERT_NE(apply, nullptr);
  QTest::mouseClick(apply, Qt::LeftButton);
  ASSERT_EQ(dialogs.messages().size(), 1);
  ASSERT_TRUE(testsupport::waitFor([&] { return settings->Box(5)->hasFocus(); }));
  EXPECT_EQ(settings->Box(5)->selectedText(), "1 SA");
  // Typed into whatever has the focus, without clicking the field again: this works only if the
  // panel really gave the focus back with the wrong text selected.
  QTest::keyClicks(QApplication::focusWidget(), "2.5");
  EXPECT_EQ(settings->Box(5)->text(), "2.5");
  QTest::mouseClick(apply, Qt::LeftButton);
  // The untouched fields go back as they were read: ADM1.1R without its leading blanks and ADM1.2P
  // with its exponent. Only ADM1.2I carries the typed value.
  ASSERT_TRUE(received("ADM1.1P=0 ADM1.1I=10 ADM1.1D=20 ADM1.1R=30 ADM1.2P=4.0E1 ADM1.2I=2.5 ADM1.2D=60 ADM1.2R=70 "
                       "ADM1.3P=80 ADM1.3I=90 ADM1.3D=100 ADM1.3R=110 ADM1.4P=120 ADM1.4I=130 ADM1.4D=140 "
                       "ADM1.4R=150 ADM1.4F=160"))
      << fake.commands().join("|").toStdString() << " / " << dialogs.lastMessage().toStdString();
}

// The axis panel's STOP is clicked while the first answer of another
// panel's poll is on its way (it comes in 800 ms, before the stop's wait
// behind it ends): that poll ends there for the stop, which goes next, and
// polls on after it.
TEST_F(ModulePanelTest, OtherPanelsPollOnAfterAStopEndedTheirPoll) {
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.modules = {"VUH-2", "NUVM", "HAGM"};
    d.moduleAxes = {2, 0, 0};
  });
  startWxp();
  QPushButton* stop = openAxisPanelStop();
  ASSERT_NE(stop, nullptr);
  app->OpenModulePanel(QStringLiteral("[02] NUVM"), QStringLiteral("WxpAioMain"), 1);
  app->OpenModulePanel(QStringLiteral("[03] HAGM"), QStringLiteral("WxpPwmMain"), 2);
  // The first command of each panel's poll. The fault has to hit that one, so that there are
  // commands left in the job for the stop to cut off.
  const char* const polls[] = {"AD2.1" /* analog inputs */, "EMG3R" /* PID monitor */};
  for (const QByteArray poll : polls) ASSERT_TRUE(received(poll)) << poll.data();
  for (const QByteArray poll : polls) {
    fake.clearRecords();
    fake.faultOnCommand(poll, {testsupport::FakeFault::Late, 800, {}});
    // The fault stops being pending when the command has arrived and its answer is being held
    // back. The click then falls into those 800 ms.
    ASSERT_TRUE(testsupport::waitFor([&] { return !fake.commandFaultPending(poll); }, 5s)) << poll.data();
    stop->click();
    ASSERT_TRUE(received("1.1S", 5s)) << poll.data();
    const qsizetype stopAt = fake.commands().indexOf("1.1S");
    // The records were cleared in this round, so the index belongs to this stop. The poll's first
    // command directly before it shows that the rest of the job was dropped instead of being sent
    // first.
    ASSERT_EQ(fake.commands().value(stopAt - 1), poll) << fake.commands().join(' ').toStdString();
    // Only the commands from the stop on are searched, since the poll's command from before it is
    // still on record.
    ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().mid(stopAt).contains(poll); }, 5s))
        << poll.data() << ": " << fake.commands().join(' ').toStdString();
  }
  EXPECT_EQ(panelCount(), 3);
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();
}

// A panel opens and the axis panel's STOP is clicked while the first
// answer of its opening question is on its way (800 ms): the question ends
// there for the stop, is asked again after it, and the panel builds its
// pages.
TEST_F(ModulePanelTest, APanelWhoseOpeningQuestionAStopEndedAsksAgain) {
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.modules = {"VUH-2", "VUH-2", "HAGM"};
    d.moduleAxes = {2, 2, 0};
  });
  startWxp();
  QPushButton* stop = openAxisPanelStop();
  ASSERT_NE(stop, nullptr);
  // The first axis panel is open as well and already has its jog page, so the module number
  // decides which one is meant.
  const auto secondAxisPanelBuilt = [&] {
    for (platform::MdiChildFrame* child : frame->MdiChildren()) {
      auto* view = qobject_cast<panels::CWxpFahrMain*>(child->GetActiveView());
      if (view && view->m_nModule == 2 && view->JogPage()) return true;
    }
    return false;
  };
  struct Row {
    const char* title;
    const char* document;
    int index;
    QByteArray first;  // the opening question's first command
    std::function<bool()> built;
  };
  // The index counts modules from zero and the commands count from one: index 1 asks IA2 and index
  // 2 asks IPIDT3. Each row has its own test for built pages, as the two panels build different
  // ones.
  const Row rows[] = {
      {"[02] VUH-2", "WXPFahrMain", 1, "IA2", secondAxisPanelBuilt},
      {"[03] HAGM", "WxpPwmMain", 2, "IPIDT3", [&] { return panel<CWxpPwmMain>() && panel<CWxpPwmMain>()->Monitor(); }},
  };
  for (const Row& row : rows) {
    fake.clearRecords();
    // The fault is set before the panel opens, because the opening question goes out right away.
    fake.faultOnCommand(row.first, {testsupport::FakeFault::Late, 800, {}});
    app->OpenModulePanel(QString::fromLatin1(row.title), QString::fromLatin1(row.document), row.index);
    ASSERT_TRUE(testsupport::waitFor([&] { return !fake.commandFaultPending(row.first); }, 5s)) << row.title;
    stop->click();
    ASSERT_TRUE(received("1.1S", 5s)) << row.title;
    const qsizetype stopAt = fake.commands().indexOf("1.1S");
    ASSERT_EQ(fake.commands().value(stopAt - 1), row.first) << fake.commands().join(' ').toStdString();
    // Pages can be built only from a complete answer, so this passes only if the question was
    // asked again after the stop.
    ASSERT_TRUE(testsupport::waitFor(row.built, 5s)) << row.title << ": " << fake.commands().join(' ').toStdString();
  }
  EXPECT_EQ(panelCount(), 3);
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();
}

TEST(ModulePanels, ArrowShapes) {
  // 7 is no arrow direction and gives no shape. Otherwise the line lies at half the height or
  // width, in whole numbers, minus one: 20 and 21 both lead to 9.
  EXPECT_EQ(panels::ArrowShapeOf(7, 100, 20), std::nullopt);
  const auto right = panels::ArrowShapeOf(2, 100, 20);
  ASSERT_TRUE(right);
  EXPECT_EQ(right->line, QLineF(0, 9, 100, 9));
  EXPECT_TRUE(right->headAtEnd);
  const auto up = panels::ArrowShapeOf(4, 21, 50);
  EXPECT_EQ(up->line, QLineF(9, 0, 9, 50));
  EXPECT_TRUE(up->headAtStart);
  // This direction begins with a round end, and the line starts at 5 instead of 0 to leave room
  // for it.
  const auto anchored = panels::ArrowShapeOf(6, 100, 20);
  EXPECT_EQ(anchored->line.p1(), QPointF(5, 9));
  EXPECT_TRUE(anchored->roundStart);
}

TEST_F(ModulePanelTest, StatusReportWriteFailureIsReported) {
  QPointer<CWXPMain> view = openMain();
  ASSERT_NE(view, nullptr);
  QTemporaryDir dir;
  // The directory "missing" does not exist, so opening the file fails however complete the report
  // is.
  dialogs.answerFile(dir.filePath(QStringLiteral("missing/Version.txt")));
  view->ReportButton()->click();
  ASSERT_TRUE(testsupport::waitFor([&] { return !dialogs.messages().isEmpty(); }, 20s));
  EXPECT_TRUE(dialogs.lastMessage().startsWith("The status report could not be written:"));
  // The button must come back after a failure too, or no further report could be started.
  EXPECT_TRUE(view->ReportButton()->isEnabled());
}

TEST_F(ModulePanelTest, SamplingMemoryReadsByItselfWhenARecordingFillsIt) {
  QPointer<CWxpAioMain> view = openAio(QStringLiteral("[01] JOZ"));
  ASSERT_NE(view, nullptr);
  view->Tab()->setCurrentIndex(2);
  panels::CWxpAioFiFo* page = view->FifoPage();
  ASSERT_TRUE(testsupport::waitFor([&] { return page->IntervalList()->currentIndex() == 29; }, 10s));
  page->StartButton()->click();
  // Recording has to be under way before the memory fills, since only the reply to a start
  // switches automatic reading on.
  ASSERT_TRUE(testsupport::waitFor([&] { return page->AutoRead(); }, 10s));
  fake.withDevice([](testsupport::FakeDevice& d) {
    for (int i = 0; i < 8192; ++i) d.sampleMemory << "1";
  });
  // The test does not click Read: the fill level polled by the page reaches 100% and starts the
  // read. Block 64 is the last one of 8192 samples.
  ASSERT_TRUE(received("AD1B64", 30s));
  ASSERT_TRUE(testsupport::waitFor([&] { return !page->IsReading() && page->Samples().size() == 8192; }, 30s));
  // One recording leads to one automatic read; if the flag stayed on, a memory that remains full
  // would be read over and over.
  EXPECT_FALSE(page->AutoRead());
  EXPECT_TRUE(page->StartButton()->isEnabled());
}

class ModuleLinkFailureTest : public ModulePanelTest,
                              public testing::WithParamInterface<testsupport::FakeFault::Kind> {};

// Four kinds of panel poll over one link that then fails for good. Each must close itself, and how
// many messages appear depends on the fault: one for each panel on a time-out, a single one for
// all when the port is gone.
TEST_P(ModuleLinkFailureTest, ClosesEachPanelWithOneMessage) {
  QPointer<CWxpIo> io = openIo();
  ASSERT_NE(io, nullptr);
  app->OpenWxpMainPanel(QStringLiteral("WXP"));
  QPointer<CWXPMain> main = panel<CWXPMain>();
  ASSERT_NE(main, nullptr);
  app->OpenModulePanel(QStringLiteral("[01] NUVM"), QStringLiteral("WxpAioMain"), 0);
  QPointer<CWxpAioMain> aio = panel<CWxpAioMain>();
  ASSERT_NE(aio, nullptr);
  aio->Tab()->setCurrentIndex(3);  // the memory page polls its fill level
  app->OpenModulePanel(QStringLiteral("[01] HAGM"), QStringLiteral("WxpPwmMain"), 0);
  QPointer<CWxpPwmMain> pwm = panel<CWxpPwmMain>();
  ASSERT_NE(pwm, nullptr);
  // The PID panel is complete only when its monitor page exists. Failing earlier would test its
  // opening question and not its poll.
  ASSERT_TRUE(testsupport::waitFor([&] { return pwm && pwm->Monitor(); }, 10s));
  settle();
  // Shortened only after the panels are up, so that their opening runs with the normal time-out
  // and the failures below come quickly.
  worker()->SetTimeoutMs(300);
  fake.setStandingFault({GetParam(), 0, {}});
  // A QPointer turns null when its view is destroyed, so this waits until all four panels are
  // really gone.
  ASSERT_TRUE(testsupport::waitFor([&] { return io.isNull() && main.isNull() && aio.isNull() && pwm.isNull(); }, 30s));
  settle();
  if (GetParam() == testsupport::FakeFault::Close) {
    // A pulled device is told once by the link; the panels close quietly.
    EXPECT_EQ(timeoutMessages(), 0);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.lastMessage(), platform::LoadResString(comlink::text::kSerialPortLost));
  } else {
    EXPECT_EQ(timeoutMessages(), 4);
  }
  EXPECT_EQ(panelCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, ModuleLinkFailureTest,
                         testing::Values(testsupport::FakeFault::NoAnswer, testsupport::FakeFault::Close));

// Two answers to one command in one read: the panel closes with the word
// that the controller's answer to that command was out of step, not with a
// time-out.
TEST_F(ModulePanelTest, AnAnswerOutOfStepIsToldAsSuch) {
  QPointer<CWxpIo> io = openIo();
  ASSERT_NE(io, nullptr);
  settle();
  worker()->SetTimeoutMs(300);
  // A complete answer between STX and ETX goes out ahead of the real one each time, so the worker
  // finds two answers where it expects one.
  fake.setStandingFault({testsupport::FakeFault::Prefix, 0, "\x02\x06stale\x03"});
  ASSERT_TRUE(testsupport::waitFor([&] { return io.isNull(); }, 30s));
  settle();
  EXPECT_EQ(timeoutMessages(), 0);
  ASSERT_EQ(dialogs.messages().size(), 1);
  // It names the command the panel sent.
  const QList<QByteArray> sent = fake.commands();
  // The poll sends several commands, and which one meets the fault is not fixed. The message has
  // to fit one of those that were sent.
  EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&](const QByteArray& command) {
    return dialogs.lastMessage() == comlink::text::AnswerOutOfStepText(QString::fromLatin1(command));
  })) << dialogs.lastMessage().toStdString();
}

TEST_F(ModulePanelTest, NakIsReadLikeAnAnswer) {
  fake.withDevice([](testsupport::FakeDevice& d) { d.ioInputs[1] = 1; });
  QPointer<CWxpIo> view = openIo();
  ASSERT_TRUE(testsupport::waitFor([&] { return view->Input(1)->IsOn(); }, 10s));
  fake.setStandingFault({testsupport::FakeFault::Nak, 0, {}});
  // A NAK brings no data, so the input reads as zero and its lamp goes dark. Unlike a missing
  // answer it does not close the panel.
  ASSERT_TRUE(testsupport::waitFor([&] { return !view->Input(1)->IsOn(); }, 10s));
  // Cleared so that the next EG1R must be a new one: the poll goes on after the NAK.
  fake.clearRecords();
  ASSERT_TRUE(received("EG1R"));
  EXPECT_FALSE(view.isNull());
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ModulePanelTest, AReportSavedUnderABareNameGetsTxt) {
  fake.withDevice([](testsupport::FakeDevice& d) { d.modules = {"KEGM-8"}; });
  QPointer<CWXPMain> view = openMain();
  ASSERT_NE(view, nullptr);
  // Lets the panel's opening jobs finish before the report is asked for.
  settle();
  QTemporaryDir dir;
  dialogs.answerFile(dir.filePath(QStringLiteral("Bericht")));
  view->ReportButton()->click();
  ASSERT_TRUE(testsupport::waitFor([&] { return view->ReportButton()->isEnabled(); }, 20s));
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Bericht.txt"))));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Bericht"))));
}

// File > Save on a panel: disabled on the tool bar, in the menu and for
// Ctrl+S alike, for every panel (the main-module and PID/PWM panels too), so
// no file is written and the panel keeps its title.
struct PanelSaveCase {
  // Used both when a failing case is printed and as the test's name suffix, which must be unique
  // and made of letters, digits or underscores.
  const char* name;
  std::function<void(CTavriloCommApp&)> open;
};
// GoogleTest finds this by its name and the argument's type. Without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const PanelSaveCase& c, std::ostream* os) { *os << c.name; }

class PanelSaveTest : public ModulePanelTest, public testing::WithParamInterface<PanelSaveCase> {};

TEST_P(PanelSaveTest, SaveIsDisabledAndWritesNothing) {
  fake.withDevice([](testsupport::FakeDevice& d) { d.modules = {"KEGM-8", "HAGM"}; });
  startWxp();
  GetParam().open(*app);
  ASSERT_EQ(panelCount(), 1);
  settle();
  platform::MdiChildFrame* child = frame->MdiChildren().front();
  const QString title = child->windowTitle();
  QAction* save = nullptr;
  // The action is found by the command number in its data, not by its text, so a translated or
  // renamed button does not break the test.
  for (QToolBar* bar : frame->findChildren<QToolBar*>()) {
    for (QAction* action : bar->actions()) {
      if (action->data().toInt() == platform::cmd::FileSave) save = action;
    }
  }
  ASSERT_NE(save, nullptr);
  // Tool bar states are updated some time after the panel has become active, so the disabled state
  // is waited for.
  ASSERT_TRUE(testsupport::waitFor([&] { return !save->isEnabled(); }));
  // Triggering a disabled action does nothing in Qt, so this alone would not reach the command
  // itself. The two ExecuteCommand calls go past the tool bar and must be refused as well.
  save->trigger();
  EXPECT_FALSE(frame->ExecuteCommand(platform::cmd::FileSave));
  EXPECT_FALSE(frame->ExecuteCommand(platform::cmd::FileSaveAs));
  settle();
  EXPECT_TRUE(dialogs.files().isEmpty());
  EXPECT_EQ(child->windowTitle(), title);
  EXPECT_EQ(panelCount(), 1);
}

// Each case opens its panel in its own way on a freshly started application, so exactly one panel
// is open in the test. The last two cases are not module panels and show that the rule holds for
// those as well.
INSTANTIATE_TEST_SUITE_P(
    Panels, PanelSaveTest,
    testing::Values(
        PanelSaveCase{"DigitalIo", [](CTavriloCommApp& a) { a.OpenModulePanel("[01] KEGM-8", "WxpIo", 0); }},
        PanelSaveCase{"MainModule", [](CTavriloCommApp& a) { a.OpenWxpMainPanel("WXP"); }},
        PanelSaveCase{"PidPwm", [](CTavriloCommApp& a) { a.OpenModulePanel("[01] HAGM", "WxpPwmMain", 0); }},
        PanelSaveCase{"DirectMode", [](CTavriloCommApp& a) { a.OnDirectMode(); }},
        PanelSaveCase{"PositionPlot",
                      [](CTavriloCommApp& a) { a.GetMainWnd()->ExecuteCommand(shell::ID_SHOW_POSITION); }}),
    [](const testing::TestParamInfo<PanelSaveCase>& info) { return std::string(info.param.name); });

}  // namespace
