// The QTV and ZRB/YKD transfers and the program list with everything real
// between them and the fake controller: the application's commands, the
// engines, the main frame routing the replies, the worker thread and the
// link on a pseudo-terminal or on loopback TCP.

#include "documents/ParameterFiles.h"
#include "shell/ProgramHooks.h"
#include "documents/ParameterView.h"
#include "documents/RegisterView.h"
#include "link/ComThread.h"
#include "link/LinkTexts.h"
#include "panels/PanelClasses.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/docview/Commands.h"
#include "platform/docview/Document.h"
#include "platform/docview/MdiChildFrame.h"
#include "shell/MainFrame.h"
#include "shell/ShellIds.h"
#include "shell/TavriloCommApp.h"
#include "support/FakeController.h"
#include "support/ScriptedDialogs.h"
#include "support/WaitFor.h"
#include "transfer/DlgRecProgram.h"
#include "transfer/EngineHooks.h"
#include "transfer/QtEngineServices.h"
#include "transfer/TransferTexts.h"
#include "DriveModal.h"
#include "LinkTestHooks.h"
#include "UserInput.h"

#include <QApplication>
#include <QLabel>
#include <QFontMetrics>
#include <QTest>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
using namespace transfer;
using testsupport::FakeFamily;
using testsupport::FakeFault;
namespace settings = platform::settings;

namespace {

using TestHooks = transfertest::LinkTestHooks;

using transfertest::Transport;

// One row of the suite at the end of the file. perSet is the number of parameters of one axis, and
// the expected command counts are built from it: with 49 and two axes a parameter receive is 1 + 2
// * 49 = 99 commands.
struct LinkCase {
  const char* name;
  Transport transport;
  int controllerType;
  FakeFamily family;
  int perSet;
};

// The lookup follows the language set at the moment of the call, so expected texts have to be
// fetched after startLink has switched to English.
QString text(unsigned id) { return platform::LoadResString(id); }

using transfertest::clearSettingsStore;

// Declared ahead because runWithFault takes it by reference inside the class, while the struct
// itself follows further down, next to the table that uses it.
struct FaultPoint;

// Each case sets up the fake device, starts a chain with run() or a frame command, and then
// compares the exact commands the fake recorded with the exact messages the scripted dialogs
// caught. Both records are emptied at the end of startLink, so whatever the program sends or shows
// while starting does not count.
class TransferOverLink : public testing::TestWithParam<LinkCase> {
 protected:
  // The parameter folder is in place before the program starts. A fatal failure inside startLink,
  // called from here, keeps the test body from running.
  void SetUp() override {
    documents::SetParameterNameFolder(QStringLiteral(KALVORIN_PARAMETER_DIR));
    startLink();
  }
  // A fresh fake controller and program, linked to each other.
  void startLink() {
    // The old program goes first: it must not be running when its settings are wiped or when the
    // fake controller it is linked to is replaced below. On the first call there is none and the
    // reset does nothing.
    app.reset();
    clearSettingsStore();
    m_fake = std::make_unique<testsupport::FakeController>();
    fake().setFamily(GetParam().family);
    testsupport::installTransferCommands(fake());
    // The link settings are written after the store was cleared, which would wipe them, and before
    // the program starts, because it opens the link without any further command from the test.
    ASSERT_TRUE(transfertest::linkSettingsFor(fake(), GetParam().transport));
    platform::writeInt(settings::StrgType, GetParam().controllerType);
    platform::writeString(settings::StrgAddr, QString());
    frame = shelltest::startProgram(app, m_hooks);
    ASSERT_NE(frame, nullptr);
    // The two transports are ready at different flags: the pseudo-terminal counts as up when the
    // port is open, TCP only when the connection stands.
    ASSERT_TRUE(testsupport::waitFor([&] {
      const comlink::LinkState state = worker()->State();
      return GetParam().transport == Transport::Pty ? state.m_bOpen : state.m_bConnected;
    }, 20s));
    ASSERT_TRUE(transfertest::linkOpened(*frame, *worker(), GetParam().transport));
    // Only now, with the link up, is English chosen and the record of messages and commands
    // emptied. The cases compare whole lists, so one left-over start-up command would make them
    // fail.
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    dialogs.clear();
    fake().clearRecords();
  }
  // The program goes while the fake controller still exists, since m_fake is released later with
  // the fixture. The string table is shared by the whole process, so German is put back for the
  // tests that follow.
  void TearDown() override {
    app.reset();
    documents::SetParameterNameFolder(QString());
    platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
    clearSettingsStore();
  }

