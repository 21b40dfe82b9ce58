// Running and debugging programs with everything real between the editors
// and the fake controller on a pseudo-terminal or loopback TCP: the program
// views, the application's Send Program command, the engines, the main
// frame, the worker thread and the link. Programs are typed into a new
// document or opened from a file, names typed into the name dialog; the
// run state is the program's own. Byte-exact commands, halts, steps,
// program errors, and time-out, NAK and a vanished peer at each step.

#include "DriveModal.h"
#include "shell/ProgramHooks.h"
#include "UserInput.h"
#include "documents/CodeEditor.h"
#include "documents/ProgramView.h"
#include "documents/VarWatch.h"
#include "documents/WxpFindDlg.h"
#include "documents/WxpEditorMenus.h"
#include "documents/WxpEditorView.h"
#include "grid/GridCtrl.h"
#include "link/ComThread.h"
#include "link/LinkTexts.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/docview/Commands.h"
#include "platform/docview/Document.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/Menus.h"
#include "shell/MainFrame.h"
#include "shell/ShellIds.h"
#include "shell/TavriloCommApp.h"
#include "support/FakeController.h"
#include "support/OpenFile.h"
#include "support/ScriptedDialogs.h"
#include "support/WaitFor.h"
#include "transfer/DlgRecProgram.h"
#include "transfer/EngineHooks.h"
#include "transfer/ProgramTexts.h"
#include "transfer/TransferTexts.h"

#include <Qsci/qsciscintillabase.h>

#include "LinkTestHooks.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace std::chrono_literals;
using testsupport::FakeDevice;
using testsupport::FakeFamily;
using transfertest::Transport;
using Sci = QsciScintillaBase;
namespace settings = platform::settings;

namespace {

using TestHooks = transfertest::LinkTestHooks;

// Hears when the worker has handled everything posted before it.
class WorkerBarrier : public QObject, public comlink::JobReplyReceiver {
 public:
  void OnDelayDone(unsigned) override { done = true; }
  bool done = false;
};

using transfertest::clearSettingsStore;

const QStringList kQtvLines{"R1S1", "R2S2", "R3S3 R4S4", "R5S5", "R6S6", "R7S7", "R8S8 R9S9", "R10S10", "R11S11"};
const QByteArray kWxpText = "START // first\r\nR1=1\r\n// note\r\nR2=2\r\nEND";
const QByteArray kWxpShown = "START\r\nR1=1\r\n\r\nR2=2\r\nEND";
const QString kName = QStringLiteral("RUNTEST");

using transfertest::pressKey;
using transfertest::typeKeys;

class RunOverLink : public testing::Test {
 protected:
  void TearDown() override {
    closeDocuments();
    app.reset();
    platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
    clearSettingsStore();
  }

  void start(int controllerType, FakeFamily family, Transport transport = Transport::Pty) {
    clearSettingsStore();
    m_fake = std::make_unique<testsupport::FakeController>();
    fake().setFamily(family);
    // The transfer commands come last: their store commands win.
    testsupport::installRunCommands(fake(), family);
    testsupport::installTransferCommands(fake());
    if (family == FakeFamily::Wxp) testsupport::installWxpCommands(fake());
    else testsupport::installProgramCommands(fake(), family);
    ASSERT_TRUE(transfertest::linkSettingsFor(fake(), transport));
    platform::writeInt(settings::StrgType, controllerType);
    platform::writeString(settings::StrgAddr, QString());
    frame = shelltest::startProgram(app, m_hooks);
    ASSERT_NE(frame, nullptr);
    // The user works in the main window: it has the keyboard.
    ASSERT_TRUE(transfertest::activate(frame));
    ASSERT_TRUE(testsupport::waitFor([&] {
      const comlink::LinkState state = worker()->State();
      return transport == Transport::Pty ? state.m_bOpen : state.m_bConnected;
    }, 20s));
    ASSERT_TRUE(transfertest::linkOpened(*frame, *worker(), transport));
    // Quick polls and a short answer time-out keep the runs short.
    worker()->SetPollInterval(40);
    worker()->SetTimeoutMs(1500);
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    dialogs.clear();
    fake().clearRecords();
  }

  testsupport::FakeController& fake() { return *m_fake; }
  comlink::CComThread* worker() const { return m_hooks->Worker(); }

