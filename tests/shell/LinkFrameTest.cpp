// The main frame with the real worker against the fake controller: opening
// the link at creation, the connection pane, and closing the program while
// a job is on the wire.

#include "FakeShellHooks.h"
#include "ProgramHooks.h"

#include "link/ComThread.h"
#include "platform/docview/Menus.h"
#include "shell/MainHooks.h"
#include "support/FakeController.h"
#include "support/WaitFor.h"

#include "link/DlgInterface.h"
#include "link/InterfaceSheet.h"
#include "link/TcpSettingsPage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace shelltest;
using namespace std::chrono_literals;
namespace settings = platform::settings;

namespace {

class LinkFrameTest : public ShellTest {
 protected:
  void start(int controllerType) {
    platform::writeInt(settings::StrgType, controllerType);
    frame = startProgram(app, m_hooks);
    ASSERT_NE(frame, nullptr);
  }
  void TearDown() override {
    app.reset();
    ShellTest::TearDown();
  }
  QString connectionPane() const {
    return frame->m_wndStatusBar->GetPaneText(shell::STATUS_PANE_CONNECTION);
  }
  bool paneBecomes(const QString& text) {
    return testsupport::waitFor([&] { return connectionPane() == text; }, 10s);
  }

  // Runs Options > Interface Parameters; the user's part runs on the open
  // sheet once the controller's interface information has arrived.
  void runInterfaceSheet(const std::function<void(comlink::CInterfaceSheet&)>& user) {
    QTimer::singleShot(0, [&] {
      auto* sheet = qobject_cast<comlink::CInterfaceSheet*>(QApplication::activeModalWidget());
      ASSERT_NE(sheet, nullptr);
      // The information request has been answered once the worker is idle
      // after the checksum query.
      EXPECT_TRUE(testsupport::waitFor([&] {
        return fake.commands().size() > 0 && fake.commands().last().endsWith("ITR") &&
               m_hooks->worker()->CurrentRequest() == 0;
      }));
      QCoreApplication::processEvents();
      user(*sheet);
    });
    frame->ExecuteCommand(shell::ID_INTERFACE_SETTINGS);
  }
  template <class Widget>
  static Widget* control(QWidget& sheet, int id) {
    return sheet.findChild<Widget*>(QString::number(id));
  }

  testsupport::FakeController fake{testsupport::FakeFamily::Qtv};
  ProgramHooks* m_hooks = nullptr;
  CMainFrame* frame = nullptr;
};

}  // namespace

