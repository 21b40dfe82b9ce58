// The WXP transfers with everything real between them and the fake
// controller: the application's commands, the engine, the main frame
// routing the replies, the worker thread and the link on a pseudo-terminal
// or on loopback TCP.

#include "DriveModal.h"
#include "shell/ProgramHooks.h"
#include "UserInput.h"
#include "documents/CodeEditor.h"
#include "documents/DlgProgName.h"
#include "documents/ParameterFiles.h"
#include "documents/RegisterGridView.h"
#include "documents/RegisterView.h"
#include "documents/TextRegisterView.h"
#include "documents/WxpEditorView.h"
#include "documents/WxpParameterView.h"
#include "link/ComThread.h"
#include "link/LinkTexts.h"
#include "panels/PanelClasses.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/docview/Document.h"
#include "platform/docview/MdiChildFrame.h"
#include "shell/MainFrame.h"
#include "shell/ModuleTree.h"
#include "shell/ShellIds.h"
#include "shell/TavriloCommApp.h"
#include "support/FakeController.h"
#include "support/ScriptedDialogs.h"
#include "support/WaitFor.h"
#include "transfer/DlgRecProgram.h"
#include "transfer/EngineHooks.h"
#include "transfer/TransferTexts.h"
#include "transfer/WxpTexts.h"
#include "LinkTestHooks.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

#include <functional>

using namespace std::chrono_literals;
using namespace transfer;
using testsupport::FakeDevice;
using testsupport::FakeFault;
namespace settings = platform::settings;

namespace {

using transfertest::driveModal;

using WxpHooks = transfertest::LinkTestHooks;

using transfertest::Transport;

// Looked up at call time, so the text comes in the language then set; startLink() sets English
// before a test body runs.
QString text(unsigned id) { return platform::LoadResString(id); }

using transfertest::clearSettingsStore;

// The name dialog is taken as it is proposed.
void acceptName() { transfertest::answerNameDialog(); }

// Every name of the program list is chosen once the list holds count.
void chooseAll(int count) {
  // False while fewer than count names are listed: nothing is selected or confirmed yet, so a list
  // that is still filling cannot be accepted with part of its names.
  driveModal<CDlgRecProgram>([count](CDlgRecProgram& dialog) {
    if (dialog.m_listNames->count() < count) return false;
    dialog.m_listNames->selectAll();
    dialog.OnOK();
    return true;
  });
}

// Runs the tests once on the pseudo-terminal and once on TCP. SetUp() starts the program against a
// fresh fake controller; a case then scripts device state and dialog answers, calls run(), and
// compares sent() and shownMessages() with what it expects.
class WxpOverLink : public testing::TestWithParam<Transport> {
 protected:
  void SetUp() override {
    documents::SetParameterNameFolder(QStringLiteral(KALVORIN_PARAMETER_DIR));
    startLink();
  }
  // Also called from inside a case that needs a fresh program per row, so it first takes down what
  // an earlier call built. It returns void because the ASSERT_ macros can only stand in a void
  // function.
  void startLink() {
    // The old program goes before its controller is replaced below and before the settings are
    // cleared.
    app.reset();
    clearSettingsStore();
    fake = std::make_unique<testsupport::FakeController>();
    fake->setFamily(testsupport::FakeFamily::Wxp);
    testsupport::installTransferCommands(*fake);
    testsupport::installWxpCommands(*fake);
    // The link settings and the controller type are written after the clear, which would wipe
    // them, and before startProgram(), so that the program starts with them.
    ASSERT_TRUE(transfertest::linkSettingsFor(*fake, GetParam()));
    platform::writeInt(settings::StrgType, comlink::CONTROLLER_WXP);
    // The program's device panels, as the program registers them.
    panels::RegisterPanelClasses();
    platform::writeString(settings::StrgAddr, QString());
    // app and m_hooks are filled through the arguments; both must be set before the wait below
    // uses the worker.
    frame = shelltest::startProgram(app, m_hooks);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(testsupport::waitFor([&] {
      const comlink::LinkState state = m_hooks->Worker()->State();
      // A WXP link takes its answers with a checksum once the main frame
      // has seen the port open.
      return (GetParam() == Transport::Pty ? state.m_bOpen : state.m_bConnected) && state.m_bChecksum;
    }, 20s));
    // English is needed by expectEndedWithoutSuccess(), which knows a success message by its first
    // word; TearDown() sets German again.
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    // Messages and commands of the start are dropped, so that a case can compare whole lists and
    // not just their ends.
    dialogs.clear();
    fake->clearRecords();
  }
  // The program goes first, while the controller still lives; the parameter folder, language and
  // settings are put back after it, so the next test does not inherit them.
  void TearDown() override {
    app.reset();
    documents::SetParameterNameFolder(QString());
    platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
    clearSettingsStore();
  }
  // Starts a transfer and waits for its end. Dialog answers and device state must be laid out
  // before the call, since the dialogs open while it waits.
  void run(int command) {
    app->OnTransmission(command);
    // Both conditions count: the transfer must no longer be busy and no job may be in flight, or
    // sent() could be read too early. The events still queued are handled after that.
    ASSERT_TRUE(testsupport::waitFor([&] { return !app->m_bTransferBusy && !app->m_wxp->JobInFlight(); }, 60s));
    QCoreApplication::processEvents();
  }
  // The commands since the last clearRecords(), in order. Latin-1 gives one character per byte, so
  // lengths and CR LF compare exactly.
  QStringList sent() const {
    QStringList commands;
    for (const QByteArray& command : fake->commands()) commands << QString::fromLatin1(command);
    return commands;
  }
  QStringList shownMessages() const {
    QStringList texts;
    for (const auto& message : dialogs.messages()) texts << message.text;
    return texts;
  }
  // Truncates, so the rows of a loop can write the same name again. The QFile closes on return,
  // which puts the bytes on disk before the program opens the path.
  QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
  }
  template <class View>
  View* activeView() const {
    // Null both when no window is active and when the active view is of another class, so callers
    // check the result before they use it.
    platform::MdiChildFrame* child = frame->MDIGetActive();
    return child ? qobject_cast<View*>(child->GetActiveView()) : nullptr;
  }
  void expectEndedWithoutSuccess() {
    EXPECT_FALSE(app->m_bTransferBusy);
    EXPECT_TRUE(frame->m_wndProgress.isNull());
    // Takes a message that starts with "All" for a success text, which fits the English strings
    // set by startLink().
    for (const QString& shown : shownMessages()) EXPECT_FALSE(shown.startsWith(QStringLiteral("All"))) << shown.toStdString();
  }