  template <class View>
  View* activeView() const {
    platform::MdiChildFrame* child = frame->MDIGetActive();
    return child ? qobject_cast<View*>(child->GetActiveView()) : nullptr;
  }
  // File > New > Program, and the rows typed into its grid, each ended
  // with Enter (which appends a row after the last one).
  CTavriloCommView* newProgram(const QStringList& rows) {
    frame->ExecuteCommand(shell::ID_FILE_NEW_PROGRAM);
    auto* view = activeView<CTavriloCommView>();
    if (!view) return nullptr;
    for (qsizetype i = 0; i < rows.size(); ++i) {
      typeKeys(view->m_pGrid, rows[i]);
      if (i + 1 < rows.size()) pressKey(view->m_pGrid, Qt::Key_Return);
    }
    pressKey(view->m_pGrid, Qt::Key_Tab);
    QCoreApplication::processEvents();
    return view;
  }
  // File > Open of a file written with these bytes.
  template <class View>
  View* openFile(const QString& name, const QByteArray& bytes) {
    return testsupport::openThroughFileOpen<View>(*frame, dialogs, m_dir.filePath(name), bytes);
  }
  CTavriloCommView* openProgram(const QStringList& lines, const QString& name = kName) {
    return openFile<CTavriloCommView>(name + QStringLiteral(".apr"), lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
  }
  CWXPEditorView* openWxp(const QByteArray& text, const QString& name = kName) {
    return openFile<CWXPEditorView>(name + QStringLiteral(".mpr"), text);
  }
  void closeDocuments() {
    if (!frame) return;
    while (platform::MdiChildFrame* child = frame->MDIGetActive()) {
      if (auto* document = child->GetActiveDocument()) document->SetModifiedFlag(false);
      child->close();
      delete child;
    }
  }

  // The engine sends the program under the name proposed.
  static void acceptName() { transfertest::answerNameDialog(); }
  // Waits until the engine has sent the program and the run goes on.
  void awaitWxpSend() {
    ASSERT_TRUE(testsupport::waitFor([&] { return fake().commands().contains("STC"); }, 20s));
    dialogs.clear();
  }

  // The commands from the first one equal to `first` on.
  QStringList commandsFrom(const QString& first) const {
    QStringList all;
    for (const QByteArray& command : m_fake->commands()) all << QString::fromLatin1(command);
    const qsizetype at = all.indexOf(first);
    return at < 0 ? QStringList() : all.mid(at);
  }
  bool fakeHalted(int line) {
    bool halted = false;
    fake().withDevice([&](FakeDevice& d) { halted = d.runState == 2 && d.runLine == line; });
    return halted;
  }
  // Waits until no transfer holds the line and the worker has handled
  // every job posted so far.
  void drainWorker() {
    ASSERT_TRUE(testsupport::waitFor([&] { return !worker()->TransferRuns(); }, 20s));
    WorkerBarrier barrier;
    worker()->PostDelay(comlink::ReplyTarget(&barrier), 1);
    ASSERT_TRUE(testsupport::waitFor([&] { return barrier.done; }, 20s));
    QCoreApplication::processEvents();
  }
  bool runEnded() const { return !app->m_bExecRunning && !app->m_bExecPaused && !app->m_pExecFrame; }
  QStringList shownMessages() const {
    QStringList texts;
    for (const auto& message : dialogs.messages()) texts << message.text;
    return texts;
  }

  testsupport::ScriptedDialogs dialogs;
  // The dialog drivers of a case end with it.
  transfertest::ModalDrivers modals;
  std::unique_ptr<testsupport::FakeController> m_fake;
  std::unique_ptr<CTavriloCommApp> app;
  TestHooks* m_hooks = nullptr;
  CMainFrame* frame = nullptr;
  QTemporaryDir m_dir;
};

// --- the program a run starts ------------------------------------------------

struct StartCase {
  const char* name;
  int controllerType;
  FakeFamily family;
  Transport transport;
  int command;            // Start or Single Step
  const char* startCommand;
};

class RunStartsTheTypedName : public RunOverLink, public testing::WithParamInterface<StartCase> {};

// A new program, never saved, sent under the name typed into the name
// dialog: the run starts that program.
TEST_P(RunStartsTheTypedName, OnTheWire) {
  const StartCase& row = GetParam();
  start(row.controllerType, row.family, row.transport);
  CTavriloCommView* view = newProgram({"R1S1", "R2S2", "R3S3"});
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->m_pGrid->GetItemText(3, 1), QStringLiteral("R3S3"));
  transfertest::answerNameDialog(QStringLiteral("QRUN"));
  ASSERT_TRUE(frame->ExecuteCommand(row.command));
  ASSERT_TRUE(testsupport::waitFor([&] { return fake().commands().contains(row.startCommand); }, 20s))
      << commandsFrom(QStringLiteral("QPE")).join('|').toStdString();
  fake().withDevice([](FakeDevice& d) {
    EXPECT_TRUE(d.programs.contains("QRUN"));
    EXPECT_EQ(d.runProgram, QByteArray("QRUN"));
  });
  // A single step halts on the first line and shows it.
  if (row.command == shell::ID_EXEC_STEP) {
    EXPECT_TRUE(testsupport::waitFor([&] { return view->m_pGrid->IsItemEditing(1, 1); }, 20s));
  }
  // The typed name is the only one the run used.
  for (const QString& command : commandsFrom(QStringLiteral("QPE")))
    EXPECT_FALSE(command.contains(QStringLiteral(" N1A")) && !command.contains(QStringLiteral("QRUN"))) << command.toStdString();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_STOP));
  EXPECT_TRUE(runEnded());
  for (const QString& shown : shownMessages()) EXPECT_FALSE(shown.contains(QStringLiteral("TIMEOUT"))) << shown.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Families, RunStartsTheTypedName,
    testing::Values(
        StartCase{"QtvStartSerial", comlink::CONTROLLER_QTV, FakeFamily::Qtv, Transport::Pty, shell::ID_EXEC_START,
                  "QPQRUN N1A"},
        StartCase{"QtvStartTcp", comlink::CONTROLLER_QTV, FakeFamily::Qtv, Transport::Tcp, shell::ID_EXEC_START,
                  "QPQRUN N1A"},
        StartCase{"QtvStepSerial", comlink::CONTROLLER_QTV, FakeFamily::Qtv, Transport::Pty, shell::ID_EXEC_STEP,
                  "UPQRUN N1A"},
        StartCase{"QtvStepTcp", comlink::CONTROLLER_QTV, FakeFamily::Qtv, Transport::Tcp, shell::ID_EXEC_STEP,
                  "UPQRUN N1A"},
        StartCase{"ZrbStartSerial", comlink::CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd, Transport::Pty,
                  shell::ID_EXEC_START, "QPQRUN N1A"},
        StartCase{"ZrbStartTcp", comlink::CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd, Transport::Tcp,
                  shell::ID_EXEC_START, "QPQRUN N1A"},
        StartCase{"ZrbStepSerial", comlink::CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd, Transport::Pty,
                  shell::ID_EXEC_STEP, "UPQRUN N1A"},
        StartCase{"ZrbStepTcp", comlink::CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd, Transport::Tcp, shell::ID_EXEC_STEP,
                  "UPQRUN N1A"}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// Polls "SB", "SWR" pairs only, as many as there are.
bool onlyPolls(const QStringList& commands) {
  if (commands.size() % 2 != 0 || commands.isEmpty()) return false;
  for (qsizetype i = 0; i < commands.size(); i += 2)
    if (commands[i] != QStringLiteral("SB") || commands[i + 1] != QStringLiteral("SWR")) return false;
  return true;
}

TEST_F(RunOverLink, QtvStartHaltsAtTheBreakpointsAndStops) {
  start(comlink::CONTROLLER_QTV, FakeFamily::Qtv);
  CTavriloCommView* view = openProgram(kQtvLines);
  view->m_pGrid->SetItemBkColour(3, 0, CTavriloCommView::kMarkColour);
  view->m_pGrid->SetItemBkColour(7, 0, CTavriloCommView::kMarkColour);
  acceptName();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_START));

  ASSERT_TRUE(testsupport::waitFor([&] { return app->m_nExecMode == 1; }, 20s));
  EXPECT_TRUE(fakeHalted(3));
  // "QPE", the program through the engine, then the run.
  EXPECT_GT(commandsFrom(QStringLiteral("QPE")).size(), commandsFrom(QStringLiteral("SWBC")).size() + 1);
  QStringList sent = commandsFrom(QStringLiteral("SWBC"));
  ASSERT_GE(sent.size(), 11);
  EXPECT_EQ(sent.mid(0, 6), (QStringList{"SWBC", "SWBS3", "SWBS7", "ST", "IFR", "QPRUNTEST N1A"}));
  EXPECT_TRUE(onlyPolls(sent.mid(6, sent.size() - 8))) << sent.join(' ').toStdString();
  EXPECT_EQ(sent.mid(sent.size() - 2), (QStringList{"IPZR", "IPPR"}));
  // The halt row is selected in its in-place editor.
  EXPECT_EQ(view->m_pGrid->GetFocusCell().row, 3);
  ASSERT_TRUE(view->m_pGrid->IsItemEditing(3, 1));
  auto* editor = qobject_cast<QLineEdit*>(view->m_pGrid->GetCell(3, 1)->GetEditWnd());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->selectedText(), QStringLiteral("R3S3"));
  EXPECT_FALSE(view->Run().IsPolling());

  // Start continues to the next breakpoint.
  fake().clearRecords();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_START));
  ASSERT_TRUE(testsupport::waitFor([&] { return fakeHalted(7) && app->m_nExecMode == 1; }, 20s));
  sent = commandsFrom(QStringLiteral("SWE"));
  ASSERT_FALSE(sent.isEmpty());
  EXPECT_EQ(sent.first(), QStringLiteral("SWE"));
  EXPECT_EQ(view->m_pGrid->GetFocusCell().row, 7);

  fake().clearRecords();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_STOP));
  ASSERT_TRUE(testsupport::waitFor([&] { return fake().commands().size() >= 4; }, 20s));
  EXPECT_EQ(commandsFrom(QStringLiteral("QPE")), (QStringList{"QPE", "SWBC", "SWE", "IFL"}));
  EXPECT_TRUE(runEnded());
  EXPECT_TRUE(shownMessages().isEmpty()) << shownMessages().join('|').toStdString();
}