  testsupport::FakeController& fake() { return *m_fake; }
  comlink::CComThread* worker() const { return m_hooks->Worker(); }
  int perSet() const { return GetParam().perSet; }
  QString job(const char* step) const {
    return (GetParam().controllerType == comlink::CONTROLLER_QTV ? "QTV_" : "ZRB_") + QString(step);
  }
  // The transfer has ended: busy flag clear and no job of the engines out.
  bool ended() const {
    // Both engines are asked whatever the controller type, so one condition serves every row. It
    // is also true when nothing was started, which means a case must look at the commands or
    // messages to know that a chain ran.
    return !app->m_bTransferBusy && !app->m_qtv->m_family.JobInFlight() && !app->m_zrb->m_family.JobInFlight();
  }
  // Starts a chain through the application's own command handler and waits for its end. The last
  // processEvents delivers what was still queued when the busy flag cleared. A time-out here is a
  // fatal failure, but it returns from run() only; the calling case goes on.
  void run(int command) {
    app->OnTransmission(command);
    ASSERT_TRUE(testsupport::waitFor([&] { return ended(); }, 60s));
    QCoreApplication::processEvents();
  }
  // Gives null both when no child window is open and when the active one holds another kind of
  // view. The checks for a null register view therefore say that none is active.
  template <class View>
  View* activeView() const {
    platform::MdiChildFrame* child = frame->MDIGetActive();
    return child ? qobject_cast<View*>(child->GetActiveView()) : nullptr;
  }
  QStringList shownMessages() const {
    QStringList texts;
    for (const auto& message : dialogs.messages()) texts << message.text;
    return texts;
  }
  // Every call writes the same path and truncates it, so a case has one source file at a time and
  // a second call replaces the first content. Lines end in CR LF.
  QString writeFile(const QList<QByteArray>& lines) {
    const QString path = dir.filePath(QStringLiteral("source.dat"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QByteArray& line : lines) file.write(line + "\r\n");
    return path;
  }
  QStringList runWithFault(const FaultPoint& point, FakeFault::Kind fault);
  // The start of the one message of a register receive cut short.
  static QString cutShortText(int arrived) {
    // The two arg() calls fill the lowest placeholders, %1 and %2, and leave %3, the reason, in
    // place. Cutting there gives a beginning that fits whatever the reason is.
    const QString whole = text(IDS_REGISTER_LIST_INCOMPLETE).arg(arrived).arg(1000);
    return whole.left(whole.indexOf(QLatin1String("%3")));
  }
  // The format holds one %d, counted from 1: numbered("R%dR", 1000) gives R1R to R1000R.
  static QStringList numbered(const char* format, int count) {
    QStringList commands;
    for (int k = 1; k <= count; ++k) commands << QString::asprintf(format, k);
    return commands;
  }

  // Members are destroyed in reverse order, so the program goes before the fake controller it
  // talks to and before the scripted dialogs that answer for it. Keep app below both.
  testsupport::ScriptedDialogs dialogs;
  std::unique_ptr<testsupport::FakeController> m_fake;
  std::unique_ptr<CTavriloCommApp> app;
  // Filled by startProgram and not owned here. It is valid only as long as the program that
  // startLink created last.
  TestHooks* m_hooks = nullptr;
  CMainFrame* frame = nullptr;
  QTemporaryDir dir;
  // Last, so a dialog driver of the case goes before the program does.
  transfertest::ModalDrivers modals;
};

TEST_P(TransferOverLink, ParameterReceiveOpensTheValues) {
  // Only the very first and the very last parameter in reading order get a value. Finding them at
  // the two ends of the view shows that neither axis nor order was mixed up on the way.
  fake().withDevice([&](testsupport::FakeDevice& device) {
    device.axes = 2;
    device.parameters["1P1"] = "11";
    device.parameters[QStringLiteral("2P%1").arg(perSet()).toLatin1()] = "-7";
  });
  run(shell::ID_RECEIVE_PARAMETER);
  // One "S" goes out before the reads, and its answer tells how many axes to walk. The reads then
  // run axis by axis: 1P1R to 1P49R, then 2P1R to 2P49R for a row with 49.
  QStringList expected{"S"};
  for (int axis = 1; axis <= 2; ++axis) {
    for (int parameter = 1; parameter <= perSet(); ++parameter) expected << QStringLiteral("%1P%2R").arg(axis).arg(parameter);
  }
  QStringList sent;
  for (const QByteArray& command : fake().commands()) sent << QString::fromLatin1(command);
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(sent.size(), 1 + 2 * perSet());
  // Only the presence of the success text is checked here, so another message beside it does not
  // fail the case.
  EXPECT_TRUE(shownMessages().contains(text(IDS_ALL_PARAMETERS_RECEIVED))) << shownMessages().join('|').toStdString();
  auto* view = activeView<documents::CParameterView>();
  ASSERT_NE(view, nullptr);
  const QStringList values = view->ValueTexts();
  ASSERT_EQ(values.size(), 2 * perSet());
  EXPECT_EQ(values.first(), "11");
  EXPECT_EQ(values.last(), "-7");
  EXPECT_FALSE(app->m_bParametersReceived);
  EXPECT_TRUE(frame->m_wndProgress.isNull());
  EXPECT_EQ(frame->m_wndStatusBar->GetPaneText(shell::STATUS_PANE_MESSAGE), text(IDS_READY));
}

TEST_P(TransferOverLink, ParameterSendFromAFileEndsWithSA) {
  // The file has two full sets of values, then a "$" line and a help line for each parameter. The
  // number of values decides the axes: 98 values at 49 per set make two. The lines after them must
  // not be sent, hence the exact count of 2 * perSet() + 1 below.
  QList<QByteArray> lines;
  for (int k = 1; k <= 2 * perSet(); ++k) lines << QByteArray::number(1000 + k);
  for (int k = 1; k <= perSet(); ++k) lines << "$" + QByteArray::number(k) + ",1" << "help";
  dialogs.answerFile(writeFile(lines));
  run(shell::ID_SEND_PARAMETER);
  const QList<QByteArray> commands = fake().commands();
  ASSERT_EQ(commands.size(), 2 * perSet() + 1);
  EXPECT_EQ(commands.first(), "1P1S1001");
  EXPECT_EQ(commands.at(perSet()), "2P1S" + QByteArray::number(1001 + perSet()));
  EXPECT_EQ(commands.last(), "SA");
  EXPECT_EQ(shownMessages(), QStringList{text(IDS_ALL_PARAMETERS_SENT)});
  // "SA" makes the fake device store its parameters. One store shows that it went out once, after
  // all the values, and not once for each axis.
  int stores = 0;
  fake().withDevice([&](testsupport::FakeDevice& device) { stores = device.parameterStores; });
  EXPECT_EQ(stores, 1);
}

TEST_P(TransferOverLink, RegisterReceiveOpensARegisterView) {
  fake().withDevice([](testsupport::FakeDevice& device) {
    device.registers[1] = "5";
    device.registers[1000] = "77";
  });
  run(shell::ID_RECEIVE_REGISTER);
  QStringList sent;
  for (const QByteArray& command : fake().commands()) sent << QString::fromLatin1(command);
  EXPECT_EQ(sent, numbered("R%dR", 1000));
  EXPECT_EQ(shownMessages(), QStringList{text(IDS_ALL_REGISTERS_RECEIVED)});
  auto* view = activeView<documents::CRegisterView>();
  ASSERT_NE(view, nullptr);
  // Column 1 holds the values and column 2 the comments. Rows count from 0, so register 1000 is at
  // index 999.
  const QStringList values = view->ColumnTexts(1);
  ASSERT_GE(values.size(), 1000);
  EXPECT_EQ(values.first(), "5");
  EXPECT_EQ(values.at(999), "77");
}

TEST_P(TransferOverLink, RegisterSendOfA1200ValueFileSaysWhatWasLeftOut) {
  QList<QByteArray> lines;
  for (int k = 1; k <= 1200; ++k) lines << QByteArray::number(k * 2);
  dialogs.answerFile(writeFile(lines));
  run(shell::ID_SEND_REGISTER);
  QStringList sent;
  for (const QByteArray& command : fake().commands()) sent << QString::fromLatin1(command);
  ASSERT_EQ(sent.size(), 1000);
  EXPECT_EQ(sent.first(), "R1S2");
  EXPECT_EQ(sent.last(), "R1000S2000");
  EXPECT_EQ(shownMessages(), QStringList({text(IDS_ALL_REGISTERS_SENT), text(IDS_REGISTERS_LEFT_OUT).arg(200)}));
  int stored = 0;
  fake().withDevice([&](testsupport::FakeDevice& device) { stored = device.registers.size(); });
  EXPECT_EQ(stored, 1000);
}

// A register file the register view saved goes out as its values only,
// with comments or without: neither the closing start block nor a comment
// becomes a register value.
TEST_P(TransferOverLink, RegisterSendOfAFileTheRegisterViewSavedSendsOnlyTheValues) {
  fake().withDevice([](testsupport::FakeDevice& device) {
    for (int k = 1; k <= 1000; ++k) device.registers[k] = QByteArray::number(k * 10);
  });
  QStringList expected;
  for (int k = 1; k <= 1000; ++k) expected << QStringLiteral("R%1S%2").arg(k).arg(k * 10);
  ASSERT_TRUE(transfertest::activate(frame));
  // Each pass goes the whole way round: receive, save, close, send the saved file. The device
  // keeps its values between the passes, so both expect the same thousand commands.
  for (const bool commented : {false, true}) {
    SCOPED_TRACE(commented ? "with a comment" : "without comments");
    dialogs.clear();
    run(shell::ID_RECEIVE_REGISTER);
    auto* view = activeView<documents::CRegisterView>();
    ASSERT_NE(view, nullptr);
    if (commented) {
      // The comment of register 2, typed into its cell.
      transfertest::pressKey(view->m_pGrid, Qt::Key_Down);
      // Down has moved from register 1 to register 2, and Right moves from the value column to the
      // comment column. Typing without this step would overwrite a value.
      transfertest::pressKey(view->m_pGrid, Qt::Key_Right);
      transfertest::typeKeys(view->m_pGrid, QStringLiteral("set point"));
      transfertest::pressKey(view->m_pGrid, Qt::Key_Return);
      // Row index 1 is register 2. Asserted before saving, because an edit that was not taken over
      // would turn this pass into a second run without comments.
      ASSERT_EQ(view->ColumnTexts(2).value(1), QStringLiteral("set point"));
    }
    const QString path = dir.filePath(commented ? QStringLiteral("commented.are") : QStringLiteral("plain.are"));
    dialogs.answerFile(path);
    frame->ExecuteCommand(platform::cmd::FileSaveAs);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.contains("<START>"));
    EXPECT_EQ(bytes.contains("set point"), commented);
    // The view has to be closed before the send, so that the values come from the file just saved
    // and not from an open document.
    frame->ExecuteCommand(platform::cmd::FileClose);
    ASSERT_EQ(activeView<documents::CRegisterView>(), nullptr);

    // The receive above left a thousand read commands and its success message in the records, and
    // the comparisons below expect those of the send alone.
    fake().clearRecords();
    dialogs.clear();
    dialogs.answerFile(path);
    run(shell::ID_SEND_REGISTER);
    QStringList sent;
    for (const QByteArray& command : fake().commands()) sent << QString::fromLatin1(command);
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(shownMessages(), QStringList{text(IDS_ALL_REGISTERS_SENT)});
  }
}

// A place in a chain where a fault strikes: the chain's command and the
// 0-based index of the command (over all jobs of the chain) that meets it.
struct FaultPoint {
  const char* name;
  int command;
  int faultAt;
  // True for the two sends, which ask for a file; runWithFault then writes one and queues its path
  // as the answer.
  bool needsFile;
};

// Every job of the chains: the "S" job at its only command, the others at
// their third (the parameter send's five values precede "SA").
constexpr FaultPoint kFaultPoints[] = {
    {"parameter receive, S", shell::ID_RECEIVE_PARAMETER, 0, false},
    {"parameter receive, reads", shell::ID_RECEIVE_PARAMETER, 3, false},
    {"parameter send, writes", shell::ID_SEND_PARAMETER, 2, true},
    {"parameter send, SA", shell::ID_SEND_PARAMETER, 5, true},
    {"register receive", shell::ID_RECEIVE_REGISTER, 2, false},
    {"register send", shell::ID_SEND_REGISTER, 2, true},
};

// Runs the chain with the fault at its point; the messages shown.
QStringList TransferOverLink::runWithFault(const FaultPoint& point, FakeFault::Kind fault) {
  dialogs.clear();
  fake().clearRecords();
  // Queued entries are used up one per command, and an empty one lets its command be answered
  // normally. For faultAt 2 two empty ones go first, so R1R and R2R are answered and R3R meets the
  // fault.
  for (int k = 0; k < point.faultAt; ++k) fake().queueFault({});
  fake().queueFault({fault});
  if (point.needsFile) {
    QList<QByteArray> lines;
    // Five values are fewer than one set, so "SA" follows as the sixth command, index 5, where the
    // table places its fault. The same file serves the register send, whose third command is hit.
    for (int k = 1; k <= 5; ++k) lines << QByteArray::number(k);
    for (int k = 1; k <= perSet(); ++k) lines << "$" + QByteArray::number(k) + ",0";
    dialogs.answerFile(writeFile(lines));
  }
  run(point.command);
  const QStringList shown = shownMessages();
  // All four success texts are checked for every chain, so a chain that reports the success of
  // another one is caught too.
  for (const unsigned success : {IDS_ALL_PARAMETERS_RECEIVED, IDS_ALL_PARAMETERS_SENT,
                                 IDS_ALL_REGISTERS_RECEIVED, IDS_ALL_REGISTERS_SENT}) {
    EXPECT_FALSE(shown.contains(text(success))) << shown.join('|').toStdString();
  }
  EXPECT_FALSE(app->m_bTransferBusy);
  EXPECT_TRUE(frame->m_wndProgress.isNull());
  return shown;
}

// A time-out or a refusal in each job: the chain ends with one message for
// it, no success, the busy flag clear and the progress bar gone.
TEST_P(TransferOverLink, FaultsEndEveryChainCleanly) {
  const std::pair<FakeFault::Kind, QString> faults[] = {
      {FakeFault::NoAnswer, text(IDS_INTERFACE_TIMEOUT)},
      {FakeFault::Nak, text(IDS_COMMAND_REFUSED)},
  };
  // Each chain has to sit out a real time-out once in this case, so the wait is made short.
  worker()->SetTimeoutMs(400);
  for (const FaultPoint& point : kFaultPoints) {
    for (const auto& [fault, message] : faults) {
      SCOPED_TRACE(std::string(point.name) + (fault == FakeFault::Nak ? " NAK" : " time-out"));
      const QStringList shown = runWithFault(point, fault);
      // Only the part before the first placeholder is compared; a text without one is taken whole,
      // since left(-1) returns the full string. The search uses contains because a register
      // receive carries the reason inside its own message.
      const QString start = message.left(message.indexOf('%'));
      const qsizetype matching =
          std::count_if(shown.begin(), shown.end(), [&start](const QString& t) { return t.contains(start); });
      EXPECT_EQ(matching, 1) << shown.join('|').toStdString();
      if (point.command == shell::ID_RECEIVE_REGISTER) {
        // A register list cut short: one message with how many arrived and
        // why, and no document that could pass for the whole list.
        EXPECT_EQ(shown.size(), 1) << shown.join('|').toStdString();
        // The two faults end differently. A time-out at the third read stops the list with 2
        // registers. A refusal costs only that one register and the reading goes on, so 999 of
        // 1000 arrive.
        EXPECT_TRUE(shown.value(0).startsWith(cutShortText(fault == FakeFault::Nak ? 999 : 2)))
            << shown.join('|').toStdString();
        EXPECT_EQ(activeView<documents::CRegisterView>(), nullptr);
      }
      // Close the documents a chain opened.
      while (platform::MdiChildFrame* child = frame->MDIGetActive()) {
        // With the modified flag clear, closing asks nothing about saving. The child is deleted at
        // once so that MDIGetActive moves on to the next one. A parameter view left open would be
        // sent by the next parameter send in place of the file.
        if (auto* document = child->GetActiveDocument()) document->SetModifiedFlag(false);
        child->close();
        delete child;
      }
    }
  }
}

// The peer goes in each job: one message, no success, busy flag clear, bar
// gone. A pulled adapter (the terminal) is told as a device gone, a closed
// connection as the time-out; a register receive says it in its one message
// of how many registers arrived.
TEST_P(TransferOverLink, AVanishedPeerEndsEveryChain) {
  const QString why = text(GetParam().transport == Transport::Pty ? comlink::text::kSerialPortLost
                                                                   : IDS_INTERFACE_TIMEOUT);
  for (const FaultPoint& point : kFaultPoints) {
    SCOPED_TRACE(point.name);
    // The fault ends the link for good, so every point gets a fresh controller and program. The
    // time-out has to be set after this, because the worker is a new one as well.
    startLink();
    worker()->SetTimeoutMs(1000);
    const QStringList shown = runWithFault(point, FakeFault::Close);
    // The busy flag can clear before the message is shown, so the list runWithFault returned may
    // still be empty. The check below reads the messages again after this wait.
    ASSERT_TRUE(testsupport::waitFor([&] {
      QCoreApplication::processEvents();
      return !shownMessages().isEmpty();
    }));
    const QString expected = point.command == shell::ID_RECEIVE_REGISTER
                                 ? text(IDS_REGISTER_LIST_INCOMPLETE).arg(2).arg(1000).arg(why)
                                 : why;
    EXPECT_EQ(shownMessages(), QStringList{expected});
    EXPECT_EQ(activeView<documents::CRegisterView>(), nullptr);
  }
}

// The device goes at register 500: one message naming 499 of 1000, nothing
// opened.
TEST_P(TransferOverLink, RegisterReceiveCutAtRegister500SaysHowManyArrived) {
  // Tied to the command's text instead of its position: R1R to R499R are answered and the link
  // closes at the 500th read.
  fake().faultOnCommand("R500R", {FakeFault::Close});
  worker()->SetTimeoutMs(1000);
  run(shell::ID_RECEIVE_REGISTER);
  ASSERT_TRUE(testsupport::waitFor([&] {
    QCoreApplication::processEvents();
    return !shownMessages().isEmpty();
  }));
  const QString why = text(GetParam().transport == Transport::Pty ? comlink::text::kSerialPortLost
                                                                   : IDS_INTERFACE_TIMEOUT);
  EXPECT_EQ(shownMessages(), QStringList{text(IDS_REGISTER_LIST_INCOMPLETE).arg(499).arg(1000).arg(why)});
  EXPECT_EQ(activeView<documents::CRegisterView>(), nullptr);
  EXPECT_TRUE(frame->m_wndProgress.isNull());
}

// A pulled adapter during a transfer with a panel polling: the transfer
// tells the loss once, the panel closes without a word of its own.
TEST_P(TransferOverLink, ALostAdapterIsToldOnceAndThePanelsCloseQuietly) {
  if (GetParam().transport != Transport::Pty) GTEST_SKIP() << "an adapter is a serial device";
  // SetUp has already started a program without the panel classes, so it is started again after
  // they are registered. The panel commands come after that, since startLink replaces the fake
  // controller.
  panels::RegisterPanelClasses();
  startLink();
  testsupport::installPanelCommands(fake());
  frame->ExecuteCommand(shell::ID_IO_MONITOR);
  // More than two frames show that the panel is really polling before the transfer begins. Its
  // polls mix with the register reads, which is why the fault below names its command and does not
  // count positions.
  ASSERT_TRUE(testsupport::waitFor([&] { return !frame->MdiChildren().empty() && fake().frameCount() > 2; }));
  fake().faultOnCommand("R500R", {FakeFault::Close});
  run(shell::ID_RECEIVE_REGISTER);
  EXPECT_TRUE(testsupport::waitFor([&] { return frame->MdiChildren().empty(); }));
  // Whatever was queued has been shown by now.
  QCoreApplication::processEvents();
  const QString deviceGone = text(comlink::text::kSerialPortLost);
  EXPECT_EQ(shownMessages(), QStringList{text(IDS_REGISTER_LIST_INCOMPLETE).arg(499).arg(1000).arg(deviceGone)});
  EXPECT_TRUE(frame->m_wndStatusBar->GetPaneText(shell::STATUS_PANE_CONNECTION).contains(" <!CLOSED!> "));
  // A panel opened after the loss is told that the interface is not open.
  dialogs.clear();
  frame->ExecuteCommand(shell::ID_IO_MONITOR);
  EXPECT_TRUE(testsupport::waitFor([&] {
    QCoreApplication::processEvents();
    return frame->MdiChildren().empty() && !shownMessages().isEmpty();
  }));
  EXPECT_EQ(shownMessages(), QStringList{text(IDS_INTERFACE_NOT_OPEN)});
}

TEST_P(TransferOverLink, ParameterSendTakesTheOpenParameterView) {
  // One axis gives one set, so the send is perSet() values and "SA". Parameter 1P1 was never set
  // on the device, reads as 0 and goes back as 0.
  fake().withDevice([](testsupport::FakeDevice& device) {
    device.axes = 1;
    device.parameters["1P2"] = "42";
  });
  run(shell::ID_RECEIVE_PARAMETER);
  ASSERT_NE(activeView<documents::CParameterView>(), nullptr);
  dialogs.clear();
  fake().clearRecords();
  run(shell::ID_SEND_PARAMETER);
  // No file was asked for: the open view was the source.
  EXPECT_TRUE(dialogs.files().isEmpty());
  const QList<QByteArray> commands = fake().commands();
  ASSERT_EQ(commands.size(), perSet() + 1);
  EXPECT_EQ(commands.at(0), "1P1S0");
  EXPECT_EQ(commands.at(1), "1P2S42");
  EXPECT_EQ(commands.last(), "SA");
  EXPECT_EQ(shownMessages(), QStringList{text(IDS_ALL_PARAMETERS_SENT)});
}

// Answers the modal program list through its widgets; the driver ends with
// the case.
void driveDialog(std::function<bool(CDlgRecProgram&)> step, std::chrono::seconds within = std::chrono::seconds(30)) {
  // The step is called again and again while it returns false and is finished once it returns
  // true. It has to be set up before the call that opens the dialog, because that call returns
  // only when the dialog has closed.
  transfertest::driveModal<CDlgRecProgram>(std::move(step), within);
}

TEST_P(TransferOverLink, ProgramListWalksUntilNak) {
  fake().withDevice([](testsupport::FakeDevice& device) {
    // Listed out of alphabetical order on purpose, so the sorted result shows that the dialog does
    // the sorting.
    device.programs = {{"ZETA", "x"}, {"ALPHA", "x"}, {"MID", "x"}};
    device.textRegisterNames = {"T2", "T1"};
  });
  DialogProgramPicker picker(frame);
  driveDialog([](CDlgRecProgram& dialog) {
    if (dialog.m_listNames->count() < 3) return false;
    dialog.m_listNames->item(0)->setSelected(true);  // ALPHA, sorted first
    dialog.m_listNames->item(2)->setSelected(true);  // ZETA
    dialog.OnOK();
    return true;
  });
  const std::optional<QStringList> names = picker.PickNames(IDS_RECEIVE_PROGRAMS_TITLE, kListPrograms);
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, QStringList({"ALPHA", "ZETA"}));
  // OK is pressed as soon as three names are listed, which can be before the fourth query was
  // recorded. The refused IP4 is what ends the walk over three programs.
  ASSERT_TRUE(testsupport::waitFor([&] { return fake().commands().size() >= 4; }));
  EXPECT_EQ(fake().commands(), QList<QByteArray>({"IP1", "IP2", "IP3", "IP4"}));