  // Declared before app and so destroyed after it: the scripted answers outlive the program that
  // asks for them.
  testsupport::ScriptedDialogs dialogs;
  // The dialog drivers of a case end with it.
  transfertest::ModalDrivers modals;
  // Declared before app for the same reason: the controller is still there while the program
  // closes its link.
  std::unique_ptr<testsupport::FakeController> fake;
  std::unique_ptr<CTavriloCommApp> app;
  // m_hooks and frame are not owned here. They belong to the running program and are set anew by
  // startLink(); after app.reset() they must not be used.
  WxpHooks* m_hooks = nullptr;
  CMainFrame* frame = nullptr;
  QTemporaryDir dir;
};

// 200 lines of "X=1" make 1000 characters with CR LF.
QByteArray thousandCharacters() {
  QByteArray program;
  for (int line = 0; line < 200; ++line) program += "X=1\r\n";
  return program;
}

TEST_P(WxpOverLink, AProgramFileGoesAnnouncedInFourBlocks) {
  QByteArray file;
  // The comments differ in length, but without them and the blanks before them each line is "X=1"
  // with CR LF again, so the text sent must equal thousandCharacters().
  for (int line = 0; line < 200; ++line) file += "X=1   // comment " + QByteArray::number(line) + "\r\n";
  // From the "$1,1" line on nothing belongs to the program text; if any of it went out, the
  // announced size would exceed 1000.
  file += "$1,1\r\nold\r\n\r\n<BREAKPOINT>\r\n3\r\n</BREAKPOINT>\r\n";
  dialogs.answerFiles({writeFile(QStringLiteral("Demo.MPR"), file)});
  acceptName();
  run(shell::ID_SEND_PROGRAM);
  const QByteArray program = thousandCharacters();
  // The name is announced without its extension and with the size in characters. Demo is not on
  // the controller, so no question and no "J" come before the blocks.
  QStringList expected{"IFR", "QPDemo S1000"};
  // The blocks start at 0, 250, 500 and 750; at five characters a line each holds 50 whole lines.
  for (int block = 0; block < 4; ++block) expected << QString::fromLatin1(program.mid(block * 250, 250));
  expected << "IFL";
  EXPECT_EQ(sent(), expected) << sent().join('|').toStdString();
  EXPECT_EQ(shownMessages(), QStringList{text(IDS_ALL_PROGRAMS_SENT)}) << shownMessages().join('|').toStdString();
  fake->withDevice([&](FakeDevice& device) {
    EXPECT_EQ(device.programs.value("Demo"), program);
    EXPECT_EQ(device.storeOpens, 1);
    EXPECT_EQ(device.storeCloses, 1);
  });
  EXPECT_TRUE(frame->m_wndProgress.isNull());
}