// A click on a row heading sets a breakpoint, a second click takes it away
// again; neither leaves its row marked once the program halts: the halt row
// is the one mark, its statement selected in the open editor. The variable
// watch then opens with all its columns, above the status bar.
TEST_F(RunOverLink, QtvHaltIsTheOneMarkAndTheWatchOpensWhole) {
  start(comlink::CONTROLLER_QTV, FakeFamily::Qtv);
  frame->showNormal();
  frame->setGeometry(QRect(0, 0, 1280, 800));
  ASSERT_TRUE(transfertest::activate(frame));
  CTavriloCommView* view = openProgram(kQtvLines);
  grid::CGridCtrl* grid = view->m_pGrid;
  const auto clickHeading = [grid](int row) {
    grid::CRect cell;
    ASSERT_TRUE(grid->GetCellRect(row, 0, &cell));
    const QPoint at = cell.toQRect().center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  };
  clickHeading(3);
  clickHeading(6);
  clickHeading(6);
  ASSERT_EQ(grid->GetItemBkColour(3, 0), CTavriloCommView::kMarkColour);
  ASSERT_NE(grid->GetItemBkColour(6, 0), CTavriloCommView::kMarkColour);
  acceptName();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_START));
  ASSERT_TRUE(testsupport::waitFor([&] { return app->m_nExecMode == 1; }, 20s));

  for (int row = 1; row < grid->GetRowCount(); ++row) {
    for (int col = 0; col < grid->GetColumnCount(); ++col)
      EXPECT_FALSE(grid->IsCellSelected(row, col) && row != 3) << row << "," << col;
  }
  ASSERT_TRUE(grid->IsItemEditing(3, 1));
  auto* editor = qobject_cast<QLineEdit*>(grid->GetCell(3, 1)->GetEditWnd());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->selectedText(), QStringLiteral("R3S3"));
  // The editor has the keyboard in the main window (also while a dialog
  // of the send is still closing).
  EXPECT_EQ(frame->focusWidget(), editor);

  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_VARIABLES));
  documents::CVarWatch* watch = view->m_pVarWatch;
  ASSERT_NE(watch, nullptr);
  ASSERT_TRUE(watch->isVisible());
  grid::CGridCtrl* watchGrid = watch->m_pGrid;
  EXPECT_GE(watchGrid->viewport()->width(), watchGrid->GetVirtualWidth());
  EXPECT_GE(watchGrid->viewport()->height(), watchGrid->GetVirtualHeight());
  const QStatusBar* bar = frame->statusBar();
  EXPECT_LT(watch->frameGeometry().bottom(), bar->mapToGlobal(QPoint(0, 0)).y());
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_STOP));
}

TEST_F(RunOverLink, QtvProgramErrorMarksTheLine) {
  start(comlink::CONTROLLER_QTV, FakeFamily::Qtv);
  fake().withDevice([](FakeDevice& d) {
    d.runErrorLine = 7;
    d.runErrorPosition = 6;
  });
  CTavriloCommView* view = openProgram(kQtvLines);
  acceptName();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_START));
  ASSERT_TRUE(testsupport::waitFor([&] { return !dialogs.messages().isEmpty(); }, 20s));
  EXPECT_EQ(shownMessages(), QStringList{"Programming error in line 7\r\nCommand: R9S9"});
  EXPECT_EQ(view->m_pGrid->GetItemBkColour(7, 1), CTavriloCommView::kMarkColour);
  EXPECT_TRUE(runEnded());
  EXPECT_FALSE(view->Run().IsPolling());
}

TEST_F(RunOverLink, QtvSingleStepShowsEachStep) {
  start(comlink::CONTROLLER_QTV, FakeFamily::Qtv);
  CTavriloCommView* view = openProgram(kQtvLines);
  acceptName();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_STEP));
  ASSERT_TRUE(testsupport::waitFor([&] { return view->m_pGrid->IsItemEditing(1, 1); }, 20s));
  EXPECT_EQ(commandsFrom(QStringLiteral("UPRUNTEST N1A")).value(1), QStringLiteral("IPZR"));
  view->m_pGrid->EndEditing();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_STEP));
  ASSERT_TRUE(testsupport::waitFor([&] { return view->m_pGrid->IsItemEditing(2, 1); }, 20s));
  EXPECT_TRUE(fakeHalted(2));
  EXPECT_TRUE(commandsFrom(QStringLiteral("SWS")).contains(QStringLiteral("SWR")));
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_STOP));
  EXPECT_TRUE(runEnded());
}

TEST_F(RunOverLink, ClosingTheRunningViewEndsTheProgramAndDropsItsReplies) {
  start(comlink::CONTROLLER_QTV, FakeFamily::Qtv);
  CTavriloCommView* view = openProgram(kQtvLines);
  CTavriloCommView* other = openProgram({"R1S1"}, QStringLiteral("OTHER"));
  frame->ActivateChild(view->GetParentFrame());
  QCoreApplication::processEvents();
  acceptName();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_START));
  ASSERT_TRUE(testsupport::waitFor([&] { return view->Run().IsPolling(); }, 20s));
  QPointer<CTavriloCommView> watched(view);
  fake().clearRecords();
  view->GetParentFrame()->close();
  ASSERT_TRUE(testsupport::waitFor([&] { return watched.isNull(); }, 20s));
  EXPECT_TRUE(runEnded());
  drainWorker();
  EXPECT_TRUE(fake().commands().contains("QPE"));
  EXPECT_TRUE(shownMessages().isEmpty());
  frame->ActivateChild(other->GetParentFrame());
  QCoreApplication::processEvents();
  EXPECT_TRUE(other->Run().CanStart());
}

// --- a run that ends from the engine's side ----------------------------------

// What ends the run: the name question of its own send cancelled.
enum class RunEnder { CancelNameAtStart, CancelNameAtStep };

struct EndCase {
  const char* name;
  int controllerType;
  FakeFamily family;
  RunEnder ender;
};

class RunEndsFully : public RunOverLink, public testing::WithParamInterface<EndCase> {};

