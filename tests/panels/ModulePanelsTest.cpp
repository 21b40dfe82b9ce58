// The digital I/O and main-module panels against the fake controller with
// the real worker.

#include "PanelFixture.h"

#include "panels/ModulePanels.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace panelstest;
using panels::CWxpIo;
using panels::CWXPMain;

namespace {

class ModulePanelTest : public PanelTest {
 protected:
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
  int timeoutMessages() const {
    const auto& messages = dialogs.messages();
    return int(std::count_if(messages.begin(), messages.end(),
                             [](const testsupport::AskedMessage& m) { return m.text == "Interface TIMEOUT!"; }));
  }
};

TEST_F(ModulePanelTest, DigitalIoShowsInputsAndSwitchesOutputs) {
  fake.withDevice([](testsupport::FakeDevice& d) { d.ioInputs[1] = 5; });
  QPointer<CWxpIo> view = openIo();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(testsupport::waitFor([&] { return view->Input(1)->IsOn(); }, 10s));
  EXPECT_FALSE(view->Input(2)->IsOn());
  EXPECT_TRUE(view->Input(3)->IsOn());
  EXPECT_FALSE(view->Output(2)->IsOn());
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
  fake.withDevice([](testsupport::FakeDevice& d) { d.ioStatus[1] = 0x10000; });
  QPointer<CWxpIo> view = openIo();
  ASSERT_NE(view, nullptr);
  settle();
  ASSERT_TRUE(received("SIO1"));
  settle();
  EXPECT_FALSE(view->ShortcutLamp()->IsOn());
  fake.withDevice([](testsupport::FakeDevice& d) { d.ioStatus[1] = 0x20001; });
  ASSERT_TRUE(testsupport::waitFor([&] { return view->IsoFailLamp()->IsOn(); }, 10s));
  EXPECT_FALSE(view->ShortcutLamp()->IsOn());
}

// Records the posted jobs instead of sending them.
class RecordingPoster : public panels::JobPoster {
 public:
  void PostJob(comlink::ReplyTarget, std::unique_ptr<comlink::JobRequest> request) override { jobs << *request; }
  QList<QStringList> jobs;
};

// Only the poll's own reply re-arms the poll: a set's reply that arrives
// while the poll is on the wire arms no second poll.
TEST(ModulePanels, DigitalIoSetRepliesDoNotArmThePoll) {
  RecordingPoster poster;
  CWxpIo view(poster);
  view.OnInitialUpdate();
  EXPECT_TRUE(view.PollArmed());
  ASSERT_TRUE(testsupport::waitFor([&] { return !poster.jobs.isEmpty(); }, 10s));
  EXPECT_EQ(poster.jobs.first(), (QStringList{"WXP_IO_READ", "EG1R", "AG1R", "SIO1"}));
  EXPECT_FALSE(view.PollArmed());
  view.OnJobReply(6, {"WXP_IO_SET", ""});
  view.OnJobReply(6, {"WXP_IO_STATUS_RESET", "", ""});
  EXPECT_FALSE(view.PollArmed());
  view.OnJobReply(6, {"WXP_IO_READ", "5", "0", "0"});
  EXPECT_TRUE(view.PollArmed());
  EXPECT_TRUE(view.Input(1)->IsOn());
  EXPECT_TRUE(view.Input(3)->IsOn());
  EXPECT_EQ(poster.jobs.size(), 1);
}

TEST_F(ModulePanelTest, MainModuleShowsStatusLanguageAndSetsTheDisplay) {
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
  Q_EMIT view->DisplayList()->activated(2);
  ASSERT_TRUE(received("TT=2"));
  view->findChild<QPushButton*>(QStringLiteral("1783"))->click();
  ASSERT_TRUE(received("STC"));
  ASSERT_TRUE(testsupport::waitFor([&] { return !view->Lamp(0)->IsOn(); }, 10s));
}

const char* const kStars = "****************************";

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
  };
  int round = 0;
  for (const Case& c : cases) {
    fake.withDevice([&](testsupport::FakeDevice& d) {
      d.systemStatus = 255;
      d.modules = c.modules;
      d.statusWords["1.1"] = "255";
      d.statusWords["1.4"] = "65536";
    });
    if (round++ == 0) {
      ASSERT_NE(openMain(), nullptr);
    }
    QPointer<CWXPMain> view = panel<CWXPMain>();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Version.txt"));
    dialogs.answerFile(path);
    view->ReportButton()->click();
    EXPECT_FALSE(view->ReportButton()->isEnabled());
    ASSERT_TRUE(testsupport::waitFor([&] { return view->ReportButton()->isEnabled(); }, 20s));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expectedHeader() + c.body);
  }
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

class ModuleLinkFailureTest : public ModulePanelTest,
                              public testing::WithParamInterface<testsupport::FakeFault::Kind> {};

TEST_P(ModuleLinkFailureTest, ClosesEachPanelWithOneMessage) {
  QPointer<CWxpIo> io = openIo();
  ASSERT_NE(io, nullptr);
  app->OpenWxpMainPanel(QStringLiteral("WXP"));
  QPointer<CWXPMain> main = panel<CWXPMain>();
  ASSERT_NE(main, nullptr);
  settle();
  worker()->SetTimeoutMs(300);
  fake.setStandingFault({GetParam(), 0, {}});
  ASSERT_TRUE(testsupport::waitFor([&] { return io.isNull() && main.isNull(); }, 30s));
  settle();
  EXPECT_EQ(timeoutMessages(), 2);
  EXPECT_EQ(panelCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, ModuleLinkFailureTest,
                         testing::Values(testsupport::FakeFault::NoAnswer, testsupport::FakeFault::Close));

TEST_F(ModulePanelTest, NakIsReadLikeAnAnswer) {
  fake.withDevice([](testsupport::FakeDevice& d) { d.ioInputs[1] = 1; });
  QPointer<CWxpIo> view = openIo();
  ASSERT_TRUE(testsupport::waitFor([&] { return view->Input(1)->IsOn(); }, 10s));
  fake.setStandingFault({testsupport::FakeFault::Nak, 0, {}});
  ASSERT_TRUE(testsupport::waitFor([&] { return !view->Input(1)->IsOn(); }, 10s));
  fake.clearRecords();
  ASSERT_TRUE(received("EG1R"));
  EXPECT_FALSE(view.isNull());
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

}  // namespace