TEST_P(WxpOverLink, AProgramComesBackIntoANewDocument) {
  fake->withDevice([](FakeDevice& device) { device.programs["Demo"] = thousandCharacters(); });
  // Set up before run(), because the list dialog opens in the middle of the transfer.
  chooseAll(1);
  run(shell::ID_RECEIVE_PROGRAM);
  const QStringList commands = sent();
  // The reading of the name list comes before "IFR"; one program takes two requests, "IP1" and
  // "IP2". A missing "IFR" would give -1 and make the slices below meaningless, hence the ASSERT.
  const qsizetype start = commands.indexOf(QStringLiteral("IFR"));
  ASSERT_GE(start, 0);
  EXPECT_EQ(commands.mid(0, start), QStringList({"IP1", "IP2"}));
  EXPECT_EQ(commands.mid(start, 3), QStringList({"IFR", "QPDemo R", "J"}));
  EXPECT_EQ(commands.last(), QStringLiteral("IFL"));
  EXPECT_EQ(commands.count(QStringLiteral("J")), 5 + 1);  // five pieces with the EOT, one closing
  EXPECT_EQ(shownMessages(), QStringList{text(IDS_ALL_PROGRAMS_RECEIVED)});
  auto* editor = activeView<CWXPEditorView>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetProgramText(), QString::fromLatin1(thousandCharacters()));

  // Sent back from the editor: its text without comments, under its name.
  editor->ReplaceTextKeepingMarkers("A=1   // one\r\nB=2\r\n");
  // Drops the records of the receive, so that the five commands counted below are those of the
  // send alone.
  fake->clearRecords();
  dialogs.clear();
  acceptName();
  run(shell::ID_SEND_PROGRAM);
  // No file was asked for: with a program editor active, the send takes its text from there.
  EXPECT_TRUE(dialogs.files().isEmpty());
  // Demo is on the controller: the overwrite question is answered Yes.
  const QStringList back = sent();
  // "IFR", the announcement, the "J" for the overwrite, one block and "IFL". The text stays within
  // 250 characters, so one block is enough.
  ASSERT_EQ(back.size(), 5) << back.join('|').toStdString();
  // Size and text are compared with the editor's own text, not with a fixed number, since the text
  // may go on after the two lines checked by startsWith().
  EXPECT_EQ(back.at(1), QStringLiteral("QPDemo S%1").arg(editor->GetProgramText().size()));
  EXPECT_EQ(back.at(2), QStringLiteral("J"));
  EXPECT_EQ(back.at(3), editor->GetProgramText());
  EXPECT_TRUE(back.at(3).startsWith(QStringLiteral("A=1\r\nB=2\r\n")));
  EXPECT_EQ(shownMessages().last(), text(IDS_ALL_PROGRAMS_SENT));
  fake->withDevice([&](FakeDevice& device) { EXPECT_EQ(device.programs.value("Demo"), back.at(3).toLatin1()); });
}