// The run ends as Stop ends it: no exec frame left behind, no poll, and
// Start works again here and in every other editor.
TEST_P(RunEndsFully, StartWorksEverywhereAfterwards) {
  const EndCase& row = GetParam();
  start(row.controllerType, row.family);
  CTavriloCommView* view = openProgram(kQtvLines);
  ASSERT_NE(view, nullptr);
  CTavriloCommView* other = openProgram({"R1S1"}, QStringLiteral("OTHER"));
  frame->ActivateChild(view->GetParentFrame());
  QCoreApplication::processEvents();
  auto cancelled = std::make_shared<bool>(false);
  transfertest::cancelNameDialog(cancelled);
  ASSERT_TRUE(frame->ExecuteCommand(row.ender == RunEnder::CancelNameAtStart ? shell::ID_EXEC_START
                                                                              : shell::ID_EXEC_STEP));
  ASSERT_TRUE(testsupport::waitFor([&] { return *cancelled && runEnded(); }, 20s));
  EXPECT_FALSE(fake().commands().contains("IFR"));
  EXPECT_FALSE(view->Run().IsPolling());
  EXPECT_FALSE(view->Run().SwallowsSingleStepKey());
  for (const QString& shown : shownMessages()) EXPECT_FALSE(shown.contains(QStringLiteral("TIMEOUT"))) << shown.toStdString();

  // Another editor starts its own program.
  dialogs.clear();
  frame->ActivateChild(other->GetParentFrame());
  QCoreApplication::processEvents();
  ASSERT_TRUE(other->Run().CanStart());
  acceptName();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_START));
  ASSERT_TRUE(testsupport::waitFor([&] { return fake().commands().contains("QPOTHER N1A"); }, 20s))
      << commandsFrom(QStringLiteral("QPE")).join('|').toStdString();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_STOP));
  EXPECT_TRUE(runEnded());
  frame->ActivateChild(view->GetParentFrame());
  QCoreApplication::processEvents();
  EXPECT_TRUE(view->Run().CanStart());
}

