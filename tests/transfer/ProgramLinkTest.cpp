// The QTV and ZRB/YKD program transfers with everything real between the
// engines and the fake controller's program store: the application's
// Transmission commands, the main frame routing the replies, the worker
// thread and the link on a pseudo-terminal or on loopback TCP. The program
// list and the name dialog are answered through their widgets.

#include "documents/ProgramView.h"
#include "shell/ProgramHooks.h"
#include "link/ComThread.h"
#include "link/LinkTexts.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/docview/Document.h"
#include "platform/docview/MdiChildFrame.h"
#include "shell/MainFrame.h"
#include "shell/ShellIds.h"
#include "shell/TavriloCommApp.h"
#include "support/FakeController.h"
#include "support/ScriptedDialogs.h"
#include "support/WaitFor.h"
#include "transfer/EngineHooks.h"
#include "transfer/ProgramBlocks.h"
#include "transfer/ProgramTexts.h"
#include "transfer/DlgRecProgram.h"
#include "transfer/Qtv.h"
#include "transfer/TransferTexts.h"
#include "transfer/Zrb.h"

#include "DriveModal.h"
#include "LinkTestHooks.h"
#include "UserInput.h"

#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

using namespace std::chrono_literals;
using namespace transfer;
using testsupport::FakeFamily;
using testsupport::FakeFault;
namespace settings = platform::settings;

namespace {

using Hooks = transfertest::LinkTestHooks;

using transfertest::Transport;

struct ProgramLinkCase {
  const char* name;
  Transport transport;
  int controllerType;
  FakeFamily family;
};

QString text(unsigned id) { return platform::LoadResString(id); }

using transfertest::clearSettingsStore;

class ProgramsOverLink : public testing::TestWithParam<ProgramLinkCase> {
 protected:
  void SetUp() override { startLink(); }
  void TearDown() override {
    m_app.reset();
    platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
    clearSettingsStore();
  }

  // lineMode: the serial port's settings as the user stored them (else the
  // default).
  void startLink(const QString& lineMode = {}) {
    m_app.reset();
    clearSettingsStore();
    if (!lineMode.isEmpty()) platform::writeString(settings::ComParameter, lineMode);
    m_fake = std::make_unique<testsupport::FakeController>(GetParam().family);
    testsupport::installTransferCommands(*m_fake);
    testsupport::installProgramCommands(*m_fake, GetParam().family);
    ASSERT_TRUE(transfertest::linkSettingsFor(*m_fake, GetParam().transport));
    platform::writeInt(settings::StrgType, GetParam().controllerType);
    platform::writeString(settings::StrgAddr, QString());
    m_frame = shelltest::startProgram(m_app, m_hooks);
    ASSERT_NE(m_frame, nullptr);
    ASSERT_TRUE(testsupport::waitFor([&] {
      const comlink::LinkState state = worker()->State();
      return GetParam().transport == Transport::Pty ? state.m_bOpen : state.m_bConnected;
    }, 20s));
    ASSERT_TRUE(transfertest::linkOpened(*m_frame, *worker(), GetParam().transport));
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    QObject::connect(worker(), &comlink::CComThread::progressPosition, m_frame,
                     [this](int position) { m_positions.append(position); });
    dialogs.clear();
    m_fake->clearRecords();
  }