  fake().clearRecords();
  driveDialog([](CDlgRecProgram& dialog) {
    if (dialog.m_listNames->count() < 2) return false;
    QTest::keyClick(dialog.m_listNames, Qt::Key_A, Qt::ControlModifier);
    dialog.OnOK();
    return true;
  });
  const std::optional<QStringList> texts = picker.PickNames(IDS_RECEIVE_REGISTERS_TITLE, kListTextRegisters);
  ASSERT_TRUE(texts);
  EXPECT_EQ(*texts, QStringList({"T1", "T2"}));
  // Two names are enough for OK here, so the walk may still be under way; only its first command
  // is certain.
  EXPECT_EQ(fake().commands().first(), "ITR1");
}

TEST_P(TransferOverLink, ProgramListStopsAfter1000Entries) {
  fake().withDevice([](testsupport::FakeDevice& device) { device.listingLimit = -2; });
  DialogProgramPicker picker(frame);
  bool sawLimit = false;
  // A thousand round trips fill the list: on a loaded machine with the
  // sanitizers that takes half a minute.
  driveDialog([&](CDlgRecProgram& dialog) {
    // The message about the cut list is the sign that the walk has stopped. Then the list must
    // hold exactly the maximum, and the last command is IP1000, with no query for an entry beyond
    // it.
    if (dialogs.messages().size() != 1) return false;
    sawLimit = dialog.m_listNames->count() == kMaxListEntries;
    dialog.OnOK();
    return true;
  }, std::chrono::seconds(180));
  EXPECT_TRUE(picker.PickNames(IDS_RECEIVE_PROGRAMS_TITLE, kListPrograms));
  EXPECT_TRUE(sawLimit);
  EXPECT_EQ(shownMessages(), QStringList{text(IDS_LIST_CUT_OFF).arg(kMaxListEntries)});
  EXPECT_EQ(fake().commands().size(), kMaxListEntries);
  EXPECT_EQ(fake().commands().last(), "IP1000");
}