INSTANTIATE_TEST_SUITE_P(
    Enders, RunEndsFully,
    testing::Values(
        EndCase{"QtvNameCancelledAtStart", comlink::CONTROLLER_QTV, FakeFamily::Qtv, RunEnder::CancelNameAtStart},
        EndCase{"QtvNameCancelledAtStep", comlink::CONTROLLER_QTV, FakeFamily::Qtv, RunEnder::CancelNameAtStep},
        EndCase{"ZrbNameCancelledAtStart", comlink::CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd,
                RunEnder::CancelNameAtStart},
        EndCase{"ZrbNameCancelledAtStep", comlink::CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd,
                RunEnder::CancelNameAtStep}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// --- the user's program transfers while a program runs ----------------------

enum class UserTransfer { SendOther, Receive, Delete };

struct DuringRunCase {
  const char* name;
  int controllerType;
  FakeFamily family;
  UserTransfer transfer;
  int language;
};

class TransferDuringRun : public RunOverLink, public testing::WithParamInterface<DuringRunCase> {
 protected:
  // The user picks a command of the menu bar shown now.
  bool pick(int commandId) {
    frame->UpdateMenuStates();
    QAction* action = platform::findCommandAction(frame->menuBar(), commandId);
    if (!action || !action->isEnabled()) return false;
    action->trigger();
    return true;
  }
  void activateChild(platform::View* view) {
    frame->ActivateChild(view->GetParentFrame());
    QCoreApplication::processEvents();
  }
  // A program long enough to run (one line a poll) through the whole case.
  platform::View* openLongProgram(bool wxp) {
    if (wxp) return openWxp(QByteArray("R1=1\r\n").repeated(400) + "END");
    QStringList lines;
    for (int i = 0; i < 400; ++i) lines << QStringLiteral("R1S1");
    return openProgram(lines);
  }
  bool runsOnTheController(const QByteArray& name) {
    bool running = false;
    fake().withDevice([&](FakeDevice& d) { running = d.runProgram == name && d.runState == 1; });
    return running;
  }
  // Every command since the records were cleared is one of the run's polls.
  bool onlyPollCommands(bool wxp) const {
    const QByteArray status = wxp ? "ST" : "SB";
    for (const QByteArray& command : m_fake->commands())
      if (command != status && command != "SWR") return false;
    return true;
  }
};

// Program A runs (Execute > Start); the user sends, receives or deletes a
// program from the Transmission menu. The transfer is refused with a
// message before any question is asked, nothing but the run's polls reaches
// the controller, and A runs on. Once A is stopped, the send of the second
// window goes out as a plain send and starts nothing.
TEST_P(TransferDuringRun, IsRefusedAndTheRunGoesOn) {
  const DuringRunCase& row = GetParam();
  const bool wxp = row.family == FakeFamily::Wxp;
  start(row.controllerType, row.family);
  platform::View* runView = openLongProgram(wxp);
  ASSERT_NE(runView, nullptr);
  platform::View* otherView = wxp ? static_cast<platform::View*>(openWxp("R2=2\r\nEND", QStringLiteral("OTHER")))
                                  : openProgram({"R1S1"}, QStringLiteral("OTHER"));
  ASSERT_NE(otherView, nullptr);
  activateChild(runView);
  acceptName();
  ASSERT_TRUE(pick(shell::ID_EXEC_START));
  ASSERT_TRUE(testsupport::waitFor([&] { return runsOnTheController(kName.toLatin1()) && app->m_bExecRunning; }, 20s))
      << commandsFrom(QStringLiteral("QPE")).join('|').toStdString();
  dialogs.clear();
  platform::StringTable::instance().setLanguage(row.language);
  if (row.transfer == UserTransfer::SendOther) activateChild(otherView);

  // A name question or program list, if one came while watched, is counted
  // and cancelled.
  const auto asked = std::make_shared<int>(0);
  const auto watching = std::make_shared<bool>(true);
  transfertest::driveModal<CDlgProgName>([asked, watching](CDlgProgName& dialog) {
    if (!*watching) return true;
    ++*asked;
    transfertest::clickCancel(dialog);
    return true;
  });
  transfertest::driveModal<CDlgRecProgram>([asked, watching](CDlgRecProgram& dialog) {
    if (!*watching) return true;
    ++*asked;
    dialog.reject();
    return true;
  });
  fake().clearRecords();
  const int command = row.transfer == UserTransfer::SendOther ? shell::ID_SEND_PROGRAM
                      : row.transfer == UserTransfer::Receive ? shell::ID_RECEIVE_PROGRAM
                                                              : shell::ID_DELETE_PROGRAM;
  ASSERT_TRUE(pick(command));
  EXPECT_EQ(shownMessages(), QStringList{platform::LoadResString(transfer::IDS_PROGRAM_RUN_UNDER_WAY)})
      << shownMessages().join('|').toStdString();
  if (row.language == platform::LANG_GERMAN) {
    EXPECT_TRUE(shownMessages().value(0).startsWith(QStringLiteral("Ein Programm läuft.")));
  }
  EXPECT_EQ(*asked, 0);

  // A runs on: its polls go on, and nothing else reaches the controller.
  const QByteArray poll = wxp ? "ST" : "SB";
  ASSERT_TRUE(testsupport::waitFor([&] { return fake().commands().count(poll) >= 3; }, 20s))
      << fake().commands().join('|').toStdString();
  drainWorker();
  EXPECT_TRUE(onlyPollCommands(wxp)) << fake().commands().join('|').toStdString();
  EXPECT_TRUE(runsOnTheController(kName.toLatin1()));
  EXPECT_TRUE(app->m_bExecRunning);
  EXPECT_EQ(app->m_pExecFrame, runView->GetParentFrame());
  EXPECT_EQ(*asked, 0);
  *watching = false;

  activateChild(runView);
  ASSERT_TRUE(pick(shell::ID_EXEC_STOP));
  ASSERT_TRUE(runEnded());
  if (row.transfer != UserTransfer::SendOther) return;

  // With no run under way the send goes out, under its own name, as a plain
  // send that tells its end and starts nothing.
  drainWorker();
  dialogs.clear();
  fake().clearRecords();
  activateChild(otherView);
  acceptName();
  ASSERT_TRUE(pick(shell::ID_SEND_PROGRAM));
  const QString sent = platform::LoadResString(transfer::IDS_ALL_PROGRAMS_SENT);
  ASSERT_TRUE(testsupport::waitFor([&] { return shownMessages().contains(sent); }, 20s))
      << shownMessages().join('|').toStdString();
  drainWorker();
  EXPECT_EQ(shownMessages(), QStringList{sent}) << shownMessages().join('|').toStdString();
  for (const QByteArray& line : fake().commands()) {
    const bool start = (line.startsWith("QP") || line.startsWith("UP")) && (line.endsWith(" N1A") || line.endsWith(" A"));
    EXPECT_FALSE(start) << line.toStdString();
  }
  fake().withDevice([](FakeDevice& d) {
    EXPECT_TRUE(d.programs.contains("OTHER"));
    EXPECT_EQ(d.runState, 0);
  });
  EXPECT_TRUE(runEnded());
}

INSTANTIATE_TEST_SUITE_P(
    Families, TransferDuringRun,
    testing::Values(
        DuringRunCase{"QtvSend", comlink::CONTROLLER_QTV, FakeFamily::Qtv, UserTransfer::SendOther,
                      platform::LANG_ENGLISH},
        DuringRunCase{"QtvSendGerman", comlink::CONTROLLER_QTV, FakeFamily::Qtv, UserTransfer::SendOther,
                      platform::LANG_GERMAN},
        DuringRunCase{"QtvReceive", comlink::CONTROLLER_QTV, FakeFamily::Qtv, UserTransfer::Receive,
                      platform::LANG_ENGLISH},
        DuringRunCase{"QtvDelete", comlink::CONTROLLER_QTV, FakeFamily::Qtv, UserTransfer::Delete,
                      platform::LANG_ENGLISH},
        DuringRunCase{"ZrbSend", comlink::CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd, UserTransfer::SendOther,
                      platform::LANG_ENGLISH},
        DuringRunCase{"ZrbReceive", comlink::CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd, UserTransfer::Receive,
                      platform::LANG_GERMAN},
        DuringRunCase{"ZrbDelete", comlink::CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd, UserTransfer::Delete,
                      platform::LANG_ENGLISH},
        DuringRunCase{"WxpSend", comlink::CONTROLLER_WXP, FakeFamily::Wxp, UserTransfer::SendOther,
                      platform::LANG_ENGLISH},
        DuringRunCase{"WxpSendGerman", comlink::CONTROLLER_WXP, FakeFamily::Wxp, UserTransfer::SendOther,
                      platform::LANG_GERMAN},
        DuringRunCase{"WxpReceive", comlink::CONTROLLER_WXP, FakeFamily::Wxp, UserTransfer::Receive,
                      platform::LANG_ENGLISH},
        DuringRunCase{"WxpDelete", comlink::CONTROLLER_WXP, FakeFamily::Wxp, UserTransfer::Delete,
                      platform::LANG_ENGLISH}),
    [](const testing::TestParamInfo<DuringRunCase>& info) { return std::string(info.param.name); });

class StartDuringUserSend : public TransferDuringRun {};

// The user's send of OTHER is under way (its announcement answered late)
// when Execute > Start is chosen in A: the run does not start ("A transfer
// is still running"), and the send, once through, is a plain send of its
// own: "All programs transmitted", and no program starts.
TEST_P(StartDuringUserSend, StartsNeitherProgram) {
  const DuringRunCase& row = GetParam();
  const bool wxp = row.family == FakeFamily::Wxp;
  start(row.controllerType, row.family);
  platform::View* runView = openLongProgram(wxp);
  ASSERT_NE(runView, nullptr);
  auto* otherWxp = wxp ? openWxp("R2=2\r\nEND", QStringLiteral("OTHER")) : nullptr;
  platform::View* otherView = wxp ? static_cast<platform::View*>(otherWxp) : openProgram({"R1S1"}, QStringLiteral("OTHER"));
  ASSERT_NE(otherView, nullptr);
  const QByteArray announcement = wxp ? "QPOTHER S" + QByteArray::number(otherWxp->GetProgramText().size())
                                  : row.family == FakeFamily::Qtv ? QByteArray("QPOTHER S5")
                                                                  : QByteArray("QPOTHER S1");
  fake().faultOnCommand(announcement, testsupport::FakeFault{testsupport::FakeFault::Late, 700});
  activateChild(otherView);
  acceptName();
  ASSERT_TRUE(pick(shell::ID_SEND_PROGRAM));
  ASSERT_TRUE(testsupport::waitFor([&] { return fake().commands().contains(announcement); }, 20s));
  ASSERT_TRUE(app->m_bTransferBusy);
  activateChild(runView);
  ASSERT_TRUE(pick(shell::ID_EXEC_START));

  const QString sent = platform::LoadResString(transfer::IDS_ALL_PROGRAMS_SENT);
  ASSERT_TRUE(testsupport::waitFor([&] { return shownMessages().contains(sent); }, 20s))
      << shownMessages().join('|').toStdString();
  drainWorker();
  EXPECT_EQ(shownMessages(), (QStringList{platform::LoadResString(comlink::text::kTransferRunning), sent}))
      << shownMessages().join('|').toStdString();
  for (const QByteArray& line : fake().commands()) {
    const bool startsOne = (line.startsWith("QP") || line.startsWith("UP")) && (line.endsWith(" N1A") || line.endsWith(" A"));
    EXPECT_FALSE(startsOne) << line.toStdString();
  }
  // Start was refused before its first command: no "QPE" landed between
  // the send's commands.
  EXPECT_FALSE(fake().commands().contains("QPE")) << fake().commands().join(' ').toStdString();
  // QTV and WXP close their plain send with "IFL" (ZRB/YKD closes none).
  EXPECT_EQ(fake().commands().contains("IFL"), row.family != FakeFamily::ZrbYkd);
  fake().withDevice([](FakeDevice& d) {
    EXPECT_TRUE(d.programs.contains("OTHER"));
    EXPECT_FALSE(d.programs.contains(kName.toLatin1()));
    EXPECT_EQ(d.runState, 0);
  });
  EXPECT_TRUE(runEnded());
  // A starts cleanly afterwards.
  dialogs.clear();
  acceptName();
  ASSERT_TRUE(pick(shell::ID_EXEC_START));
  ASSERT_TRUE(testsupport::waitFor([&] { return runsOnTheController(kName.toLatin1()); }, 20s))
      << shownMessages().join('|').toStdString();
  ASSERT_TRUE(pick(shell::ID_EXEC_STOP));
  EXPECT_TRUE(runEnded());
}

INSTANTIATE_TEST_SUITE_P(
    Families, StartDuringUserSend,
    testing::Values(DuringRunCase{"Qtv", comlink::CONTROLLER_QTV, FakeFamily::Qtv, UserTransfer::SendOther,
                                  platform::LANG_ENGLISH},
                    DuringRunCase{"Zrb", comlink::CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd, UserTransfer::SendOther,
                                  platform::LANG_ENGLISH},
                    DuringRunCase{"Wxp", comlink::CONTROLLER_WXP, FakeFamily::Wxp, UserTransfer::SendOther,
                                  platform::LANG_ENGLISH}),
    [](const testing::TestParamInfo<DuringRunCase>& info) { return std::string(info.param.name); });

// --- faults at each step of a QTV run --------------------------------------

enum class Fault { NoAnswer, Nak, Vanish };

struct FaultRow {
  const char* name;
  const char* command;  // the command that meets the fault
  Fault fault;
};

class QtvRunFaults : public RunOverLink, public testing::WithParamInterface<FaultRow> {};

TEST_P(QtvRunFaults, EndTheRunCleanly) {
  start(comlink::CONTROLLER_QTV, FakeFamily::Qtv);
  const FaultRow& row = GetParam();
  // The fake's thread keeps the handler until the fixture ends: it shares
  // the flag rather than pointing into this test's stack.
  const auto met = std::make_shared<std::atomic<bool>>(false);
  const Fault fault = row.fault;
  fake().addCommand(QString::fromLatin1(row.command),
                    [met, fault](const QRegularExpressionMatch&, FakeDevice&) -> std::optional<testsupport::FakeAnswer> {
                      if (met->exchange(true) && fault != Fault::Nak) return std::nullopt;
                      if (fault == Fault::Nak) return testsupport::FakeAnswer{testsupport::kFakeNak, {}};
                      return std::nullopt;  // no answer; a vanishing peer goes meanwhile
                    });
  CTavriloCommView* view = openProgram(kQtvLines);
  view->m_pGrid->SetItemBkColour(3, 0, CTavriloCommView::kMarkColour);
  CTavriloCommView* other = openProgram({"R1S1"}, QStringLiteral("OTHER"));
  frame->ActivateChild(view->GetParentFrame());
  QCoreApplication::processEvents();
  // The program goes to the controller unless the fault meets the QPE before.
  if (QString::fromLatin1(row.command) != QStringLiteral("QPE")) acceptName();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_START));
  dialogs.clear();
  ASSERT_TRUE(testsupport::waitFor([&] { return met->load(); }, 20s));
  if (row.fault == Fault::Vanish) fake().closePty();
  ASSERT_TRUE(testsupport::waitFor([&] { return runEnded(); }, 20s));
  // The stop job (if any) has had its answer or time-out.
  drainWorker();
  QStringList messages = shownMessages();
  if (row.fault == Fault::Vanish) {
    // The main frame tells the vanished device once, as the port closes;
    // a run under way says besides that its job got no answer.
    EXPECT_EQ(messages.removeAll(platform::LoadResString(comlink::text::kSerialPortLost)), 1)
        << shownMessages().join('|').toStdString();
    EXPECT_LE(messages.size(), 1) << shownMessages().join('|').toStdString();
    for (const QString& message : messages) EXPECT_TRUE(message.contains("TIMEOUT")) << message.toStdString();
  } else {
    EXPECT_EQ(messages.size(), 1) << shownMessages().join('|').toStdString();
  }
  EXPECT_FALSE(view->Run().IsPolling());
  EXPECT_FALSE(view->Run().SwallowsSingleStepKey());
  EXPECT_TRUE(view->Run().CanStart());
  frame->ActivateChild(other->GetParentFrame());
  QCoreApplication::processEvents();
  EXPECT_TRUE(other->Run().CanStart());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, QtvRunFaults,
    testing::Values(FaultRow{"QpeTimeOut", "QPE", Fault::NoAnswer}, FaultRow{"QpeNak", "QPE", Fault::Nak},
                    FaultRow{"QpeVanish", "QPE", Fault::Vanish},
                    FaultRow{"BreakpointTimeOut", "SWBS3", Fault::NoAnswer},
                    FaultRow{"BreakpointNak", "SWBS3", Fault::Nak},
                    FaultRow{"BreakpointVanish", "SWBS3", Fault::Vanish},
                    FaultRow{"SendOpenTimeOut", "IFR", Fault::NoAnswer},
                    FaultRow{"SendAnnouncementTimeOut", "QPRUNTEST S[0-9]+", Fault::NoAnswer},
                    FaultRow{"SendAnnouncementVanish", "QPRUNTEST S[0-9]+", Fault::Vanish},
                    FaultRow{"SendBlockTimeOut", "\\x17RUNTEST[\\s\\S]*", Fault::NoAnswer},
                    FaultRow{"SendBlockVanish", "\\x17RUNTEST[\\s\\S]*", Fault::Vanish},
                    FaultRow{"StartTimeOut", "QPRUNTEST N1A", Fault::NoAnswer},
                    FaultRow{"StartNak", "QPRUNTEST N1A", Fault::Nak},
                    FaultRow{"PollTimeOut", "SB", Fault::NoAnswer}, FaultRow{"PollNak", "SB", Fault::Nak},
                    FaultRow{"PollVanish", "SB", Fault::Vanish},
                    FaultRow{"HaltTimeOut", "IPZR", Fault::NoAnswer}, FaultRow{"HaltNak", "IPZR", Fault::Nak}),
    [](const testing::TestParamInfo<FaultRow>& info) { return std::string(info.param.name); });