  testsupport::FakeController& fake() { return *m_fake; }
  comlink::CComThread* worker() const { return m_hooks->Worker(); }
  bool ended() const {
    return !m_app->m_bTransferBusy && !m_app->m_qtv->m_family.JobInFlight() && !m_app->m_zrb->m_family.JobInFlight();
  }
  void run(int command) {
    m_app->OnTransmission(command);
    ASSERT_TRUE(testsupport::waitFor([&] { return ended(); }, 60s));
    QCoreApplication::processEvents();
  }
  QStringList shown() const {
    QStringList texts;
    for (const auto& message : dialogs.messages()) texts << message.text;
    return texts;
  }
  QString programFile(const QString& name, const QList<QByteArray>& lines) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QByteArray& line : lines) file.write(line + "\r\n");
    file.write("$1,1\r\ncomment\r\n");
    return path;
  }
  QMap<QByteArray, QByteArray> store() {
    QMap<QByteArray, QByteArray> programs;
    fake().withDevice([&](testsupport::FakeDevice& device) { programs = device.programs; });
    return programs;
  }
  void setStore(const QMap<QByteArray, QByteArray>& programs) {
    fake().withDevice([&](testsupport::FakeDevice& device) { device.programs = programs; });
  }
  QList<QByteArray> commands() { return fake().commands(); }
  // The program list: once it has listed every program on the controller
  // (the listing ended with the NAK after the last one), the names are
  // clicked with Ctrl and OK is clicked. The fake's records then start
  // afresh, and beforeOk runs (faults queued for the chain itself).
  void choosePrograms(const QStringList& names, std::function<void()> beforeOk = {}) {
    transfertest::driveModal<CDlgRecProgram>([this, names, beforeOk](CDlgRecProgram& dialog) {
      const int listed = static_cast<int>(store().size());
      if (dialog.m_listNames->count() < listed || !commands().contains("IP" + QByteArray::number(listed + 1)))
        return false;
      for (int i = 0; i < dialog.m_listNames->count(); ++i) {
        QListWidgetItem* item = dialog.m_listNames->item(i);
        if (!names.contains(item->text())) continue;
        const QRect rect = dialog.m_listNames->visualItemRect(item);
        QTest::mouseClick(dialog.m_listNames->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
      }
      fake().clearRecords();
      if (beforeOk) beforeOk();
      transfertest::clickOk(dialog);
      return true;
    });
  }
  // The name dialog: the proposal is taken (and recorded).
  void acceptName() { transfertest::answerNameDialog(QString(), &m_proposedNames); }
  CTavriloCommView* programView() const {
    platform::MdiChildFrame* child = m_frame->MDIGetActive();
    return child ? qobject_cast<CTavriloCommView*>(child->GetActiveView()) : nullptr;
  }
  int programViews() const {
    int count = 0;
    for (platform::MdiChildFrame* child : m_frame->MdiChildren())
      if (qobject_cast<CTavriloCommView*>(child->GetActiveView())) ++count;
    return count;
  }
  void closeDocuments() {
    while (platform::MdiChildFrame* child = m_frame->MDIGetActive()) {
      if (auto* document = child->GetActiveDocument()) document->SetModifiedFlag(false);
      child->close();
      delete child;
    }
  }
  // The run has ended cleanly: nothing busy, the link's program modes off.
  void expectClean() {
    EXPECT_FALSE(m_app->m_bTransferBusy);
    EXPECT_FALSE(m_app->m_bExecRunning);
    EXPECT_TRUE(m_frame->m_wndProgress.isNull());
    ASSERT_TRUE(testsupport::waitFor([&] {
      const comlink::LinkState state = worker()->State();
      return !state.m_bBlockSend && !state.m_bReadUntilLf;
    }, 10s));
  }

  testsupport::ScriptedDialogs dialogs;
  // The dialog drivers of a case end with it.
  transfertest::ModalDrivers modals;
  QStringList m_proposedNames;  // what the name dialogs proposed
  std::unique_ptr<testsupport::FakeController> m_fake;
  std::unique_ptr<CTavriloCommApp> m_app;
  Hooks* m_hooks = nullptr;
  CMainFrame* m_frame = nullptr;
  QList<int> m_positions;
  QTemporaryDir m_dir;
};

class QtvProgramsOverLink : public ProgramsOverLink {};
class ZrbProgramsOverLink : public ProgramsOverLink {};

QByteArray eots(qsizetype n) { return QByteArray(n, '\x04'); }

}  // namespace

// ---------------------------------------------------------------------------
// QTV