TEST_F(LinkFrameTest, SerialLinkOpensAtCreationAndShowsThePort) {
  const QString port = fake.startPty();
  ASSERT_FALSE(port.isEmpty());
  platform::writeString(settings::ActiveCom, port);
  start(shell::CONTROLLER_QTV);
  EXPECT_TRUE(paneBecomes(port + " <Open> 115200, n, 8, 1"));
  EXPECT_TRUE(app->hooks().IsLinkUsable());
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

// A pulled adapter: the pane says closed at once, the user is told once.
TEST_F(LinkFrameTest, VanishedSerialDeviceShowsThePortClosed) {
  const QString port = fake.startPty();
  platform::writeString(settings::ActiveCom, port);
  start(shell::CONTROLLER_QTV);
  ASSERT_TRUE(paneBecomes(port + " <Open> 115200, n, 8, 1"));
  fake.closePty();
  EXPECT_TRUE(paneBecomes(port + " <!CLOSED!> 115200, n, 8, 1"));
  ASSERT_TRUE(testsupport::waitFor([&] { return dialogs.messages().size() == 1; }));
  EXPECT_EQ(dialogs.lastMessage(),
            "Die serielle Schnittstelle ist nicht mehr erreichbar (Gerät entfernt?) und wurde geschlossen.");
  EXPECT_FALSE(app->hooks().IsLinkUsable());
}

TEST_F(LinkFrameTest, ChecksumIsShownWhenStoredOrWxp) {
  const QString port = fake.startPty();
  platform::writeString(settings::ActiveCom, port);
  platform::writeInt(settings::WithChkSum, 1);
  platform::writeString(settings::ComParameter, "57600, n, 8, 1");
  start(shell::CONTROLLER_ZRB_YKD);
  EXPECT_TRUE(paneBecomes(port + " <Open> 57600, n, 8, 1 + CS"));
}

TEST_F(LinkFrameTest, PortThatCannotOpenSaysSo) {
  platform::writeString(settings::ActiveCom, "/nonexistent/ttyKALVORIN");
  start(shell::CONTROLLER_QTV);
  EXPECT_TRUE(paneBecomes("/nonexistent/ttyKALVORIN <!CLOSED!> 115200, n, 8, 1"));
  EXPECT_EQ(dialogs.lastMessage(), "Port kann nicht geöffnet werden!");
  EXPECT_FALSE(app->hooks().IsLinkUsable());
  // Transmission commands then report the closed interface.
  dialogs.clear();
  app->OnTransmission(shell::ID_RECEIVE_PROGRAM);
  EXPECT_EQ(dialogs.lastMessage(), "Schnittstelle nicht geöffnet!");
}

TEST_F(LinkFrameTest, ControllerEthernetShowsOnlineWithAddressAndPort) {
  const quint16 port = fake.startTcp();
  ASSERT_NE(port, 0);
  platform::writeInt(settings::IsEthernet, 2);
  platform::writeString(settings::IpAddressStrg, "127.0.0.1");
  platform::writeString(settings::PortStrg, QString::number(port));
  start(shell::CONTROLLER_WXP);
  EXPECT_TRUE(paneBecomes(QStringLiteral("Online: 127.0.0.1:%1").arg(port)));
  const comlink::LinkState link = m_hooks->worker()->State();
  EXPECT_EQ(link.m_nLinkKind, comlink::LINK_CONTROLLER_TCP);
  EXPECT_TRUE(link.m_bChecksum);
  EXPECT_EQ(link.m_nPollIntervalMs, 50);
  EXPECT_TRUE(app->hooks().IsLinkUsable());
}

TEST_F(LinkFrameTest, RefusedControllerConnectionStaysOffline) {
  quint16 port = 0;
  {
    testsupport::FakeController gone;
    port = gone.startTcp();
  }
  platform::writeInt(settings::IsEthernet, 2);
  platform::writeString(settings::PortStrg, QString::number(port));
  start(shell::CONTROLLER_QTV);
  ASSERT_TRUE(testsupport::waitFor([&] { return !dialogs.messages().isEmpty(); }, 10s));
  EXPECT_EQ(connectionPane(), "OFFLINE!");
}

TEST_F(LinkFrameTest, IsEthernetOneOpensNoLink) {
  const QString port = fake.startPty();
  platform::writeString(settings::ActiveCom, port);
  platform::writeInt(settings::IsEthernet, 1);
  start(shell::CONTROLLER_QTV);
  // A request queued behind anything the frame posted has been handled.
  comlink::CComThread* worker = m_hooks->worker();
  worker->SetTimeoutMs(5000);
  ASSERT_TRUE(testsupport::waitFor([&] { return worker->CurrentRequest() == 0; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(connectionPane(), " ");
  EXPECT_FALSE(worker->State().m_bOpen);
  EXPECT_FALSE(app->hooks().IsLinkUsable());
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(LinkFrameTest, ClosingWhileAJobIsOnTheWireEndsSoon) {
  const QString port = fake.startPty();
  platform::writeString(settings::ActiveCom, port);
  start(shell::CONTROLLER_QTV);
  ASSERT_TRUE(paneBecomes(port + " <Open> 115200, n, 8, 1"));
  comlink::CComThread* worker = m_hooks->worker();
  // The controller keeps silent; the worker waits up to a minute per command.
  fake.setStandingFault({testsupport::FakeFault::NoAnswer});
  worker->SetTimeoutMs(60000);
  dialogs.answerMessage(platform::IDYES);
  app->OnTransmission(shell::ID_DELETE_REGISTER);
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.frameCount() > 0; }));
  ASSERT_EQ(worker->CurrentRequest(), comlink::UM_COMTHREAD_JOB);

  QElapsedTimer closing;
  closing.start();
  frame->close();
  app.reset();
  EXPECT_LT(closing.elapsed(), 10000);
  EXPECT_FALSE(worker == nullptr);
}

TEST_F(LinkFrameTest, WorkerStepsTheProgressBarWhileATransferRuns) {
  const QString port = fake.startPty();
  platform::writeString(settings::ActiveCom, port);
  start(shell::CONTROLLER_QTV);
  ASSERT_TRUE(paneBecomes(port + " <Open> 115200, n, 8, 1"));
  shell::CProgressCtrl* progress = frame->CreateProgressBar();
  progress->SetRange32(0, 10);
  progress->SetStep(1);

  app->hooks().PostFrameJob({"QTV_IDLE", "S"});
  comlink::CComThread* worker = m_hooks->worker();
  ASSERT_TRUE(testsupport::waitFor(
      [&] { return fake.frameCount() == 1 && worker->CurrentRequest() == 0; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(progress->GetPos(), 0);
  app->m_bTransferBusy = true;
  app->hooks().PostFrameJob({"QTV_BUSY", "S", "S", "S"});
  EXPECT_TRUE(testsupport::waitFor([&] { return progress->GetPos() == 3; }))
      << progress->GetPos() << " frames " << fake.frameCount();
  EXPECT_EQ(fake.frameCount(), 4);
  app->m_bTransferBusy = false;
}

TEST_F(LinkFrameTest, InterfaceSheetStoresTheSerialSettingsAndReopensThePort) {
  const QString port = fake.startPty();
  fake.withDevice([](testsupport::FakeDevice& d) { d.interfaceSettings["IT"] = "0"; });
  platform::writeString(settings::ActiveCom, port);
  start(shell::CONTROLLER_QTV);
  ASSERT_TRUE(paneBecomes(port + " <Open> 115200, n, 8, 1"));
  runInterfaceSheet([](comlink::CInterfaceSheet& sheet) {
    control<QComboBox>(sheet, comlink::CDlgInterface::IDC_BAUD)->setCurrentText("57600");
    control<QComboBox>(sheet, comlink::CDlgInterface::IDC_CHECKSUM)->setCurrentIndex(1);
    sheet.accept();
  });
  EXPECT_TRUE(paneBecomes(port + " <Open> 57600, n, 8, 1 + CS"));
  EXPECT_TRUE(testsupport::waitFor([&] { return !fake.commands().isEmpty() && fake.commands().last().endsWith("ITS1"); }));
  EXPECT_EQ(platform::readString(settings::ComParameter), "57600, n, 8, 1");
  EXPECT_EQ(platform::readString(settings::ActiveCom), port);
  EXPECT_EQ(platform::readInt(settings::WithChkSum), 1);
  EXPECT_EQ(platform::readInt(settings::IsEthernet), 0);
  EXPECT_EQ(platform::readInt(settings::Interval), 150);
  EXPECT_EQ(m_hooks->worker()->State().m_nPollIntervalMs, 150);
  EXPECT_TRUE(fake.lineRates().contains(57600));
}

TEST_F(LinkFrameTest, InterfaceSheetCancelPutsTheLinkBack) {
  const QString port = fake.startPty();
  fake.setAddress("0");  // the bus address the program starts with
  fake.withDevice([](testsupport::FakeDevice& d) { d.interfaceSettings["IT"] = "0"; });
  platform::writeString(settings::ActiveCom, port);
  start(shell::CONTROLLER_QTV);
  ASSERT_TRUE(paneBecomes(port + " <Open> 115200, n, 8, 1"));
  runInterfaceSheet([](comlink::CInterfaceSheet& sheet) {
    // The controller's checksum mode arrived through the worker.
    EXPECT_EQ(control<QLineEdit>(sheet, comlink::CDlgInterface::IDC_RATE3)->text(), "0");
    sheet.findChild<QTabWidget*>()->setCurrentIndex(1);  // the network page
    sheet.reject();
  });
  EXPECT_TRUE(testsupport::waitFor([&] {
    const comlink::LinkState link = m_hooks->worker()->State();
    return link.m_nLinkKind == comlink::LINK_SERIAL && link.m_bOpen;
  }));
  EXPECT_EQ(platform::readInt(settings::IsEthernet), 0);
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(LinkFrameTest, InterfaceSheetStoresTheControllerAddress) {
  const QString port = fake.startPty();
  const quint16 tcpPort = fake.startTcp();
  fake.withDevice([](testsupport::FakeDevice& d) { d.interfaceSettings["IT"] = "0"; });
  platform::writeString(settings::ActiveCom, port);
  start(shell::CONTROLLER_QTV);
  ASSERT_TRUE(paneBecomes(port + " <Open> 115200, n, 8, 1"));
  runInterfaceSheet([tcpPort](comlink::CInterfaceSheet& sheet) {
    sheet.findChild<QTabWidget*>()->setCurrentIndex(1);
    control<QLineEdit>(sheet, comlink::CTCPSettingsStrg::IDC_IP_ADDRESS)->setText("127.0.0.1");
    control<QLineEdit>(sheet, comlink::CTCPSettingsStrg::IDC_PORT)->setText(QString::number(tcpPort));
    sheet.accept();
  });
  EXPECT_EQ(platform::readInt(settings::IsEthernet), 2);
  EXPECT_EQ(platform::readString(settings::IpAddressStrg), "127.0.0.1");
  EXPECT_EQ(platform::readString(settings::PortStrg), QString::number(tcpPort));
  EXPECT_TRUE(testsupport::waitFor([&] {
    const comlink::LinkState link = m_hooks->worker()->State();
    return link.m_nLinkKind == comlink::LINK_CONTROLLER_TCP && !link.m_bOpen;
  }));
}

TEST_F(LinkFrameTest, RelayWindowTurnsRelayModeOnWhileOpen) {
  const QString port = fake.startPty();
  platform::writeString(settings::ActiveCom, port);
  start(shell::CONTROLLER_QTV);
  ASSERT_TRUE(paneBecomes(port + " <Open> 115200, n, 8, 1"));
  bool relayWhileOpen = false;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    relayWhileOpen = testsupport::waitFor([&] { return m_hooks->worker()->State().m_bRelayServer; });
    dialog->close();
  });
  frame->ExecuteCommand(shell::ID_RELAY_SERVER);
  EXPECT_TRUE(relayWhileOpen);
  EXPECT_TRUE(testsupport::waitFor([&] { return !m_hooks->worker()->State().m_bRelayServer; }));
}

// Options > Comm Server reaches the relay window: nothing else issues its
// command.
TEST_F(LinkFrameTest, RelayWindowOpensFromTheOptionsMenu) {
  start(shell::CONTROLLER_QTV);
  QAction* entry = platform::findCommandAction(frame->menuBar(), shell::ID_RELAY_SERVER);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->text(), platform::LoadResString(shell::kMenuTextBase + shell::ID_RELAY_SERVER));
  EXPECT_FALSE(entry->text().isEmpty());
  QString title;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    dialog->close();
  });
  entry->trigger();
  EXPECT_EQ(title, "Comm Server");
}