TEST_P(TransferOverLink, DoubleClickIsOK) {
  fake().withDevice([](testsupport::FakeDevice& device) { device.programs = {{"ONE", "x"}, {"TWO", "x"}}; });
  DialogProgramPicker picker(frame);
  driveDialog([](CDlgRecProgram& dialog) {
    if (dialog.m_listNames->count() < 2) return false;
    // The item's rectangle is in viewport coordinates, so the clicks go to the viewport and not to
    // the list widget. The step does not call OnOK: the double click alone has to close the
    // dialog.
    const QRect item = dialog.m_listNames->visualItemRect(dialog.m_listNames->item(1));
    QTest::mouseClick(dialog.m_listNames->viewport(), Qt::LeftButton, {}, item.center());
    QTest::mouseDClick(dialog.m_listNames->viewport(), Qt::LeftButton, {}, item.center());
    return true;
  });
  EXPECT_TRUE(picker.PickNames(IDS_RECEIVE_PROGRAMS_TITLE, kListPrograms));
  // Below the entries too.
  driveDialog([](CDlgRecProgram& dialog) {
    if (dialog.m_listNames->count() < 2) return false;
    QTest::mouseDClick(dialog.m_listNames->viewport(), Qt::LeftButton, {},
                       QPoint(5, dialog.m_listNames->viewport()->height() - 3));
    return true;
  });
  const std::optional<QStringList> none = picker.PickNames(IDS_RECEIVE_PROGRAMS_TITLE, kListPrograms);
  // OK with nothing selected gives an engaged but empty list, which differs from Cancel, where no
  // list comes back at all.
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->isEmpty());
}