TEST_P(QtvProgramsOverLink, ASendGoesOutByteExactInBlocks) {
  dialogs.answerFile(programFile("P1.apr", {"A"}));
  acceptName();
  run(shell::ID_SEND_PROGRAM);
  EXPECT_EQ(m_proposedNames, QStringList{"P1"});
  const QByteArray block = "\x17P1      A\r" + eots(245);
  EXPECT_EQ(commands(), QList<QByteArray>({"IFR", "QPP1 S2", block, "IFL"}));
  EXPECT_EQ(store().value("P1"), "A\r");
  EXPECT_EQ(shown(), QStringList{text(IDS_ALL_PROGRAMS_SENT)});
  expectClean();

  // ETB, padded name and text make 512 characters: three blocks.
  fake().clearRecords();
  dialogs.clear();
  const QByteArray line(502, 'x');
  dialogs.answerFile(programFile("P2.apr", {line}));
  acceptName();
  run(shell::ID_SEND_PROGRAM);
  const QList<QByteArray> sent = commands();
  ASSERT_EQ(sent.size(), 6);
  EXPECT_EQ(sent.at(1), "QPP2 S503");
  EXPECT_EQ(sent.at(2) + sent.at(3), "\x17P2      " + line + "\r");
  EXPECT_EQ(sent.at(4), eots(256));
  EXPECT_EQ(store().value("P2"), line + "\r");
  EXPECT_EQ(shown(), QStringList{text(IDS_ALL_PROGRAMS_SENT)});
}

TEST_P(QtvProgramsOverLink, ReplaceKeepsTheOtherProgramsByteExact) {
  setStore({{"P1", "old\r"}, {"Q2", "a  \rb\r"}, {"Q3", "c\r"}});
  dialogs.answerMessage(platform::IDYES);
  dialogs.answerFile(programFile("P1.apr", {"NEW"}));
  acceptName();
  run(shell::ID_SEND_PROGRAM);
  const QList<QByteArray> expected{
      "IFR", "QPP1 S4", "IP1",    "IP2", "IP3", "IP4", "S",      "QPQ2 R", "J", "J", "J", "J", "S", "QPQ3 R", "J",
      "J",   "J",       "QDP*.*", "QPP1 S4"};
  EXPECT_EQ(commands().mid(0, expected.size()), expected);
  EXPECT_EQ(commands().last(), "IFL");
  EXPECT_EQ(store(), (QMap<QByteArray, QByteArray>{{"P1", "NEW\r"}, {"Q2", "a  \rb\r"}, {"Q3", "c\r"}}));
  EXPECT_EQ(shown(), QStringList({text(IDS_PROGRAM_EXISTS_OVERWRITE), text(IDS_ALL_PROGRAMS_SENT)}));
  expectClean();
}

// Right after "QDP*.*" the peer vanishes: every program not sent back
// opens in an editor and the message names them. A refused "QDP*.*"
// deleted nothing: it is told as refused, and nothing opens.
TEST_P(QtvProgramsOverLink, AFailureAfterDeletingAllOpensTheKeptPrograms) {
  constexpr int kQdpAt = 17;  // commands before "QDP*.*" in this replacement
  for (const FakeFault::Kind fault : {FakeFault::Nak, FakeFault::Close}) {
    SCOPED_TRACE(fault == FakeFault::Nak ? "NAK" : "vanished");
    const bool refused = fault == FakeFault::Nak;
    startLink();
    worker()->SetTimeoutMs(1000);
    setStore({{"P1", "old\r"}, {"Q2", "a  \rb\r"}, {"Q3", "c\r"}});
    for (int k = 0; k < kQdpAt; ++k) fake().queueFault({});
    fake().queueFault({fault});
    dialogs.answerMessage(platform::IDYES);
    dialogs.answerFile(programFile("P1.apr", {"NEW"}));
    acceptName();
    run(shell::ID_SEND_PROGRAM);
    ASSERT_GE(commands().size(), kQdpAt + 1);
    EXPECT_EQ(commands().at(kQdpAt), "QDP*.*");
    EXPECT_FALSE(shown().contains(text(IDS_ALL_PROGRAMS_SENT)));
    if (refused) {
      EXPECT_EQ(shown().last(), text(IDS_COMMAND_REFUSED).arg("QDP*.*"));
      EXPECT_FALSE(shown().contains(text(IDS_PROGRAMS_RESCUED).arg("P1, Q2, Q3")));
      EXPECT_EQ(programViews(), 0);
    } else {
      EXPECT_TRUE(shown().contains(text(IDS_PROGRAMS_RESCUED).arg("P1, Q2, Q3"))) << shown().join('|').toStdString();
      EXPECT_EQ(programViews(), 3);
      ASSERT_NE(programView(), nullptr);
      EXPECT_EQ(programView()->ProgramLines().value(0), "c");
    }
    expectClean();
    closeDocuments();
  }
}