// --- WXP ------------------------------------------------------------------------

TEST_F(RunOverLink, WxpStepsRunsToTheBreakpointAndReportsTheError) {
  start(comlink::CONTROLLER_WXP, FakeFamily::Wxp);
  fake().withDevice([](FakeDevice& d) { d.runErrorLine = 5; });  // "END"
  CWXPEditorView* view = openWxp(kWxpText);
  view->m_wndEditor->m_pDirect->SendScintilla(Sci::SCI_MARKERADD, 3UL, long(documents::MARKER_BREAKPOINT));
  view->m_wndEditor->m_pDirect->SendScintilla(Sci::SCI_MARKERADD, 2UL, long(documents::MARKER_BOOKMARK));

  acceptName();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_STEP));
  // The comment-free text is shown read-only from the preparation on.
  EXPECT_EQ(view->m_wndEditor->GetTextRange(0, 1000), QString::fromLatin1(kWxpShown));
  EXPECT_NE(view->m_wndEditor->m_pDirect->SendScintilla(Sci::SCI_GETREADONLY), 0);
  awaitWxpSend();
  ASSERT_TRUE(testsupport::waitFor([&] { return view->m_wndEditor->MarkerGet(0) >> documents::MARKER_CURRENT_LINE & 1; },
                                   20s));
  const QStringList sent = commandsFrom(QStringLiteral("SWBC"));
  // The program went to the store first; the empty fourth command of the
  // single-step start sends nothing.
  EXPECT_EQ(commandsFrom(QStringLiteral("QPE")).value(1), QStringLiteral("IFR"));
  EXPECT_TRUE(commandsFrom(QStringLiteral("QPE")).contains(QStringLiteral("QPRUNTEST S%1").arg(kWxpShown.size())))
      << commandsFrom(QStringLiteral("QPE")).join('|').toStdString();
  EXPECT_EQ(sent.mid(0, 5), (QStringList{"SWBC", "SWBS16", "STC", "IFR", "UPRUNTEST A"}));
  EXPECT_TRUE(sent.contains(QStringLiteral("IPPR")));

  // Start runs on to the breakpoint on line 3.
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_START));
  ASSERT_TRUE(testsupport::waitFor([&] { return view->m_wndEditor->MarkerGet(3) >> documents::MARKER_CURRENT_LINE & 1; },
                                   20s));
  EXPECT_TRUE(fakeHalted(4));
  EXPECT_TRUE(commandsFrom(QStringLiteral("SWE")).contains(QStringLiteral("ST")));

  // And on to the error on the last line: marked, told, the full text back.
  fake().clearRecords();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_START));
  ASSERT_TRUE(testsupport::waitFor([&] { return runEnded(); }, 20s));
  EXPECT_EQ(shownMessages(), QStringList{"Programming error: END"});
  EXPECT_EQ(view->m_wndEditor->GetTextRange(0, 1000), QString::fromLatin1(kWxpText));
  EXPECT_EQ(view->m_wndEditor->m_pDirect->SendScintilla(Sci::SCI_GETREADONLY), 0);
  EXPECT_EQ(view->MarkedLines(documents::MARKER_BREAKPOINT), QList<int>{3});
  EXPECT_EQ(view->MarkedLines(documents::MARKER_BOOKMARK), QList<int>{2});
  EXPECT_EQ(view->MarkedLines(documents::MARKER_ERROR_LINE), QList<int>{4});
  EXPECT_TRUE(view->MarkedLines(documents::MARKER_CURRENT_LINE).isEmpty());
  EXPECT_FALSE(view->GetDocument()->IsModified());
  // The closing "IFL" is posted as the run ends and may still be on its way.
  EXPECT_TRUE(testsupport::waitFor(
      [&] { return commandsFrom(QStringLiteral("INPR")).contains(QStringLiteral("IFL")); }, 20s));
}