TEST_P(TransferOverLink, ProgramListEndsAsCancelOnALinkFailure) {
  worker()->SetTimeoutMs(400);
  fake().withDevice([](testsupport::FakeDevice& device) { device.programs = {{"A", "x"}, {"B", "x"}}; });
  // IP1 is answered and IP2 is not. No driver is set up, so the dialog has to close by itself
  // after the time-out.
  fake().queueFault({});
  fake().queueFault({FakeFault::NoAnswer});
  DialogProgramPicker picker(frame);
  EXPECT_FALSE(picker.PickNames(IDS_DELETE_PROGRAMS_TITLE, kListPrograms));
  // Shown once the reply handler has returned.
  EXPECT_TRUE(testsupport::waitFor([&] { return !shownMessages().isEmpty(); }));
  EXPECT_EQ(shownMessages(), QStringList{text(IDS_INTERFACE_TIMEOUT)});
}

// The program list speaks the interface's language and shows no text of its
// own before the controller has answered.
TEST(ProgramListDialog, ButtonsInBothLanguagesAndNoPlaceholder) {
  for (const auto& [language, cancel] : {std::pair{platform::LANG_GERMAN, "Abbrechen"},
                                         std::pair{platform::LANG_ENGLISH, "Cancel"}}) {
    platform::StringTable::instance().setLanguage(language);
    CDlgRecProgram dialog(nullptr, nullptr, comlink::CONTROLLER_QTV);
    // The widgets are found by object names made of their control numbers: "2" is the Cancel
    // button and "1136" the label that later shows the current autorun program.
    EXPECT_EQ(dialog.findChild<QPushButton*>("2")->text(), cancel);
    EXPECT_TRUE(dialog.findChild<QLabel*>("1136")->text().isEmpty());
  }
  platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
}