// A stop of an axis while the overwrite question is open goes out at once:
// the controller takes no text yet. This controller takes the stop as the
// end of the question and refuses the "J" after it; the program is
// announced once more, the user's Yes stands, and the blocks go after the
// new "O" only, with nothing landing in the write.
TEST_P(WxpOverLink, AStopWhileTheOverwriteQuestionIsOpenGoesAtOnce) {
  // Teaches the fake controller to acknowledge an axis stop such as "1.1S".
  fake->addCommand(QStringLiteral("[0-9]\\.[0-9]S"), [](const QRegularExpressionMatch&, FakeDevice&) {
    return testsupport::FakeAnswer{testsupport::kFakeAck, {}};
  });
  fake->withDevice([](FakeDevice& device) { device.programs["Demo"] = "old"; });
  // The stop gets its own reply receiver, so its answer does not go to the program send. It is
  // declared outside the callback and lives until run() is over.
  struct StopReplies : QObject, comlink::JobReplyReceiver {
  } stopReplies;
  bool stopPosted = false;
  // Asked repeatedly while a box is open; true lets the box go. Boxes other than the overwrite
  // question are let go at once.
  dialogs.leaveBoxesOpen([&] {
    if (dialogs.messages().isEmpty() || dialogs.lastMessage() != text(IDS_PROGRAM_EXISTS_OVERWRITE)) return true;
    // std::exchange returns the old value, so the stop is posted on the first call for the
    // question and not again on later ones.
    if (!std::exchange(stopPosted, true))
      m_hooks->Worker()->PostStopJob(comlink::ReplyTarget(&stopReplies),
                                     std::make_unique<comlink::JobRequest>(QStringList{"STOP", "1.1S"}));
    // The question stays open until the controller has received the stop, which proves that the
    // stop did not wait for the user's answer.
    return fake->commands().contains("1.1S");
  });
  dialogs.answerMessage(platform::IDYES);
  dialogs.answerFiles({writeFile(QStringLiteral("Demo.mpr"), "X=1\r\n")});
  acceptName();
  run(shell::ID_SEND_PROGRAM);
  // The first "J" is refused because the stop ended the question. The second "QPDemo S5" opens it
  // again, the second "J" confirms it, and then the five characters go out.
  EXPECT_EQ(sent(), QStringList({"IFR", "QPDemo S5", "1.1S", "J", "QPDemo S5", "J", "X=1\r\n", "IFL"}))
      << sent().join('|').toStdString();
  // The question appears once although the program was announced twice: the first Yes serves for
  // both.
  EXPECT_EQ(shownMessages(), QStringList({text(IDS_PROGRAM_EXISTS_OVERWRITE), text(IDS_ALL_PROGRAMS_SENT)}));
  fake->withDevice([](FakeDevice& device) {
    EXPECT_EQ(device.programs.value("Demo"), "X=1\r\n");
    EXPECT_EQ(device.questionsEndedByStop, 1);
    EXPECT_TRUE(device.writeViolations.isEmpty()) << device.writeViolations.join(' ').toStdString();
  });
  EXPECT_TRUE(frame->m_wndProgress.isNull());
}

// A received program is handed to its own editor only: the next new
// program starts empty and unmodified, and a panel opened later carries
// its module's title.
TEST_P(WxpOverLink, AReceivedProgramLeavesNothingBehindForLaterWindows) {
  fake->withDevice([](FakeDevice& device) { device.programs["RUN1"] = "A=1\r\n"; });
  chooseAll(1);
  run(shell::ID_RECEIVE_PROGRAM);
  auto* received = activeView<CWXPEditorView>();
  ASSERT_NE(received, nullptr);
  // The document is titled with the name on the controller and counts as modified, though nobody
  // has typed in it.
  EXPECT_EQ(received->GetDocument()->GetTitle(), QStringLiteral("RUN1"));
  EXPECT_TRUE(received->GetDocument()->IsModified());

  frame->ExecuteCommand(shell::ID_FILE_NEW_PROGRAM);
  auto* fresh = activeView<CWXPEditorView>();
  ASSERT_NE(fresh, nullptr);
  // Makes sure that a second window was opened; otherwise the checks below would look at the
  // received program.
  ASSERT_NE(fresh, received);
  // Read from the editor control itself, so text left over from RUN1 would show here.
  EXPECT_EQ(fresh->m_wndEditor->GetTextRange(0, 1000), QString());
  EXPECT_FALSE(fresh->GetDocument()->IsModified());
  EXPECT_NE(fresh->GetDocument()->GetTitle(), QStringLiteral("RUN1"));

  // The main module's panel, opened from the module tree's root.
  shell::CMyTreeCtrl* tree = frame->m_wndModuleTree;
  ASSERT_NE(tree, nullptr);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  const QString moduleTitle = root->text(0);
  // An empty title would make the endsWith() check at the end true for any window title.
  ASSERT_FALSE(moduleTitle.isEmpty());
  // A double click: the first click, then the second one.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(root).center());
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(root).center());
  // Waits until the active view is neither missing nor the new program's, that is, until the panel
  // has come up.
  ASSERT_TRUE(testsupport::waitFor([&] {
    platform::MdiChildFrame* child = frame->MDIGetActive();
    return child && child->GetActiveView() && child->GetActiveView() != fresh;
  }, 20s)) << shownMessages().join('|').toStdString();
  // A name kept from the receive would show up here as RUN1 in place of the module's title.
  EXPECT_EQ(frame->MDIGetActive()->GetActiveDocument()->GetTitle(), moduleTitle);
  EXPECT_TRUE(frame->windowTitle().endsWith(moduleTitle)) << frame->windowTitle().toStdString();
}