TEST_F(RunOverLink, WxpHoverShowsTheValue) {
  start(comlink::CONTROLLER_WXP, FakeFamily::Wxp);
  fake().withDevice([](FakeDevice& d) {
    d.registers[12] = "255";
    d.runValues["AZ1.2"] = "1";
  });
  CWXPEditorView* view = openWxp("R12=R13+1\r\nA1.2=1\r\nEND");
  // Values are asked while a run is under way: it halts on line 2.
  view->m_wndEditor->m_pDirect->SendScintilla(Sci::SCI_MARKERADD, 1UL, long(documents::MARKER_BREAKPOINT));
  acceptName();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_START));
  ASSERT_TRUE(testsupport::waitFor([&] { return view->m_wndEditor->MarkerGet(1) >> documents::MARKER_CURRENT_LINE & 1; },
                                   20s))
      << commandsFrom(QStringLiteral("QPE")).join('|').toStdString() << shownMessages().join('|').toStdString();
  dialogs.clear();
  const struct {
    const char* word;
    long position;
    bool hex;
    const char* tip;  // nullptr: none
  } rows[] = {{"R12=R13+1", 0, false, "R12 = 255"}, {"R12=R13+1", 0, true, "R12 = 0x000000FF"},
              {"A1.2=1", 11, false, "AZ1.2 = 1"}, {"EG1", 0, false, nullptr}, {"E1.1", 0, false, nullptr}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.word);
    view->m_wndEditor->CallTipCancel();
    if (view->Run().m_bShowHex != row.hex) frame->ExecuteCommand(documents::ID_WXP_SHOW_HEX);
    fake().clearRecords();
    view->RequestDwellValue(QString::fromLatin1(row.word), row.position);
    if (!row.tip) {
      drainWorker();
      EXPECT_EQ(view->m_wndEditor->m_pDirect->SendScintilla(Sci::SCI_CALLTIPACTIVE), 0);
      continue;
    }
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return view->m_wndEditor->m_pDirect->SendScintilla(Sci::SCI_CALLTIPACTIVE) != 0; }, 20s));
    EXPECT_EQ(view->Run().m_strDwellWord, QString::fromLatin1(row.tip).section(QStringLiteral(" = "), 0, 0));
  }
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_STOP));
  EXPECT_TRUE(runEnded());
  EXPECT_TRUE(shownMessages().isEmpty()) << shownMessages().join('|').toStdString();
}