TEST_P(QtvProgramsOverLink, ReceiveAndDelete) {
  setStore({{"A", "x  \ry\r"}, {"B", "b\r"}, {"C", "c\r"}});
  choosePrograms({"A"});
  run(shell::ID_RECEIVE_PROGRAM);
  EXPECT_EQ(commands(), QList<QByteArray>({"QPE", "QPA R", "J", "J", "J", "J"}));
  ASSERT_NE(programView(), nullptr);
  EXPECT_EQ(programView()->ProgramLines().mid(0, 2), QStringList({"x", "y"}));
  EXPECT_EQ(programView()->GetDocument()->GetTitle(), QStringLiteral("A"));
  EXPECT_TRUE(programView()->GetDocument()->IsModified());
  EXPECT_EQ(shown(), QStringList{text(IDS_ALL_PROGRAMS_RECEIVED)});
  // The next new program starts empty and unnamed.
  CTavriloCommView* received = programView();
  m_frame->ExecuteCommand(shell::ID_FILE_NEW_PROGRAM);
  ASSERT_NE(programView(), received);
  EXPECT_EQ(programView()->ProgramLines(), QStringList{QString()});
  EXPECT_FALSE(programView()->GetDocument()->IsModified());
  EXPECT_NE(programView()->GetDocument()->GetTitle(), QStringLiteral("A"));
  expectClean();

  dialogs.clear();
  fake().clearRecords();
  choosePrograms({"B"});
  run(shell::ID_DELETE_PROGRAM);
  EXPECT_EQ(store(), (QMap<QByteArray, QByteArray>{{"A", "x  \ry\r"}, {"C", "c\r"}}));
  EXPECT_EQ(commands().mid(0, 5), QList<QByteArray>({"QPE", "IP1", "IP2", "IP3", "IP4"}));
  EXPECT_EQ(shown(), QStringList({text(IDS_DELETE_PROGRAMS_WARNING), text(IDS_PROGRAMS_DELETED)}));
  EXPECT_FALSE(m_app->m_qtv->m_bQtvDeleteMode);
  expectClean();
}

// ---------------------------------------------------------------------------
// ZRB/YKD

TEST_P(ZrbProgramsOverLink, TheSendTextGoesInPiecesWithTheBarMoving) {
  const QByteArray longRow(40, 'L');
  dialogs.answerFile(programFile("P.apr", {"A", longRow}));
  acceptName();
  run(shell::ID_SEND_PROGRAM);
  const QByteArray sendText = "\x06\x17P       A" + QByteArray(31, ' ') + longRow + "\x04";
  EXPECT_EQ(commands(), QList<QByteArray>({"IFR", "QPP S2", sendText}));
  EXPECT_EQ(store().value("P"), "A" + QByteArray(31, ' ') + longRow);
  EXPECT_EQ(shown(), QStringList{text(IDS_ALL_PROGRAMS_SENT)});
  ASSERT_TRUE(testsupport::waitFor([&] { return m_positions.size() >= 4; }, 10s));
  EXPECT_EQ(m_positions.mid(0, 4), QList<int>({0, 32, 64, 96}));
  expectClean();
}

