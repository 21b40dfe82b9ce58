// The main frame with the real worker against the fake controller: opening
// the link at creation, the connection pane, and closing the program while
// a job is on the wire.

#include "FakeShellHooks.h"
#include "ProgramHooks.h"

#include "link/ComThread.h"
#include "link/LinkTexts.h"
#include "link/TransferLine.h"
#include "platform/docview/Menus.h"
#include "shell/MainHooks.h"
#include "support/FakeController.h"
#include "support/SlowDriverClose.h"
#include "support/WaitFor.h"

#include "link/DlgInterface.h"
#include "link/InterfaceSheet.h"
#include "link/TcpSettingsPage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace shelltest;
using namespace std::chrono_literals;
namespace settings = platform::settings;

namespace {

class LinkFrameTest : public ShellTest {
 protected:
  void start(int controllerType, const QStringList& systemPorts = {}) {
    platform::writeInt(settings::StrgType, controllerType);
    frame = startProgram(app, m_hooks, systemPorts);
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
  // The same with the port closed: the controller cannot be asked, the
  // user's part runs once the worker is idle again.
  void runInterfaceSheetPortClosed(const std::function<void(comlink::CInterfaceSheet&)>& user) {
    QTimer::singleShot(0, [&] {
      auto* sheet = qobject_cast<comlink::CInterfaceSheet*>(QApplication::activeModalWidget());
      ASSERT_NE(sheet, nullptr);
      EXPECT_TRUE(testsupport::waitFor([&] { return m_hooks->worker()->CurrentRequest() == 0; }));
      QCoreApplication::processEvents();
      user(*sheet);
    });
    frame->ExecuteCommand(shell::ID_INTERFACE_SETTINGS);
  }
  // What the serial page shows: port, rate, data bits, parity, stop bits,
  // interval.
  static QStringList shownSerialSettings(QWidget& sheet) {
    using Page = comlink::CDlgInterface;
    return {control<QComboBox>(sheet, Page::IDC_PORT)->currentText(),
            control<QComboBox>(sheet, Page::IDC_BAUD)->currentText(),
            control<QComboBox>(sheet, Page::IDC_DATABITS)->currentText(),
            control<QComboBox>(sheet, Page::IDC_PARITY)->currentText(),
            control<QComboBox>(sheet, Page::IDC_STOPBITS)->currentText(),
            control<QLineEdit>(sheet, Page::IDC_INTERVAL_EDIT)->text()};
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

// A fresh profile opens the first port the system lists, not a "COM1" the
// machine may not have.
TEST_F(LinkFrameTest, FreshProfileOpensTheFirstPortTheSystemLists) {
  const QString port = fake.startPty();
  ASSERT_FALSE(port.isEmpty());
  start(shell::CONTROLLER_QTV, {port, QStringLiteral("/nonexistent/ttyKALVORIN1")});
  EXPECT_TRUE(paneBecomes(port + " <Open> 115200, n, 8, 1"));
  EXPECT_TRUE(app->hooks().IsLinkUsable());
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

// Where the system lists no port, the stored value's default is tried.
TEST_F(LinkFrameTest, FreshProfileWithoutSystemPortsTriesComOne) {
  start(shell::CONTROLLER_QTV, {});
  EXPECT_TRUE(testsupport::waitFor([&] {
    QCoreApplication::processEvents();
    return connectionPane().startsWith("COM1 <");
  }));
  if (!dialogs.messages().isEmpty()) {
    EXPECT_TRUE(dialogs.lastMessage().contains("Port: COM1 (/dev/ttyS0)"));
  }
}

// The message says why, names the port and where to choose another, in both
// languages.
TEST_F(LinkFrameTest, PortThatCannotOpenSaysWhichAndWhereToSetIt) {
  struct Case {
    int language;
    const char* reason;
    const char* hint;
  };
  for (const Case& c : {Case{0, "Dieses Gerät gibt es nicht (ausgesteckt oder falscher Name?).",
                             "Die Schnittstelle stellen Sie unter Optionen > Schnittstellenparameter ein."},
                        Case{1, "There is no such device (unplugged, or a wrong name?).",
                             "Set up the interface under Options > Interface Parameters."}}) {
    SCOPED_TRACE(c.language);
    platform::writeInt(settings::Language, c.language);
    platform::writeString(settings::ActiveCom, "/nonexistent/ttyKALVORIN");
    dialogs.clear();
    start(shell::CONTROLLER_QTV, {QStringLiteral("/nonexistent/ttyKALVORIN2")});
    EXPECT_TRUE(paneBecomes("/nonexistent/ttyKALVORIN <!CLOSED!> 115200, n, 8, 1"));
    ASSERT_TRUE(testsupport::waitFor([&] { return !dialogs.messages().isEmpty(); }));
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("Port kann nicht geöffnet werden!\n\n") +
                                         QString::fromUtf8(c.reason) +
                                         QStringLiteral("\n\nPort: /nonexistent/ttyKALVORIN\n") +
                                         QString::fromUtf8(c.hint));
    app.reset();
  }
}

TEST_F(LinkFrameTest, PortThatCannotOpenSaysSo) {
  platform::writeString(settings::ActiveCom, "/nonexistent/ttyKALVORIN");
  start(shell::CONTROLLER_QTV);
  EXPECT_TRUE(paneBecomes("/nonexistent/ttyKALVORIN <!CLOSED!> 115200, n, 8, 1"));
  // Shown once the reply handler has returned.
  ASSERT_TRUE(testsupport::waitFor([&] { return !dialogs.messages().isEmpty(); }));
  EXPECT_TRUE(dialogs.lastMessage().startsWith("Port kann nicht geöffnet werden!"));
  EXPECT_FALSE(app->hooks().IsLinkUsable());
  // Transmission commands then report the closed interface.
  dialogs.clear();
  app->OnTransmission(shell::ID_RECEIVE_PROGRAM);
  EXPECT_EQ(dialogs.lastMessage(), "Schnittstelle nicht geöffnet!");
}

// Another program holds the port (by flock, as terminal programs do): the
// box says so before it names the port.
TEST_F(LinkFrameTest, PortAnotherProgramHoldsSaysWhyItDidNotOpen) {
  const QString port = fake.startPty();
  ASSERT_FALSE(port.isEmpty());
  const int holder = ::open(QFile::encodeName(port).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  platform::writeString(settings::ActiveCom, port);
  start(shell::CONTROLLER_QTV);
  EXPECT_TRUE(paneBecomes(port + " <!CLOSED!> 115200, n, 8, 1"));
  ASSERT_TRUE(testsupport::waitFor([&] { return !dialogs.messages().isEmpty(); }));
  EXPECT_EQ(dialogs.lastMessage(),
            QStringLiteral("Port kann nicht geöffnet werden!\n\nEin anderes Programm benutzt die Schnittstelle.\n\nPort: ") +
                port + QStringLiteral("\nDie Schnittstelle stellen Sie unter Optionen > Schnittstellenparameter ein."));
  EXPECT_FALSE(app->hooks().IsLinkUsable());
  ::close(holder);
}

// The user applies the interface sheet while the port's device still holds
// output: the port closes beside the worker and its reopen is refused at
// once; the box says the port is still being closed and when to try again,
// the pane shows it closed. Once that close has ended, the sheet opens the
// port again. In German and in English.
TEST_F(LinkFrameTest, AReopenWhileThePortsLastCloseRunsSaysWhenToTryAgain) {
  const QString port = fake.startPty();
  ASSERT_FALSE(port.isEmpty());
  platform::writeString(settings::ActiveCom, port);
  start(shell::CONTROLLER_QTV);
  ASSERT_TRUE(paneBecomes(port + " <Open> 115200, n, 8, 1"));
  const struct {
    int language;
    const char* box;
    const char* closing;
    const char* where;
  } languages[] = {
      {platform::LANG_GERMAN, "Port kann nicht geöffnet werden!\n\n", "Die Schnittstelle wird noch geschlossen: ",
       "\n\nPort: "},
      {platform::LANG_ENGLISH, "Port kann nicht geöffnet werden!\n\n", "The port is still being closed: ",
       "\n\nPort: "},
  };
  for (const auto& language : languages) {
    SCOPED_TRACE(language.closing);
    platform::StringTable::instance().setLanguage(language.language);
    dialogs.clear();
    {
      testsupport::SlowDriverClose driver;
      runInterfaceSheet([](comlink::CInterfaceSheet& sheet) { sheet.accept(); });
      ASSERT_TRUE(testsupport::waitFor([&] { return !dialogs.messages().isEmpty(); }, 10s));
      // Told while that close still runs: the reopen did not wait for it.
      EXPECT_TRUE(comlink::detail::DeviceCloseRuns(port));
      const QString shown = dialogs.lastMessage();
      EXPECT_TRUE(shown.startsWith(QString::fromUtf8(language.box))) << shown.toStdString();
      EXPECT_TRUE(shown.contains(QString::fromUtf8(language.closing))) << shown.toStdString();
      bool named = false;
      for (qint64 seconds = 1; seconds <= 30; ++seconds)
        named = named || shown.contains(comlink::text::PortStillClosingText(seconds) + QString::fromUtf8(language.where) + port);
      EXPECT_TRUE(named) << shown.toStdString();
      EXPECT_TRUE(paneBecomes(port + " <!CLOSED!> 115200, n, 8, 1"));
      EXPECT_FALSE(app->hooks().IsLinkUsable());
    }
    ASSERT_TRUE(testsupport::waitFor([&] { return !comlink::detail::DeviceCloseRuns(port); }));
    dialogs.clear();
    runInterfaceSheetPortClosed([](comlink::CInterfaceSheet& sheet) { sheet.accept(); });
    EXPECT_TRUE(paneBecomes(port + " <Open> 115200, n, 8, 1"));
    EXPECT_TRUE(app->hooks().IsLinkUsable());
  }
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
  // The transfer's own job: it holds the line.
  comlink::TransferLine(*worker).PostJob(comlink::ReplyTarget(frame), comlink::MakeJobRequest("QTV_BUSY", {"S", "S", "S"}));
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

// A port that did not open: the sheet shows the stored settings, and a user
// who only picks another port keeps the stored rate and interval.
TEST_F(LinkFrameTest, InterfaceSheetWithThePortClosedShowsTheStoredSettings) {
  const QString port = fake.startPty();
  platform::writeString(settings::ActiveCom, "/nonexistent/ttyKALVORIN");
  platform::writeString(settings::ComParameter, "115200, e, 7, 2");
  platform::writeInt(settings::Interval, 50);
  start(shell::CONTROLLER_QTV);
  ASSERT_TRUE(paneBecomes("/nonexistent/ttyKALVORIN <!CLOSED!> 115200, e, 7, 2"));
  runInterfaceSheetPortClosed([&](comlink::CInterfaceSheet& sheet) {
    EXPECT_EQ(shownSerialSettings(sheet),
              QStringList({"/nonexistent/ttyKALVORIN", "115200", "7", "even", "2", "50 ms"}));
    control<QComboBox>(sheet, comlink::CDlgInterface::IDC_PORT)->setCurrentText(port);
    sheet.accept();
  });
  EXPECT_TRUE(paneBecomes(port + " <Open> 115200, e, 7, 2"));
  EXPECT_EQ(platform::readString(settings::ActiveCom), port);
  EXPECT_EQ(platform::readString(settings::ComParameter), "115200, e, 7, 2");
  EXPECT_EQ(platform::readInt(settings::Interval), 50);
  EXPECT_EQ(m_hooks->worker()->State().m_nPollIntervalMs, 50);
}

// The port typed into the port box is the port opened: the box completes
// nothing from its list (which holds the stored port, a longer name that
// begins with the typed one), and leaving the box keeps the typed text.
TEST_F(LinkFrameTest, TheTypedPortIsOpenedExactlyAsTyped) {
  const QString port = fake.startPty();
  const QString longer = port + "_unused";
  platform::writeString(settings::ActiveCom, longer);
  start(shell::CONTROLLER_QTV);
  ASSERT_TRUE(paneBecomes(longer + " <!CLOSED!> 115200, n, 8, 1"));
  fake.clearRecords();
  runInterfaceSheetPortClosed([&](comlink::CInterfaceSheet& sheet) {
    auto* box = control<QComboBox>(sheet, comlink::CDlgInterface::IDC_PORT);
    EXPECT_EQ(box->completer(), nullptr);
    QStringList listed;
    for (int i = 0; i < box->count(); ++i) listed << box->itemText(i);
    ASSERT_TRUE(listed.contains(longer));
    QLineEdit* field = box->lineEdit();
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : port) QTest::keyClicks(field, QString(c));
    EXPECT_EQ(box->currentText(), port);
    QTest::keyClick(field, Qt::Key_Tab);  // on to the next field
    EXPECT_EQ(box->currentText(), port);
    QStringList after;
    for (int i = 0; i < box->count(); ++i) after << box->itemText(i);
    EXPECT_EQ(after, listed);
    sheet.accept();
  });
  EXPECT_TRUE(paneBecomes(port + " <Open> 115200, n, 8, 1"));
  EXPECT_EQ(platform::readString(settings::ActiveCom), port);
  // The controller on the typed port gets the sheet's checksum command.
  EXPECT_TRUE(testsupport::waitFor([&] { return fake.commands().contains("0ITS0"); }, 10s));
}

// A pulled adapter: the sheet shows the port and settings it had.
TEST_F(LinkFrameTest, InterfaceSheetAfterAPulledAdapterShowsTheStoredSettings) {
  const QString port = fake.startPty();
  platform::writeString(settings::ActiveCom, port);
  platform::writeInt(settings::Interval, 50);
  start(shell::CONTROLLER_QTV);
  ASSERT_TRUE(paneBecomes(port + " <Open> 115200, n, 8, 1"));
  fake.closePty();
  ASSERT_TRUE(paneBecomes(port + " <!CLOSED!> 115200, n, 8, 1"));
  runInterfaceSheetPortClosed([&](comlink::CInterfaceSheet& sheet) {
    EXPECT_EQ(shownSerialSettings(sheet), QStringList({port, "115200", "8", "none", "1", "50 ms"}));
    sheet.reject();
  });
  EXPECT_EQ(platform::readString(settings::ComParameter), "115200, n, 8, 1");
  EXPECT_EQ(platform::readInt(settings::Interval), 50);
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

// The connection pane shows its whole text, however long the port's name,
// where the window has room, and never makes the window need more room.
TEST_F(LinkFrameTest, ConnectionPaneShowsItsWholeText) {
  const QString longName = QStringLiteral("/nonexistent/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
  platform::writeString(settings::ActiveCom, longName);
  platform::writeInt(settings::WithChkSum, 1);
  start(shell::CONTROLLER_QTV);
  ASSERT_TRUE(paneBecomes(longName + " <!CLOSED!> 115200, n, 8, 1 + CS"));
  frame->showNormal();
  frame->resize(2400, 900);
  QCoreApplication::processEvents();
  const int minimumWidthWithLongName = frame->minimumSizeHint().width();
  const QLabel* pane = frame->m_wndStatusBar->Pane(shell::STATUS_PANE_CONNECTION);
  // However long its text, the pane asks for no more than its own width as
  // its minimum.
  EXPECT_LE(pane->minimumSizeHint().width(), shell::MainPaneWidths(app->m_dScaleX)[shell::STATUS_PANE_CONNECTION]);
  // A label of the pane's kind without a width of its own needs this much.
  QLabel needed(pane->text());
  needed.setFont(pane->font());
  needed.setFrameStyle(pane->frameStyle());
  EXPECT_GE(pane->width(), needed.sizeHint().width());
  EXPECT_GT(pane->width(), shell::MainPaneWidths(app->m_dScaleX)[shell::STATUS_PANE_CONNECTION]);
  // A short text keeps the pane's own width.
  frame->SetPaneText(shell::STATUS_PANE_CONNECTION, "OFFLINE!");
  QCoreApplication::processEvents();
  EXPECT_EQ(pane->width(), shell::MainPaneWidths(app->m_dScaleX)[shell::STATUS_PANE_CONNECTION]);
  EXPECT_LE(frame->minimumSizeHint().width(), minimumWidthWithLongName);
  // However long the name, the window needs no more room for it than the
  // pane's own width.
  EXPECT_LE(minimumWidthWithLongName - frame->minimumSizeHint().width(),
            shell::MainPaneWidths(app->m_dScaleX)[shell::STATUS_PANE_CONNECTION]);
}

// Connect and Disconnect on the network page show in the pane at once, with
// the address connected to, before the sheet's OK.
TEST_F(LinkFrameTest, ConnectOnTheNetworkPageShowsInThePaneAtOnce) {
  const QString port = fake.startPty();
  const quint16 tcpPort = fake.startTcp();
  fake.withDevice([](testsupport::FakeDevice& d) { d.interfaceSettings["IT"] = "0"; });
  platform::writeString(settings::ActiveCom, port);
  platform::writeString(settings::IpAddressStrg, "192.168.250.1");
  platform::writeString(settings::PortStrg, "22222");
  start(shell::CONTROLLER_QTV);
  ASSERT_TRUE(paneBecomes(port + " <Open> 115200, n, 8, 1"));
  const QString online = QStringLiteral("Online: 127.0.0.1:%1").arg(tcpPort);
  runInterfaceSheet([&](comlink::CInterfaceSheet& sheet) {
    sheet.findChild<QTabWidget*>()->setCurrentIndex(1);
    control<QLineEdit>(sheet, comlink::CTCPSettingsStrg::IDC_IP_ADDRESS)->setText("127.0.0.1");
    control<QLineEdit>(sheet, comlink::CTCPSettingsStrg::IDC_PORT)->setText(QString::number(tcpPort));
    auto* connectButton = control<QPushButton>(sheet, comlink::CTCPSettingsStrg::IDC_CONNECT);
    connectButton->click();
    EXPECT_TRUE(paneBecomes(online));
    connectButton->click();
    EXPECT_TRUE(paneBecomes("OFFLINE!"));
    connectButton->click();
    EXPECT_TRUE(paneBecomes(online));
    sheet.accept();
  });
  EXPECT_EQ(connectionPane(), online);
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