TEST_P(WxpOverLink, DeletingRemovesTheChosenPrograms) {
  fake->withDevice([](FakeDevice& device) { device.programs = {{"A", "x"}, {"B", "y"}}; });
  chooseAll(2);
  run(shell::ID_DELETE_PROGRAM);
  // The first three commands read the list, one more than for a single program. After them come
  // just the two deletions, without "IFR" or "IFL".
  EXPECT_EQ(sent().mid(3), QStringList({"QDPA", "QDPB"}));
  EXPECT_EQ(shownMessages().last(), text(IDS_PROGRAMS_DELETED));
  fake->withDevice([](FakeDevice& device) { EXPECT_TRUE(device.programs.isEmpty()); });
  EXPECT_TRUE(frame->m_wndProgress.isNull());
}

TEST_P(WxpOverLink, ParameterReceiveListsTheModulesThenReadsEveryAxis) {
  fake->withDevice([](FakeDevice& device) {
    device.axes = 2;
    device.moduleAxes = {1, 1};
    device.parameters["2.1P1"] = "77";
  });
  run(shell::ID_RECEIVE_PARAMETER);
  // The number of parameters per axis is taken from the program, so the expectation follows it
  // when it changes.
  const int perSet = app->m_nParametersPerSet;
  ASSERT_GT(perSet, 0);
  // One "IA" request more than there are modules: the third one ends the list of two.
  QStringList expected{"S", "IA1", "IA2", "IA3"};
  // Each module has one axis, so the second axis is addressed as 2.1 and not as 1.2.
  for (int module = 1; module <= 2; ++module) {
    for (int p = 1; p <= perSet; ++p) expected << QStringLiteral("%1.1P%2R").arg(module).arg(p);
  }
  EXPECT_EQ(sent(), expected);
  EXPECT_EQ(shownMessages(), QStringList{text(IDS_ALL_PARAMETERS_RECEIVED)});
  auto* view = activeView<documents::CWXPParameterView>();
  ASSERT_NE(view, nullptr);
  const QStringList labels = view->LabelTexts();
  ASSERT_EQ(labels.size(), 2 * perSet);
  EXPECT_EQ(labels.first(), QStringLiteral("1.1P1"));
  // The rows of the first axis fill 0 to perSet - 1, so index perSet is the first parameter of the
  // second module, where the 77 set above must arrive.
  EXPECT_EQ(labels.at(perSet), QStringLiteral("2.1P1"));
  EXPECT_EQ(view->ValueTexts().at(perSet), QStringLiteral("77"));
}

TEST_P(WxpOverLink, ParametersGoBackFromTheParameterView) {
  fake->withDevice([](FakeDevice& device) {
    device.axes = 1;
    device.moduleAxes = {1};
    device.parameters["1.1P2"] = "42";
  });
  run(shell::ID_RECEIVE_PARAMETER);
  ASSERT_NE(activeView<documents::CWXPParameterView>(), nullptr);
  const int perSet = app->m_nParametersPerSet;
  fake->clearRecords();
  dialogs.clear();
  run(shell::ID_SEND_PARAMETER);
  // No file dialog appeared: the values come from the active parameter view.
  EXPECT_TRUE(dialogs.files().isEmpty());
  const QStringList commands = sent();
  // One write per parameter, then the closing "SA". Index 1 is parameter 2, so the 42 read before
  // goes back as "1.1P2S42".
  ASSERT_EQ(commands.size(), perSet + 1);
  EXPECT_EQ(commands.at(1), QStringLiteral("1.1P2S42"));
  EXPECT_EQ(commands.last(), QStringLiteral("SA"));
  EXPECT_EQ(shownMessages().last(), text(IDS_ALL_PARAMETERS_SENT));
  fake->withDevice([](FakeDevice& device) { EXPECT_EQ(device.parameterStores, 1); });
}

TEST_P(WxpOverLink, TextRegistersComeIntoATextRegisterView) {
  fake->withDevice([](FakeDevice& device) { device.textRegisters[2] = "hello"; });
  run(shell::ID_RECEIVE_TEXT_REGISTER);
  EXPECT_EQ(sent().size(), 100);
  EXPECT_EQ(sent().last(), QStringLiteral("TR100R"));
  auto* view = activeView<documents::CTextRegisterView>();
  ASSERT_NE(view, nullptr);
  // Rows count from 0 and registers from 1, so TR2 stands in row 1.
  EXPECT_EQ(view->ColumnTexts(1).value(1), QStringLiteral("hello"));
  EXPECT_EQ(shownMessages(), QStringList{text(IDS_ALL_REGISTERS_RECEIVED)});
}