TEST_P(ZrbProgramsOverLink, AnnouncementAnswers) {
  struct Case {
    const char* what;
    QByteArray forcedAnswer;  // the announcement's answer, "" as the store says
    bool exists;
    int button;
    QList<QByteArray> tail;  // commands after "IFR", "QPP S1"
    QString message;
    QByteArray stored;
  };
  const QByteArray text1 = "\x06\x17P       A" + QByteArray(31, ' ') + "\x04";
  const QByteArray line = "A" + QByteArray(31, ' ');
  const Case cases[] = {
      {"new program", "", false, 0, {text1}, text(IDS_ALL_PROGRAMS_SENT), line},
      {"exists, overwrite", "", true, platform::IDYES, {"J", text1}, text(IDS_ALL_PROGRAMS_SENT), line},
      {"exists, keep", "", true, platform::IDNO, {"N"}, text(IDS_PROGRAM_EXISTS_OVERWRITE), "old"},
      {"no memory", "K", false, 0, {"IFL"}, text(IDS_NO_FREE_PROGRAM_MEMORY), {}},
      {"unknown answer", "Q", false, 0, {"IFL"}, text(IDS_PROGRAM_NOT_TRANSMITTED) + "Q", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startLink();
    if (!c.forcedAnswer.isEmpty()) {
      const QByteArray forced = c.forcedAnswer;
      fake().addCommand("QP(.+) S([0-9]+)", [forced](const QRegularExpressionMatch&, testsupport::FakeDevice&) {
        return testsupport::FakeAnswer{testsupport::kFakeAck, forced};
      });
    }
    if (c.exists) setStore({{"P", "old"}});
    if (c.button) dialogs.answerMessage(c.button);
    dialogs.answerFile(programFile("P.apr", {"A"}));
    acceptName();
    run(shell::ID_SEND_PROGRAM);
    EXPECT_EQ(commands(), QList<QByteArray>({"IFR", "QPP S1"}) + c.tail);
    EXPECT_EQ(shown().last(), c.message);
    EXPECT_EQ(store().value("P"), c.stored);
    expectClean();
  }
}

// A stop of an axis while the overwrite question is open goes out at once:
// the controller takes no text yet. This controller takes the stop as the
// end of the question and refuses the "J" after it; the program is
// announced once more, the user's Yes stands, and the text goes after the
// new "O" only, with nothing landing in the write.
TEST_P(ZrbProgramsOverLink, AStopWhileTheOverwriteQuestionIsOpenGoesAtOnce) {
  fake().addCommand(QStringLiteral("[1-8]S"), [](const QRegularExpressionMatch&, testsupport::FakeDevice&) {
    return testsupport::FakeAnswer{testsupport::kFakeAck, {}};
  });
  setStore({{"P", "old"}});
  struct StopReplies : QObject, comlink::JobReplyReceiver {
  } stopReplies;
  bool stopPosted = false;
  dialogs.leaveBoxesOpen([&] {
    if (dialogs.messages().isEmpty() || dialogs.lastMessage() != text(IDS_PROGRAM_EXISTS_OVERWRITE)) return true;
    if (!std::exchange(stopPosted, true))
      worker()->PostStopJob(comlink::ReplyTarget(&stopReplies),
                            std::make_unique<comlink::JobRequest>(QStringList{"STOP", "1S"}));
    return fake().commands().contains("1S");
  });
  dialogs.answerMessage(platform::IDYES);
  dialogs.answerFile(programFile("P.apr", {"A"}));
  acceptName();
  run(shell::ID_SEND_PROGRAM);
  const QByteArray text1 = "\x06\x17P       A" + QByteArray(31, ' ') + "\x04";
  EXPECT_EQ(commands(), QList<QByteArray>({"IFR", "QPP S1", "1S", "J", "QPP S1", "J", text1}));
  EXPECT_EQ(shown(), QStringList({text(IDS_PROGRAM_EXISTS_OVERWRITE), text(IDS_ALL_PROGRAMS_SENT)}));
  EXPECT_EQ(store().value("P"), "A" + QByteArray(31, ' '));
  fake().withDevice([](testsupport::FakeDevice& d) {
    EXPECT_EQ(d.questionsEndedByStop, 1);
    EXPECT_TRUE(d.writeViolations.isEmpty()) << d.writeViolations.join(' ').toStdString();
  });
  expectClean();
}

TEST_P(ZrbProgramsOverLink, ReceiveAndDelete) {
  setStore({{"P", QByteArray("one  ").leftJustified(32, ' ') + "two"}, {"Q", "q"}});
  choosePrograms({"P"});
  run(shell::ID_RECEIVE_PROGRAM);
  EXPECT_EQ(commands(), QList<QByteArray>({"QPE", "QPP R", "J"}));
  ASSERT_NE(programView(), nullptr);
  EXPECT_EQ(programView()->ProgramLines().mid(0, 2), QStringList({"one", "two"}));
  EXPECT_EQ(shown(), QStringList{text(IDS_ALL_PROGRAMS_RECEIVED)});
  expectClean();

  dialogs.clear();
  fake().clearRecords();
  // X is listed, but the controller refuses to delete it.
  fake().withDevice([](testsupport::FakeDevice& device) { device.programs["X"] = "x"; });
  fake().addCommand(QStringLiteral("QDPX"), [](const QRegularExpressionMatch&, testsupport::FakeDevice&) {
    return testsupport::FakeAnswer{testsupport::kFakeNak, {}};
  });
  choosePrograms({"Q", "X"});
  run(shell::ID_DELETE_PROGRAM);
  EXPECT_EQ(commands(), QList<QByteArray>({"QDPQ", "QDPX"}));
  EXPECT_EQ(store().keys(), (QList<QByteArray>{"P", "X"}));
  EXPECT_EQ(shown().last(), text(IDS_PROGRAMS_NOT_DELETED).arg("X"));
  expectClean();
}

// ---------------------------------------------------------------------------
// Time-outs at every step of every chain: one "Interface TIMEOUT!", busy and
// run state clear, the link's program modes off.

struct TimeoutPoint {
  const char* name;
  int command;
  int commandsBefore;
};

TEST_P(ProgramsOverLink, ATimeOutAtEachStepEndsTheChainCleanly) {
  const bool qtv = GetParam().controllerType == comlink::CONTROLLER_QTV;
  // QTV send: IFR, QP S, block, IFL; receive: QPE, QP R, J, J(EOT), J;
  // delete: QPE, IP1, IP2 (NAK), QDP*.*.
  const QList<TimeoutPoint> qtvPoints{
      {"send IFR", shell::ID_SEND_PROGRAM, 0},      {"send QP S", shell::ID_SEND_PROGRAM, 1},
      {"send block", shell::ID_SEND_PROGRAM, 2},    {"receive QPE", shell::ID_RECEIVE_PROGRAM, 0},
      {"receive QP R", shell::ID_RECEIVE_PROGRAM, 1}, {"receive J", shell::ID_RECEIVE_PROGRAM, 2},
      {"receive last J", shell::ID_RECEIVE_PROGRAM, 4}, {"delete QPE", shell::ID_DELETE_PROGRAM, 0},
      {"delete IP", shell::ID_DELETE_PROGRAM, 1},   {"delete QDP*.*", shell::ID_DELETE_PROGRAM, 3},
  };
  // ZRB/YKD send: IFR + QP S (one job), the text; receive: QPE, QP R, J;
  // delete: QDP.
  const QList<TimeoutPoint> zrbPoints{
      {"send IFR", shell::ID_SEND_PROGRAM, 0},       {"send QP S", shell::ID_SEND_PROGRAM, 1},
      {"send text", shell::ID_SEND_PROGRAM, 2},      {"receive QPE", shell::ID_RECEIVE_PROGRAM, 0},
      {"receive QP R", shell::ID_RECEIVE_PROGRAM, 1}, {"receive J", shell::ID_RECEIVE_PROGRAM, 2},
      {"delete QDP", shell::ID_DELETE_PROGRAM, 0},
  };
  for (const TimeoutPoint& point : qtv ? qtvPoints : zrbPoints) {
    SCOPED_TRACE(point.name);
    startLink();
    worker()->SetTimeoutMs(400);
    setStore({{"P", qtv ? QByteArray("x\r") : QByteArray("x")}});
    const auto queueFaults = [this, &point] {
      for (int k = 0; k < point.commandsBefore; ++k) fake().queueFault({});
      fake().queueFault({FakeFault::NoAnswer});
    };
    if (point.command == shell::ID_SEND_PROGRAM) {
      queueFaults();
      dialogs.answerFile(programFile("P.apr", {"A"}));
      acceptName();
    } else {
      choosePrograms({"P"}, queueFaults);
    }
    run(point.command);
    EXPECT_EQ(shown().count(text(IDS_INTERFACE_TIMEOUT)), 1) << shown().join('|').toStdString();
    for (const unsigned success : {IDS_ALL_PROGRAMS_SENT, IDS_ALL_PROGRAMS_RECEIVED, IDS_PROGRAMS_DELETED})
      EXPECT_FALSE(shown().contains(text(success)));
    expectClean();
    closeDocuments();
  }
}

INSTANTIATE_TEST_SUITE_P(Links, QtvProgramsOverLink,
                         testing::Values(ProgramLinkCase{"QtvSerial", Transport::Pty, comlink::CONTROLLER_QTV,
                                                         FakeFamily::Qtv},
                                         ProgramLinkCase{"QtvTcp", Transport::Tcp, comlink::CONTROLLER_QTV,
                                                         FakeFamily::Qtv}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Links, ZrbProgramsOverLink,
                         testing::Values(ProgramLinkCase{"ZrbSerial", Transport::Pty, comlink::CONTROLLER_ZRB_YKD,
                                                         FakeFamily::ZrbYkd}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Links, ProgramsOverLink,
                         testing::Values(ProgramLinkCase{"QtvSerial", Transport::Pty, comlink::CONTROLLER_QTV,
                                                         FakeFamily::Qtv},
                                         ProgramLinkCase{"QtvTcp", Transport::Tcp, comlink::CONTROLLER_QTV,
                                                         FakeFamily::Qtv},
                                         ProgramLinkCase{"ZrbSerial", Transport::Pty, comlink::CONTROLLER_ZRB_YKD,
                                                         FakeFamily::ZrbYkd}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ZrbProgramsOverLink, ALongProgramGoesBothWays) {
  QByteArray body;
  QStringList expected;
  for (int k = 1; k <= 2000; ++k) {
    const QByteArray row = "MA" + QByteArray::number(k) + " X" + QByteArray::number(k * 7);
    body += row.leftJustified(32, ' ');
    expected << QString::fromLatin1(row);
  }
  setStore({{"LONG", body}});
  choosePrograms({"LONG"});
  run(shell::ID_RECEIVE_PROGRAM);
  EXPECT_EQ(shown(), QStringList{text(IDS_ALL_PROGRAMS_RECEIVED)});
  ASSERT_NE(programView(), nullptr);
  EXPECT_EQ(programView()->ProgramLines().mid(0, 2000), expected);
  expectClean();
}

// A controller that announces more lines than the link takes in one answer:
// the program is not asked for, the user is told why, nothing opens.
TEST_P(ZrbProgramsOverLink, AnAnnouncementLongerThanTheLinkTakesIsRefusedBeforeTheReceive) {
  setStore({{"BIG", "x"}});
  fake().addCommand(QStringLiteral("QPBIG R"), [](const QRegularExpressionMatch&, testsupport::FakeDevice&) {
    return testsupport::FakeAnswer{testsupport::kFakeAck, "O" + QByteArray::number(kZrbMaxReceivedLines + 1)};
  });
  choosePrograms({"BIG"});
  run(shell::ID_RECEIVE_PROGRAM);
  EXPECT_EQ(commands(), QList<QByteArray>({"QPE", "QPBIG R"}));
  EXPECT_EQ(shown(), QStringList{text(IDS_PROGRAM_TOO_LONG_TO_RECEIVE).arg("BIG").arg(kZrbMaxReceivedLines)});
  EXPECT_EQ(programViews(), 0);
  expectClean();
}

// A program read back whose answer trickles and never ends: lines that keep
// coming hold the receive until the line has had the time for the longest
// answer, bytes that never form a line only for the time-out; each ends
// with its message alone, and the next receive works.
TEST_P(ZrbProgramsOverLink, ATrickleEndsTheReceiveWithAMessage) {
  struct Case {
    const char* name;
    qint64 pieceBytes;  // every 100 ms
    unsigned message;
  };
  const Case cases[] = {
      {"lines", 40, comlink::text::kAnswerDeadline},
      {"bytes", 1, IDS_INTERFACE_TIMEOUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startLink(QStringLiteral("3000000, n, 8, 1"));
    worker()->SetTimeoutMs(400);
    setStore({{"P", QByteArray("one").leftJustified(32, ' ')}});
    const QByteArray trickle = "\x02\x06" + QByteArray(200 * c.pieceBytes, 'x');
    choosePrograms({"P"}, [this, &trickle, &c] {
      fake().faultOnCommand("J", {FakeFault::Trickle, 100, trickle, c.pieceBytes});
    });
    run(shell::ID_RECEIVE_PROGRAM);
    EXPECT_EQ(commands(), QList<QByteArray>({"QPE", "QPP R", "J"}));
    // A machine that held the fake back longer than the time-out ended
    // the lines at the time-out.
    if (c.message != comlink::text::kAnswerDeadline || fake().longestOutputGapMs() <= 400) {
      EXPECT_EQ(shown(), QStringList{text(c.message)});
    }
    EXPECT_EQ(programViews(), 0);
    expectClean();

    dialogs.clear();
    choosePrograms({"P"});
    run(shell::ID_RECEIVE_PROGRAM);
    EXPECT_EQ(shown(), QStringList{text(IDS_ALL_PROGRAMS_RECEIVED)});
    ASSERT_NE(programView(), nullptr);
    EXPECT_EQ(programView()->ProgramLines().value(0), "one");
    closeDocuments();
  }
}

// The source of a send is the active program view when there is one: its
// rows, trimmed, and its title as the proposed name.
TEST_P(QtvProgramsOverLink, TheActiveProgramViewIsSent) {
  ASSERT_TRUE(transfertest::activate(m_frame));
  m_frame->ExecuteCommand(shell::ID_FILE_NEW_PROGRAM);
  CTavriloCommView* view = programView();
  ASSERT_NE(view, nullptr);
  transfertest::typeKeys(view->m_pGrid, QStringLiteral(" A "));
  transfertest::pressKey(view->m_pGrid, Qt::Key_Return);
  transfertest::typeKeys(view->m_pGrid, QStringLiteral("B"));
  transfertest::pressKey(view->m_pGrid, Qt::Key_Tab);
  ASSERT_EQ(view->ProgramLines().mid(0, 2), QStringList({" A ", "B"}));
  const QString title = view->GetDocument()->GetTitle();
  acceptName();
  run(shell::ID_SEND_PROGRAM);
  EXPECT_TRUE(dialogs.files().isEmpty());
  // The name field takes the 8 characters a QTV program name has.
  const QByteArray name = title.left(8).toLatin1();
  EXPECT_EQ(m_proposedNames, QStringList{QString::fromLatin1(name)});
  EXPECT_TRUE(store().value(name).startsWith("A\rB\r")) << store().value(name).toStdString();
  EXPECT_EQ(shown(), QStringList{text(IDS_ALL_PROGRAMS_SENT)});
  expectClean();
}