TEST_P(TransferOverLink, AutorunSetsTheChosenProgramOrWarns) {
  fake().withDevice([](testsupport::FakeDevice& device) {
    device.programs = {{"MAIN", "x"}, {"OTHER", "x"}};
    device.autorunProgram = "OTHER";
  });
  QString current;
  QString cancelText;
  bool titleFits = false;
  bool controlsInside = true;
  // Everything about the dialog is read inside the step and kept in locals, because the dialog is
  // gone when ExecuteCommand returns.
  driveDialog([&](CDlgRecProgram& dialog) {
    if (dialog.m_listAutorun->count() < 2) return false;
    current = dialog.findChild<QLabel*>("1136")->text();
    cancelText = dialog.findChild<QPushButton*>("2")->text();
    QFont bold = dialog.font();
    bold.setBold(true);
    titleFits = QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) < dialog.width();
    // geometry() is relative to the parent widget, so it can be compared with the dialog's own
    // rectangle only for direct children.
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      controlsInside = controlsInside && dialog.rect().contains(child->geometry());
    }
    dialog.m_listAutorun->item(0)->setSelected(true);
    dialog.OnOK();
    return true;
  });
  frame->ExecuteCommand(shell::ID_AUTORUN);
  EXPECT_EQ(current, text(IDS_CURRENT_AUTORUN) + "OTHER");
  EXPECT_EQ(cancelText, text(IDS_CANCEL));
  EXPECT_TRUE(titleFits);
  EXPECT_TRUE(controlsInside);
  // IBR asks for the current autorun program, IP1 to IP3 list the programs with the third refused,
  // and IBS with the chosen name sets it. The set command comes after the walk has ended, even if
  // OK was pressed as soon as two names were there.
  EXPECT_EQ(fake().commands(), QList<QByteArray>({"IBR", "IP1", "IP2", "IP3", "IBSMAIN"}));
  QByteArray autorun;
  fake().withDevice([&](testsupport::FakeDevice& device) { autorun = device.autorunProgram; });
  EXPECT_EQ(autorun, "MAIN");
  EXPECT_TRUE(dialogs.messages().isEmpty());

  // The program vanishes from the controller before OK: "IBS" is refused and
  // the dialog shows it before it closes.
  fake().clearRecords();
  driveDialog([&](CDlgRecProgram& dialog) {
    if (dialog.m_listAutorun->count() < 2) return false;
    // Removed only after the list has filled, so OTHER can still be chosen as item 1 although the
    // controller no longer has it.
    fake().withDevice([](testsupport::FakeDevice& device) { device.programs.remove("OTHER"); });
    dialog.m_listAutorun->item(1)->setSelected(true);
    dialog.OnOK();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.IsSettingAutorun());
    return true;
  });
  frame->ExecuteCommand(shell::ID_AUTORUN);
  EXPECT_EQ(fake().commands().last(), "IBSOTHER");
  const QString warning = text(IDS_PROGRAM_WORD) + "OTHER" + text(IDS_NOT_ON_CONTROLLER);
  EXPECT_TRUE(testsupport::waitFor([&] { return !shownMessages().isEmpty(); }));
  EXPECT_EQ(shownMessages(), QStringList{warning});
  // The type also carries other bits than the icon, so the icon part is masked out before
  // comparing.
  EXPECT_EQ(dialogs.messages().last().type & platform::MB_ICON_MASK, platform::MB_ICONWARNING);
}

// The row's name becomes the suffix of the test name, so it must be unique and made of letters,
// digits or underscores. A new row also needs the perSet its engine really uses, since the
// expected commands depend on it.
INSTANTIATE_TEST_SUITE_P(
    Links, TransferOverLink,
    testing::Values(LinkCase{"QtvSerial", Transport::Pty, comlink::CONTROLLER_QTV, FakeFamily::Qtv, 49},
                    LinkCase{"QtvTcp", Transport::Tcp, comlink::CONTROLLER_QTV, FakeFamily::Qtv, 49},
                    LinkCase{"ZrbSerial", Transport::Pty, comlink::CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd, 45}),
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

}  // namespace