// While a transfer runs, the commands whose jobs would land between its
// commands are refused with one message and send nothing.
TEST_P(WxpOverLink, CommandsDuringARunningTransferAreRefused) {
  // Each row gives a menu command and the text that would reach the controller if the command were
  // not refused.
  const struct {
    const char* what;
    int command;
    const char* wire;
  } rows[] = {{"Delete > Register", shell::ID_DELETE_REGISTER, "QDR"},
              {"Delete > Text Register", shell::ID_DELETE_TEXT_REGISTER, "QDTR*.*"},
              {"Controller > Autorun program", shell::ID_AUTORUN, "IBR"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    dialogs.clear();
    fake->clearRecords();
    // The second text register is answered late: the receive is under way.
    fake->faultOnCommand("TR2R", {FakeFault::Late, 1500});
    // ExecuteCommand() and not run(), which would wait for the end of the transfer and leave no
    // time for the second command.
    ASSERT_TRUE(frame->ExecuteCommand(shell::ID_RECEIVE_TEXT_REGISTER));
    // Once TR2R is with the controller, its answer is 1500 ms away; the refused command has to
    // fall into that gap.
    ASSERT_TRUE(testsupport::waitFor([&] { return sent().contains(QStringLiteral("TR2R")); }, 20s));
    ASSERT_TRUE(app->m_bTransferBusy);
    frame->ExecuteCommand(row.command);
    EXPECT_EQ(shownMessages(), QStringList{text(comlink::text::kTransferRunning)});
    ASSERT_TRUE(testsupport::waitFor([&] { return !app->m_bTransferBusy && !app->m_wxp->JobInFlight(); }, 60s));
    QCoreApplication::processEvents();
    // Checked after the transfer has ended, so a command that was merely held back and sent later
    // would be found too.
    EXPECT_FALSE(sent().contains(QString::fromLatin1(row.wire))) << sent().join('|').toStdString();
    EXPECT_EQ(sent().size(), 100);
    EXPECT_EQ(shownMessages().last(), text(IDS_ALL_REGISTERS_RECEIVED));
    // Closes all windows, so the next row starts with none. The modified flag is cleared first, so
    // that no unsaved change stands in the way, and the delete makes MDIGetActive() move on to the
    // next window.
    while (platform::MdiChildFrame* child = frame->MDIGetActive()) {
      if (auto* document = child->GetActiveDocument()) document->SetModifiedFlag(false);
      child->close();
      delete child;
    }
  }
}

TEST_P(WxpOverLink, TextRegistersAndFlashRegistersGoOut) {
  dialogs.answerFile(writeFile(QStringLiteral("texts.art"), "first line\r\nsecond\r\n"));
  run(shell::ID_SEND_TEXT_REGISTER);
  EXPECT_EQ(sent(), QStringList({"TR1=\"first line\"", "TR2=\"second\""}));
  EXPECT_EQ(shownMessages(), QStringList{text(IDS_ALL_REGISTERS_SENT)});

  fake->clearRecords();
  dialogs.clear();
  QByteArray values;
  // Eighty values of ten digits. With its separator a value takes 11 characters, and a block
  // closes once it passes 400: 36 values make 396, 37 make 407. That gives blocks of 37, 37 and 6.
  for (int i = 0; i < 80; ++i) values += QByteArray::number(1000000000 + i) + "\r\n";
  dialogs.answerFiles({writeFile(QStringLiteral("Werte.are"), values + "<START>\r\n101\r\n</START>")});
  acceptName();
  run(shell::ID_SEND_REGISTER_FLASH);
  const QStringList commands = sent();
  ASSERT_EQ(commands.size(), 4);
  // "S3" announces the three blocks and 101 is the first register, taken from the <START> section
  // of the file.
  EXPECT_EQ(commands.first(), QStringLiteral("QRWerte S3;101"));
  EXPECT_EQ(commands.at(1).split(';').size(), 37);
  EXPECT_EQ(shownMessages(), QStringList{text(IDS_ALL_REGISTERS_SENT)});
  fake->withDevice([](FakeDevice& device) {
    EXPECT_EQ(device.flashFiles.value("R:Werte").size(), 3);
    // Joining the stored blocks and splitting them again gives 80 values, so none was cut or lost
    // at a block's edge.
    EXPECT_EQ(device.flashFiles.value("R:Werte").join(';').split(';').size(), 80);
    EXPECT_EQ(device.flashFirst.value("R:Werte"), 101);
  });
}

// The controller answers a flash read piece by piece, each piece whole
// values; the document opens at the file's first register, titled with the
// file's name, even after a program was sent under another name.
TEST_P(WxpOverLink, AFlashFileOpensAtItsFirstRegisterUnderItsName) {
  // Sends a program first, so that the name P1 has been in use; the titles checked below must not
  // show it.
  dialogs.answerFiles({writeFile(QStringLiteral("P1.mpr"), "A=1\r\n")});
  acceptName();
  run(shell::ID_SEND_PROGRAM);
  struct Row {
    const char* name;
    int command;
    QByteArray key;
    QList<QByteArray> pieces;
    QStringList values;
  };
  const Row rows[] = {
      {"registers", shell::ID_RECEIVE_REGISTER_FLASH, "R:Werte", {"1;2;3", "4;5;"}, {"1", "2", "3", "4", "5"}},
      {"text registers", shell::ID_RECEIVE_TEXT_REGISTER_FLASH, "T:Texte", {"eins\r\nzwei\r\n", "drei\r\n"},
       {"eins", "zwei", "drei"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString name = QString::fromLatin1(row.key.mid(2));
    fake->withDevice([&](FakeDevice& device) {
      device.flashFiles[row.key] = row.pieces;
      device.flashFirst[row.key] = 20;
      device.registerNames = {row.key.mid(2)};
      device.textRegisterNames = {row.key.mid(2)};
    });
    fake->clearRecords();
    dialogs.clear();
    chooseAll(1);
    run(row.command);
    const QString read = (row.key.startsWith("T") ? QStringLiteral("QTR") : QStringLiteral("QR")) + name + " R";
    // The first two commands read the name list. Then one "J" each goes to the two pieces and the
    // EOT, and one closes the read.
    EXPECT_EQ(sent().mid(2), QStringList({read, "J", "J", "J", "J"})) << sent().join('|').toStdString();
    EXPECT_EQ(shownMessages(), QStringList{text(IDS_ALL_REGISTERS_RECEIVED)});
    platform::MdiChildFrame* child = frame->MDIGetActive();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetActiveDocument()->GetTitle(), name);
    auto* grid = qobject_cast<documents::CGridDocumentView*>(child->GetActiveView());
    ASSERT_NE(grid, nullptr);
    // Column 0 holds the register numbers and starts at 20, as set in flashFirst; column 1 holds
    // the values.
    EXPECT_EQ(grid->ColumnTexts(0).value(0), QStringLiteral("20"));
    EXPECT_EQ(grid->ColumnTexts(1).mid(0, row.values.size()), row.values);
    // The row after the last value is empty: the separator that ends "4;5;" adds no value.
    EXPECT_EQ(grid->ColumnTexts(1).value(row.values.size()), QString());
  }
}

struct AnnouncementCase {
  const char* name;
  FakeFault::Kind fault;  // on the announcement (None: answered)
  const char* answer;     // the store's answer ("" : O or V as the store has it)
  bool exists;            // the program is on the controller already
  // 0 where no question is expected; then no answer is scripted either.
  int overwrite;          // the user's answer to the question
  const char* lastCommand;
  unsigned message;       // 0: the refusal of the announcement
};

// The same fixture under its own name, which therefore needs its own instantiation below.
class WxpAnnouncementOverLink : public WxpOverLink {};

TEST_P(WxpAnnouncementOverLink, EveryAnswerEndsCleanly) {
  const AnnouncementCase cases[] = {
      {"NAK", FakeFault::Nak, "", false, 0, "IFL", IDS_PROGRAM_NAK},
      {"K", FakeFault::None, "K", false, 0, "IFL", IDS_NO_FREE_MEMORY},
      {"V yes", FakeFault::None, "", true, platform::IDYES, "IFL", IDS_ALL_PROGRAMS_SENT},
      {"V no", FakeFault::None, "", true, platform::IDNO, "IFL", IDS_WXP_PROGRAMS_SKIPPED},
      {"O", FakeFault::None, "", false, 0, "IFL", IDS_ALL_PROGRAMS_SENT},
      {"unknown", FakeFault::None, "what", false, 0, "IFL", 0},
  };
  // The rows share one running program, so each ending must also leave it fit for the next
  // transfer. Device programs, records and dialogs are reset per row.
  for (const AnnouncementCase& c : cases) {
    SCOPED_TRACE(c.name);
    fake->clearRecords();
    dialogs.clear();
    fake->withDevice([&](FakeDevice& device) {
      device.programs.clear();
      if (c.exists) device.programs["P1"] = "old";
      device.storeAnswer = c.answer;
    });
    if (c.overwrite) dialogs.answerMessage(c.overwrite);
    dialogs.answerFiles({writeFile(QStringLiteral("P1.mpr"), "A=1\r\nB=2\r\n")});
    acceptName();
    // Faults are used up one per command, so an empty one goes to "IFR" first and the row's own
    // fault meets the announcement.
    fake->queueFault({});  // IFR
    fake->queueFault({c.fault});
    run(shell::ID_SEND_PROGRAM);
    ASSERT_TRUE(testsupport::waitFor([&] { return sent().contains(QStringLiteral("IFL")); }, 20s));
    EXPECT_EQ(sent().last(), QLatin1String(c.lastCommand));
    const unsigned expected = c.message ? c.message : IDS_COMMAND_REFUSED;
    // Messages with a placeholder are compared up to the first '%'. Without one, indexOf() gives
    // -1 and left(-1) returns the whole text.
    const QString start = text(expected).left(text(expected).indexOf('%'));
    // The last message is the one that counts, since the "V" rows show the overwrite question
    // before it.
    EXPECT_TRUE(shownMessages().last().startsWith(start)) << shownMessages().join('|').toStdString();
    EXPECT_FALSE(app->m_bTransferBusy);
    EXPECT_TRUE(frame->m_wndProgress.isNull());
  }
}

// A time-out or a vanished peer at each job of the program send ends with
// busy clear, no bar and no success, and one message: the time-out, or for
// a pulled adapter (the terminal gone) that the device went away.
TEST_P(WxpOverLink, FaultsMidChainEndWithoutSuccess) {
  for (const FakeFault::Kind kind : {FakeFault::NoAnswer, FakeFault::Close}) {
    // Position 0 is "IFR", 1 the announcement and 2 the first block; the program is not on the
    // controller, so no "J" comes between.
    for (int faultAt = 0; faultAt < 3; ++faultAt) {
      SCOPED_TRACE(testing::Message() << (kind == FakeFault::Close ? "vanished" : "time-out") << " at " << faultAt);
      // A fresh program and controller for each round, because a closed link cannot carry the next
      // one.
      startLink();
      // Set after startLink(), which brings a new worker each time; short limits keep the six
      // rounds quick.
      m_hooks->Worker()->SetTimeoutMs(kind == FakeFault::Close ? 1000 : 400);
      dialogs.answerFiles({writeFile(QStringLiteral("P1.mpr"), thousandCharacters())});
      acceptName();
      for (int k = 0; k < faultAt; ++k) fake->queueFault({});
      fake->queueFault({kind});
      run(shell::ID_SEND_PROGRAM);
      expectEndedWithoutSuccess();
      // Only the pseudo-terminal reports the lost device; over TCP the vanished peer is told as a
      // time-out.
      const bool adapterPulled = kind == FakeFault::Close && GetParam() == Transport::Pty;
      const QString told = text(adapterPulled ? comlink::text::kSerialPortLost : IDS_INTERFACE_TIMEOUT);
      EXPECT_EQ(shownMessages(), QStringList{told}) << shownMessages().join('|').toStdString();
    }
  }
}

// The last argument names the two runs Serial and Tcp in the test names; GoogleTest needs these
// names to be unique and without blanks.
INSTANTIATE_TEST_SUITE_P(Links, WxpOverLink, testing::Values(Transport::Pty, Transport::Tcp),
                         [](const testing::TestParamInfo<Transport>& info) {
                           return info.param == Transport::Pty ? std::string("Serial") : std::string("Tcp");
                         });
// The instantiation above covers the tests of WxpOverLink alone, although this class derives from
// it.
INSTANTIATE_TEST_SUITE_P(Links, WxpAnnouncementOverLink, testing::Values(Transport::Pty, Transport::Tcp),
                         [](const testing::TestParamInfo<Transport>& info) {
                           return info.param == Transport::Pty ? std::string("Serial") : std::string("Tcp");
                         });

}  // namespace