// Save As while a run shows the program without comments writes the full
// text; the stop leaves the document modified exactly when it is.
TEST_F(RunOverLink, SaveAsDuringAWxpRunKeepsTheComments) {
  start(comlink::CONTROLLER_WXP, FakeFamily::Wxp);
  for (const bool saveDuringRun : {true, false}) {
    SCOPED_TRACE(saveDuringRun ? "saved during the run" : "not saved");
    CWXPEditorView* view = openWxp(kWxpText, saveDuringRun ? QStringLiteral("SAVED") : QStringLiteral("KEPT"));
    ASSERT_NE(view, nullptr);
    view->m_wndEditor->m_pDirect->SendScintilla(Sci::SCI_MARKERADD, 3UL, long(documents::MARKER_BREAKPOINT));
    // An edit before the run: a comment typed at the end.
    pressKey(view->m_wndEditor->m_pDirect, Qt::Key_End, Qt::ControlModifier);
    typeKeys(view->m_wndEditor->m_pDirect, QStringLiteral(" // edited"));
    ASSERT_TRUE(view->GetDocument()->IsModified());
    const QString full = QString::fromLatin1(kWxpText) + QStringLiteral(" // edited");
    acceptName();
    ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_START));
    ASSERT_TRUE(testsupport::waitFor([&] { return view->m_wndEditor->MarkerGet(3) >> documents::MARKER_CURRENT_LINE & 1; },
                                     20s));
    const QString shown = view->m_wndEditor->GetTextRange(0, 1000);
    ASSERT_FALSE(shown.contains(QStringLiteral("//"))) << shown.toStdString();
    const QString path = m_dir.filePath(QStringLiteral("copy.mpr"));
    if (saveDuringRun) {
      dialogs.answerFile(path);
      ASSERT_TRUE(frame->ExecuteCommand(platform::cmd::FileSaveAs));
      QFile saved(path);
      ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
      const QByteArray bytes = saved.readAll();
      EXPECT_TRUE(bytes.startsWith(full.toLatin1())) << bytes.toStdString();
      EXPECT_TRUE(bytes.contains("<BREAKPOINT>\r\n3\r\n")) << bytes.toStdString();
      EXPECT_FALSE(view->GetDocument()->IsModified());
      // The run goes on, read-only, with the text it showed.
      EXPECT_EQ(view->m_wndEditor->GetTextRange(0, 1000), shown);
    }
    ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_STOP));
    EXPECT_TRUE(runEnded());
    EXPECT_EQ(view->m_wndEditor->GetTextRange(0, 1000), full);
    EXPECT_EQ(view->GetDocument()->IsModified(), !saveDuringRun);
    // A later edit marks the document modified again.
    typeKeys(view->m_wndEditor->m_pDirect, QStringLiteral("x"));
    EXPECT_TRUE(view->GetDocument()->IsModified());
    drainWorker();
    EXPECT_TRUE(shownMessages().isEmpty()) << shownMessages().join('|').toStdString();
  }
}

// The find window opened before a run offers no replacing once the run has
// started, and its buttons change nothing; after the stop it replaces again,
// and Replace All with an empty replacement ends and counts what it did.
TEST_F(RunOverLink, TheFindWindowReplacesNothingDuringAWxpRun) {
  start(comlink::CONTROLLER_WXP, FakeFamily::Wxp);
  CWXPEditorView* view = openWxp(kWxpText);
  ASSERT_NE(view, nullptr);
  view->m_wndEditor->m_pDirect->SendScintilla(Sci::SCI_MARKERADD, 3UL, long(documents::MARKER_BREAKPOINT));
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EDIT_FIND));
  auto* find = view->findChild<CWXPFindDialog*>();
  ASSERT_NE(find, nullptr);
  ASSERT_TRUE(find->isVisible());
  EXPECT_TRUE(find->m_btnReplaceAll->isVisible());
  QTest::keyClicks(find->m_edtFind, QStringLiteral("="));
  QTest::keyClicks(find->m_edtReplace, QStringLiteral("=="));
  EXPECT_TRUE(find->m_btnReplaceAll->isEnabled());

  acceptName();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_START));
  ASSERT_TRUE(testsupport::waitFor([&] { return view->m_wndEditor->MarkerGet(3) >> documents::MARKER_CURRENT_LINE & 1; },
                                   20s));
  const QString shown = view->m_wndEditor->GetTextRange(0, 1000);
  ASSERT_EQ(shown, QString::fromLatin1(kWxpShown));
  EXPECT_TRUE(find->IsFindOnly());
  for (QWidget* replacing : std::initializer_list<QWidget*>{find->m_edtReplace, find->m_btnReplace, find->m_btnReplaceAll}) {
    EXPECT_FALSE(replacing->isVisible());
    EXPECT_FALSE(replacing->isEnabled() && replacing != find->m_edtReplace);
  }
  dialogs.clear();
  for (QPushButton* button : {find->m_btnReplace, find->m_btnReplaceAll}) {
    QTest::mouseClick(button, Qt::LeftButton);
    button->click();
  }
  EXPECT_EQ(view->m_wndEditor->GetTextRange(0, 1000), shown);
  EXPECT_TRUE(shownMessages().isEmpty()) << shownMessages().join('|').toStdString();
  // Finding still works.
  QTest::mouseClick(find->m_btnFindNext, Qt::LeftButton);
  EXPECT_EQ(view->m_wndEditor->GetSelText(), QStringLiteral("="));
  EXPECT_TRUE(shownMessages().isEmpty());

  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_STOP));
  ASSERT_TRUE(runEnded());
  EXPECT_EQ(view->m_wndEditor->GetTextRange(0, 1000), QString::fromLatin1(kWxpText));
  EXPECT_FALSE(find->IsFindOnly());
  EXPECT_TRUE(find->m_btnReplaceAll->isVisible());
  EXPECT_TRUE(find->m_btnReplaceAll->isEnabled());
  find->m_edtReplace->clear();
  QTest::mouseClick(find->m_btnReplaceAll, Qt::LeftButton);
  EXPECT_EQ(view->m_wndEditor->GetTextRange(0, 1000), QStringLiteral("START // first\r\nR11\r\n// note\r\nR22\r\nEND"));
  EXPECT_EQ(shownMessages(), QStringList{QStringLiteral("End of file was reached\r\n2 occurrences replaced")});
  drainWorker();
}

TEST_F(RunOverLink, ClosingTheMainWindowStopsTheWxpRunOfEveryChild) {
  start(comlink::CONTROLLER_WXP, FakeFamily::Wxp);
  CWXPEditorView* idle = openWxp("R1=1 // idle\r\n", QStringLiteral("IDLE"));
  // Typed into: the close asks whether to save it, and is cancelled there.
  pressKey(idle->m_wndEditor->m_pDirect, Qt::Key_End, Qt::ControlModifier);
  typeKeys(idle->m_wndEditor->m_pDirect, QStringLiteral("x"));
  ASSERT_TRUE(idle->GetDocument()->IsModified());
  CWXPEditorView* view = openWxp(kWxpText);
  acceptName();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_EXEC_START));
  awaitWxpSend();
  ASSERT_TRUE(testsupport::waitFor([&] { return view->Run().IsPolling(); }, 20s));
  ASSERT_EQ(view->m_wndEditor->GetTextRange(0, 1000), QString::fromLatin1(kWxpShown));
  dialogs.answerMessage(platform::IDCANCEL);
  frame->close();
  ASSERT_TRUE(runEnded());
  EXPECT_EQ(view->m_wndEditor->GetTextRange(0, 1000), QString::fromLatin1(kWxpText));
  EXPECT_EQ(idle->m_wndEditor->GetTextRange(0, 1000), QStringLiteral("R1=1 // idle\r\nx"));
  ASSERT_TRUE(testsupport::waitFor([&] { return commandsFrom(QStringLiteral("IFL")).size() == 1; }, 20s));
}

}  // namespace
