// The main frame's controller commands: their texts and rules, and, against
// the real worker and the fake controller on a pseudo-terminal, the bytes
// each job sends and what its reply shows; the bus address, the search and
// the saved window positions.

#include "FakeShellHooks.h"
#include "ProgramHooks.h"

#include "link/ComThread.h"
#include "platform/UserDialogs.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/Document.h"
#include "platform/docview/MdiChildFrame.h"
#include "shell/ControllerCommands.h"
#include "shell/ModuleTree.h"
#include "support/FakeController.h"
#include "support/WaitFor.h"

#include <QAction>
#include <QCoreApplication>
#include <QPushButton>
#include <QToolBar>

#include <gtest/gtest.h>

// Panel views by the class names the saved positions use.
class CIoMonitor : public platform::View {
  Q_OBJECT
 public:
  QSize sizeHint() const override { return {200, 120}; }
};
// The position tests compare the stored text with this exact class name, so renaming either panel
// class breaks them. Q_OBJECT is what makes the name available through metaObject().
class CShowPosition : public platform::View {
  Q_OBJECT
 public:
  QSize sizeHint() const override { return {200, 120}; }
};

using namespace shelltest;
using namespace std::chrono_literals;
namespace settings = platform::settings;

namespace {

// Asks for the English text explicitly, so the expected value does not depend on the language set
// at that moment.
QString english(unsigned id) { return platform::StringTable::instance().text(id, platform::LANG_ENGLISH); }

// ---------------------------------------------------------------------------
// Texts and rules

TEST(ControllerCommandTexts, FirmwareInformationOfEachFamily) {
  // An empty second entry is shown as N/A, while a filled one, as in the next check, is shown as
  // it is.
  EXPECT_EQ(shell::FirmwareInfoText(shell::CONTROLLER_ZRB_YKD, {"ZRB 4.2", ""}),
            "Controllertype: ZRB/YKD\r\n\nSystem:\t\tZRB 4.2\r\nIndexer Type:\tN/A");
  EXPECT_EQ(shell::FirmwareInfoText(shell::CONTROLLER_ZRB_YKD, {"ZRB 4.2", "IDX 7"}),
            "Controllertype: ZRB/YKD\r\n\nSystem:\t\tZRB 4.2\r\nIndexer Type:\tIDX 7");
  // The entries go by position: system, indexer X, indexer Y, loader X, loader Y. That is the
  // order in which the QTV job sends IVR, XVI, YVI, XVL and YVL, so neither order can change
  // alone.
  EXPECT_EQ(shell::FirmwareInfoText(shell::CONTROLLER_QTV, {"S1", "IX", "IY", "LX", "LY"}),
            "Controllertype: QTV\r\n\nSystem:\t\tS1\r\n\nIndexer X-Axis:\tIX\r\nIndexer Y-Axis:\tIY"
            "\r\n\nLoader X-Axis:\tLX\r\nLoader Y-Axis:\tLY");
  // This family has neither a text nor a job, which agrees with ID_FIRMWARE_INFO being disabled
  // for it in the enable rules below.
  EXPECT_EQ(shell::FirmwareInfoText(shell::CONTROLLER_WXP, {"W"}), "");
  EXPECT_TRUE(shell::FirmwareInfoJob(shell::CONTROLLER_WXP).isEmpty());
}

TEST(ControllerCommandTexts, AxesOfTheCurrentSettingsAnswer) {
  struct Case {
    const char* answer;
    int axes;
  };
  // The leading number counts, after blanks and a sign, and text behind it is ignored; without a
  // number the result is 0. Only the low byte is kept: 258 is 256 + 2 and gives 2, -1 gives 255,
  // and the fourteen nines end in the byte 0xFF and give 255 too.
  for (const Case& c : {Case{"2", 2}, Case{"  8xyz", 8}, Case{"+3", 3}, Case{"", 0}, Case{"abc", 0},
                        Case{"258", 2}, Case{"-1", 255}, Case{"99999999999999", 255 & int(99999999999999ULL)}}) {
    EXPECT_EQ(shell::PowerStageAxes(QString::fromLatin1(c.answer)), c.axes) << c.answer;
  }
}

TEST(ControllerCommandTexts, EnableRulesAndAddressMarks) {
  using namespace shell;
  struct Case {
    int command;
    bool zrb, qtv, wxp;
  };
  // Each row holds one command with its expected state for ZRB/YKD, QTV and WXP, in that order.
  for (const Case& c : {Case{ID_PASSWORD, false, true, true}, Case{ID_RESET_STATUS, false, false, true},
                        Case{ID_CURRENT_SETTINGS, true, true, false}, Case{ID_FIRMWARE_INFO, true, true, false},
                        Case{ID_CONTROLLER_RESET, true, true, true}}) {
    EXPECT_EQ(ControllerCommandEnabled(c.command, CONTROLLER_ZRB_YKD), c.zrb) << c.command;
    EXPECT_EQ(ControllerCommandEnabled(c.command, CONTROLLER_QTV), c.qtv) << c.command;
    EXPECT_EQ(ControllerCommandEnabled(c.command, CONTROLLER_WXP), c.wxp) << c.command;
  }
  // The button ids are 32800 plus the address read as one hexadecimal digit, so A is 32800 + 10 =
  // 32810, in either letter case.
  EXPECT_TRUE(AddressButtonChecked("A", 32810));
  EXPECT_TRUE(AddressButtonChecked("a", 32810));
  EXPECT_FALSE(AddressButtonChecked("A", 32811));
  // No address is different from address 0, so the button of 0 stays up.
  EXPECT_FALSE(AddressButtonChecked("", 32800));
  // An address of two characters matches no button, not even that of its first digit.
  EXPECT_FALSE(AddressButtonChecked("10", 32801));
}

TEST(ControllerCommandTexts, SearchMessages) {
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  EXPECT_EQ(shell::SearchFoundText("COM1", "115200", "QTV V1"),
            "Controller found on COM1 with 115200 Baud\r\n\r\nversion information:\r\nQTV V1");
  EXPECT_EQ(shell::VersionFoundText("10.0.0.5", "WXP V2"),
            "Controller found on 10.0.0.5\r\n\r\nversion information:\r\nWXP V2");
  // The blank at the end belongs to the English text; the German one below has none.
  EXPECT_EQ(shell::SearchNotFoundText("ttyS0"), "No controller found on ttyS0 ");
  // The string table is one shared instance, so this language stays set until something sets
  // another. The controller tests below set English themselves when they start.
  platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
  EXPECT_EQ(shell::SearchNotFoundText("ttyS0"), "Keine Steuerung an ttyS0 gefunden!");
}

// ---------------------------------------------------------------------------
// Against the worker and the fake controller

// Replies when every request posted before it has been handled.
class Marker : public QObject, public comlink::JobReplyReceiver {
 public:
  // The reply to PostDelay() arrives here; settle() polls the flag.
  void OnDelayDone(unsigned) override { done = true; }
  bool done = false;
};

// Runs the program against a fake controller. A test prepares the fake and the stored settings,
// then calls start() for the pseudo-terminal or launchOnTcp() for TCP; both write the link
// settings and go through launch(). Commands then go in through the frame or the app, settle() or
// waitFor() lets the worker finish, and the checks read the fake's records, the recorded dialogs
// and the stored settings.
class ControllerCommandsTest : public ShellTest {
 protected:
  void start(int controllerType) {
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    port = fake.startPty();
    ASSERT_FALSE(port.isEmpty());
    // The port and the controller type must be stored before launch(), because the program opens
    // its link from the settings as it starts.
    platform::writeString(settings::ActiveCom, port);
    platform::writeInt(settings::StrgType, controllerType);
    launch();
    // The link settings of the opened port are in place.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return frame->m_wndStatusBar->GetPaneText(shell::STATUS_PANE_CONNECTION).contains("<Open>"); },
        10s));
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  }
  // The test is for a stored key, not for an empty value, so an address that a test wrote before
  // starting is kept. A stored empty string counts as stored.
  void launch() {
    // Commands go out without an address unless a test gives one.
    if (!platform::isStored(settings::StrgAddr)) platform::writeString(settings::StrgAddr, "");
    // Fills app and m_hooks as well, so worker() can be used only from here on.
    frame = startProgram(app, m_hooks);
    ASSERT_NE(frame, nullptr);
    // Set again after the start, so that the texts compared later are English whatever language
    // the start-up chose.
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  }
  // Starts the program on a TCP link to the fake controller.
  void launchOnTcp(int controllerType) {
    // The fake reports the port it listens on, so it has to be started before the port setting can
    // be written.
    const quint16 tcpPort = fake.startTcp();
    platform::writeInt(settings::IsEthernet, 2);
    platform::writeString(settings::IpAddressStrg, "127.0.0.1");
    platform::writeString(settings::PortStrg, QString::number(tcpPort));
    platform::writeInt(settings::StrgType, controllerType);
    launch();
    // Over TCP the connected state of the worker is the sign that the link is up; start() reads
    // the status bar pane instead.
    ASSERT_TRUE(testsupport::waitFor([&] { return worker()->State().m_bConnected; }, 10s));
  }
  void TearDown() override {
    // The program has to end while the fake controller still exists. The app belongs to the base
    // class and the fake to this one, so without this reset the fake could be destroyed first,
    // under a running worker.
    app.reset();
    ShellTest::TearDown();
  }
  comlink::CComThread* worker() const { return m_hooks->worker(); }
  // A message left from an earlier step satisfies this at once, so clear the dialogs first when a
  // new one is meant. After 10 seconds without a message the result is false.
  bool messageShown() {
    return testsupport::waitFor([&] { return !dialogs.messages().isEmpty(); }, 10s);
  }
  // Everything posted so far has been handled, replies included.
  void settle() {
    // The worker handles requests in the order they were posted, so the reply to a zero delay
    // comes after those of the requests before it. Requests that a reply posts in turn land behind
    // the marker and are not covered; tests of such chains first wait for a frame count, a certain
    // command or the end of the listing.
    Marker marker;
    worker()->PostDelay(comlink::ReplyTarget(&marker), 0);
    ASSERT_TRUE(testsupport::waitFor([&] { return marker.done; }, 30s));
    // Runs what the last replies left in the event queue of this thread, such as updates of the
    // window.
    QCoreApplication::processEvents();
  }
  // The actions of the address bar carry their command id in decimal as object name, for example
  // "32810" for A.
  QAction* addressButton(int digit) const {
    return frame->ToolBar(shell::IDR_ADDRESS_BAR)->findChild<QAction*>(QString::number(32800 + digit));
  }
  QList<int> pressedButtons() const {
    QList<int> pressed;
    for (int digit = 0; digit < 16; ++digit) {
      if (addressButton(digit)->isChecked()) pressed << digit;
    }
    return pressed;
  }
  // Takes the same way as a menu or tool bar update. A handler that sets no check state counts as
  // not checked.
  bool checkMark(int command) {
    platform::CmdUI ui(command);
    frame->UpdateCmdUI(ui);
    return ui.checked().value_or(false);
  }

  // The fake plays a QTV controller unless told otherwise. Tests that exchange the commands of
  // another family call setFamily() before they start the program, and the stored controller type
  // has to agree with it.
  testsupport::FakeController fake{testsupport::FakeFamily::Qtv};
  QString port;
  ProgramHooks* m_hooks = nullptr;
  CMainFrame* frame = nullptr;
};

TEST_F(ControllerCommandsTest, StoredLowerCaseAddressPressesItsButtonAtStartUp) {
  platform::writeString(settings::StrgAddr, "a");
  start(shell::CONTROLLER_QTV);
  settle();
  // The stored "a" is the digit 10. The checks below show that the upper case form replaces it in
  // the settings and in the worker as well.
  EXPECT_EQ(pressedButtons(), QList<int>{10});
  EXPECT_TRUE(checkMark(32810));
  EXPECT_FALSE(checkMark(32800));
  EXPECT_EQ(platform::readString(settings::StrgAddr), "A");
  EXPECT_EQ(worker()->State().m_strAddress, "A");
  EXPECT_TRUE(app->m_bAddressChanged);
}

TEST_F(ControllerCommandsTest, PressingTheAddressTwiceReleasesIt) {
  platform::writeString(settings::StrgAddr, "");
  start(shell::CONTROLLER_QTV);
  fake.setAddress("3");
  // The command id is 32800 + 3, the button of address 3.
  frame->ExecuteCommand(32803);
  settle();
  EXPECT_EQ(pressedButtons(), QList<int>{3});
  EXPECT_EQ(platform::readString(settings::StrgAddr), "3");
  // Commands now carry the address.
  frame->ExecuteCommand(shell::ID_CONTROLLER_RESET);
  // The reset is expected to be the first frame at all, so neither the start nor the choice of the
  // address may send one.
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.frameCount() == 1; }));
  // A frame is 0x02, the address, the command and 0x03. The literal is split because the compiler
  // would otherwise read the 3 and the C as further digits of the hexadecimal escape.
  EXPECT_EQ(fake.frames().front(), QByteArray("\x02" "3CR\x03"));

  frame->ExecuteCommand(32803);
  settle();
  EXPECT_TRUE(pressedButtons().isEmpty());
  // Releasing the address keeps the key with an empty value; it does not remove the key.
  EXPECT_TRUE(platform::isStored(settings::StrgAddr));
  EXPECT_EQ(platform::readString(settings::StrgAddr), "");
  EXPECT_EQ(worker()->State().m_strAddress, "");
}

TEST_F(ControllerCommandsTest, EachJobSendsItsCommands) {
  struct Case {
    int family;
    int command;
    QList<QByteArray> commands;
  };
  const QList<Case> cases = {
      {shell::CONTROLLER_QTV, shell::ID_CONTROLLER_RESET, {"CR"}},
      {shell::CONTROLLER_QTV, shell::ID_FIRMWARE_INFO, {"IVR", "XVI", "YVI", "XVL", "YVL"}},
      {shell::CONTROLLER_QTV, shell::ID_CURRENT_SETTINGS, {"S"}},
  };
  start(shell::CONTROLLER_QTV);
  // The firmware and the current settings commands end in a message box, which needs an answer.
  dialogs.answerMessage(platform::IDOK);
  for (const Case& c : cases) {
    // Without this the commands of the previous case would still be in the list compared below.
    fake.clearRecords();
    frame->ExecuteCommand(c.command);
    settle();
    EXPECT_EQ(fake.commands(), c.commands) << c.command;
  }
}

TEST_F(ControllerCommandsTest, ResetStatusOfAWxpController) {
  fake.setFamily(testsupport::FakeFamily::Wxp);
  start(shell::CONTROLLER_WXP);
  // Lets the traffic of the start-up finish before the records are cleared, so that the list below
  // holds the command of this test alone.
  settle();
  fake.clearRecords();
  frame->ExecuteCommand(shell::ID_RESET_STATUS);
  settle();
  EXPECT_EQ(fake.commands(), QList<QByteArray>{"SEC"});
  int statusResets = 0;
  fake.withDevice([&](testsupport::FakeDevice& d) { statusResets = d.statusResets; });
  EXPECT_EQ(statusResets, 1);
  // A reset that succeeds shows nothing to the user.
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ControllerCommandsTest, FirmwareInformationOfAQtvController) {
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.identification = "QTV-2 V1.00";
    d.firmwareVersions = {{"XVI", "IX 3"}, {"YVI", "IY 3"}, {"XVL", "LX 1"}, {"YVL", "LY 1"}};
  });
  start(shell::CONTROLLER_QTV);
  frame->ExecuteCommand(shell::ID_FIRMWARE_INFO);
  ASSERT_TRUE(messageShown());
  EXPECT_EQ(dialogs.lastMessage(),
            "Controllertype: QTV\r\n\nSystem:\t\tQTV-2 V1.00\r\n\nIndexer X-Axis:\tIX 3\r\nIndexer "
            "Y-Axis:\tIY 3\r\n\nLoader X-Axis:\tLX 1\r\nLoader Y-Axis:\tLY 1");
  // The bits 0xF0 of the type hold the icon; the mask drops the button bits below them.
  EXPECT_EQ(dialogs.messages().last().type & 0xF0U, platform::MB_ICONINFORMATION);
}

TEST_F(ControllerCommandsTest, FirmwareInformationOfAZrbControllerWithoutIndexer) {
  fake.setFamily(testsupport::FakeFamily::ZrbYkd);
  fake.withDevice([](testsupport::FakeDevice& d) { d.identification = "ZRB V5"; });
  start(shell::CONTROLLER_ZRB_YKD);
  frame->ExecuteCommand(shell::ID_FIRMWARE_INFO);
  ASSERT_TRUE(messageShown());
  // The job asks for the indexer even though this device has none, and the missing version only
  // shows as N/A in the text.
  EXPECT_EQ(fake.commands(), (QList<QByteArray>{"IVR", "IVIR"}));
  EXPECT_EQ(dialogs.lastMessage(), "Controllertype: ZRB/YKD\r\n\nSystem:\t\tZRB V5\r\nIndexer Type:\tN/A");
}

TEST_F(ControllerCommandsTest, SilentControllerShowsTheTimeoutOnce) {
  start(shell::CONTROLLER_QTV);
  // The fault is set after the start, because start() needs a link that opens normally. The short
  // timeout below keeps the three commands quick.
  fake.setStandingFault({testsupport::FakeFault::NoAnswer});
  worker()->SetTimeoutMs(100);
  for (const int command : {shell::ID_FIRMWARE_INFO, shell::ID_CURRENT_SETTINGS, shell::ID_CONTROLLER_RESET}) {
    dialogs.clear();
    frame->ExecuteCommand(command);
    settle();
    QCoreApplication::processEvents();
    // The firmware job alone has five requests for this family, yet the user may see only one
    // timeout for the whole job.
    ASSERT_EQ(dialogs.messages().size(), 1) << command;
    EXPECT_EQ(dialogs.lastMessage(), english(shell::IDS_INTERFACE_TIMEOUT)) << command;
  }
}

TEST_F(ControllerCommandsTest, CurrentSettingsOpenTheSheetForTheAxesAnswered) {
  fake.withDevice([](testsupport::FakeDevice& d) { d.axes = 2; });
  start(shell::CONTROLLER_QTV);
  frame->ExecuteCommand(shell::ID_CURRENT_SETTINGS);
  // The power-stage pages come with the device panels; until then the sheet
  // says so.
  ASSERT_TRUE(messageShown());
  EXPECT_EQ(dialogs.lastMessage(), english(shell::IDS_FUNCTION_NOT_AVAILABLE));
}

TEST_F(ControllerCommandsTest, RegisterDeletionReportsItsEnd) {
  // Teaches the fake a further command: it empties the registers of the device and answers with a
  // bare acknowledge that carries no data.
  fake.addCommand("QDR", [](const QRegularExpressionMatch&, testsupport::FakeDevice& d) {
    d.registers.clear();
    return testsupport::FakeAnswer{testsupport::kFakeAck, {}};
  });
  start(shell::CONTROLLER_QTV);
  // Says yes to the question that comes before the deletion. That question and the final report
  // make the two messages counted below.
  dialogs.answerMessage(platform::IDYES);
  app->OnTransmission(shell::ID_DELETE_REGISTER);
  settle();
  ASSERT_EQ(dialogs.messages().size(), 2);
  EXPECT_EQ(dialogs.lastMessage(), "All registers deleted!");
}

TEST_F(ControllerCommandsTest, SearchFindsTheControllerAtItsAddress) {
  // The program starts without an address while the controller listens on 1, so the search has to
  // find the address as well as the baud rate.
  platform::writeString(settings::StrgAddr, "");
  fake.setAddress("1");
  fake.setLineRate(115200);
  start(shell::CONTROLLER_QTV);
  frame->ExecuteCommand(shell::ID_SEARCH_CONTROLLER);
  // The command returns while the search still runs, so its text, cancel button and progress bar
  // can be checked without waiting.
  EXPECT_EQ(frame->m_wndStatusBar->GetPaneText(shell::STATUS_PANE_MESSAGE), english(shell::IDS_SEARCHING));
  ASSERT_NE(frame->SearchCancelButton(), nullptr);
  EXPECT_EQ(frame->SearchCancelButton()->objectName(), "1153");
  ASSERT_NE(frame->m_wndProgress, nullptr);
  // A second search while one runs does nothing.
  frame->ExecuteCommand(shell::ID_SEARCH_CONTROLLER);

  ASSERT_TRUE(testsupport::waitFor([&] { return !dialogs.messages().isEmpty(); }, 30s));
  EXPECT_EQ(dialogs.lastMessage(),
            "Controller found on " + port + " with 115200 Baud\r\n\r\nversion information:\r\nQTV-2 V1.00");
  // A second search that had started would have shown a second message.
  EXPECT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(frame->m_wndProgress, nullptr);
  EXPECT_EQ(frame->SearchCancelButton(), nullptr);
  EXPECT_EQ(frame->m_wndStatusBar->GetPaneText(shell::STATUS_PANE_MESSAGE), english(shell::IDS_READY));
  EXPECT_EQ(frame->m_wndStatusBar->GetPaneText(shell::STATUS_PANE_CONNECTION), port + " <Open> 115200, n, 8, 1");
  settle();
  // The address that was found is taken over as if its button had been pressed: mark, stored
  // setting and change flag follow it.
  EXPECT_EQ(pressedButtons(), QList<int>{1});
  EXPECT_TRUE(checkMark(32801));
  EXPECT_EQ(platform::readString(settings::StrgAddr), "1");
  EXPECT_TRUE(app->m_bAddressChanged);
}

TEST_F(ControllerCommandsTest, SearchWithoutAnswerSaysNoControllerFound) {
  start(shell::CONTROLLER_QTV);
  fake.setStandingFault({testsupport::FakeFault::NoAnswer});
  // The search has its own timeout for each try, apart from that of normal jobs. Going through the
  // tries without an answer would take far longer without this value.
  worker()->SetSearchTimeoutMs(5);
  frame->ExecuteCommand(shell::ID_SEARCH_CONTROLLER);
  ASSERT_TRUE(testsupport::waitFor([&] { return !dialogs.messages().isEmpty(); }, 60s));
  EXPECT_EQ(dialogs.lastMessage(), "No controller found on " + port + " ");
  EXPECT_EQ(frame->m_wndProgress, nullptr);
  settle();
  EXPECT_TRUE(pressedButtons().isEmpty());
  // The port went back to its settings, and the pane says so.
  EXPECT_EQ(worker()->State().m_strSettings, "115200, n, 8, 1");
  EXPECT_TRUE(frame->m_wndStatusBar->GetPaneText(shell::STATUS_PANE_CONNECTION).contains("115200, n, 8, 1"));
}

TEST_F(ControllerCommandsTest, SearchOverTcpSaysThatTheSearchNeedsASerialLink) {
  launchOnTcp(shell::CONTROLLER_ZRB_YKD);
  dialogs.clear();
  frame->ExecuteCommand(shell::ID_SEARCH_CONTROLLER);
  // No wait is needed: the refusal is shown before ExecuteCommand() returns. Clearing the dialogs
  // first makes sure that the message comes from this command.
  ASSERT_FALSE(dialogs.messages().isEmpty());
  EXPECT_EQ(dialogs.lastMessage(), platform::LoadResString(shell::IDS_SEARCH_NEEDS_SERIAL));
  EXPECT_EQ(frame->m_wndProgress, nullptr);
}

TEST_F(ControllerCommandsTest, CancelButtonEndsTheSearch) {
  start(shell::CONTROLLER_QTV);
  fake.setStandingFault({testsupport::FakeFault::NoAnswer});
  frame->ExecuteCommand(shell::ID_SEARCH_CONTROLLER);
  // A position above 1 proves that the search is under way, so the click interrupts real tries and
  // not just the beginning.
  ASSERT_TRUE(testsupport::waitFor([&] { return frame->m_wndProgress && frame->m_wndProgress->GetPos() > 1; }, 10s));
  // Taken before the click, since a try already on the wire may still add one frame.
  const qsizetype framesAtCancel = fake.frameCount();
  frame->SearchCancelButton()->click();
  ASSERT_TRUE(testsupport::waitFor([&] { return !dialogs.messages().isEmpty(); }, 10s));
  EXPECT_EQ(dialogs.lastMessage(), "The search on " + port + " was cancelled; the port has its settings and its address back.");
  // At most the try on the wire when the button was pressed.
  EXPECT_LE(fake.frameCount(), framesAtCancel + 1);
  EXPECT_EQ(frame->SearchCancelButton(), nullptr);
  EXPECT_EQ(frame->m_wndProgress, nullptr);
}

TEST_F(ControllerCommandsTest, SearchDoesNothingWhileATransferShowsItsProgress) {
  start(shell::CONTROLLER_QTV);
  // Transfers and the search share one progress bar. An existing bar is the sign of a running job,
  // and the search must neither start nor send anything.
  frame->CreateProgressBar();
  frame->ExecuteCommand(shell::ID_SEARCH_CONTROLLER);
  settle();
  EXPECT_EQ(fake.frameCount(), 0);
  EXPECT_EQ(frame->SearchCancelButton(), nullptr);
}

TEST_F(ControllerCommandsTest, CommentOptionTogglesAndIsStored) {
  start(shell::CONTROLLER_QTV);
  EXPECT_FALSE(checkMark(shell::ID_GET_COMMENT));
  frame->ExecuteCommand(shell::ID_GET_COMMENT);
  EXPECT_TRUE(app->m_bGetComment);
  EXPECT_TRUE(checkMark(shell::ID_GET_COMMENT));
  // The option is stored at once with each toggle, as 1 or 0, and does not wait for the program to
  // end.
  EXPECT_EQ(platform::readInt(settings::GetComment), 1);
  frame->ExecuteCommand(shell::ID_GET_COMMENT);
  EXPECT_EQ(platform::readInt(settings::GetComment), 0);
}

// ---------------------------------------------------------------------------
// The module tree filled from the controller's module list

QStringList moduleTexts(const shell::CMyTreeCtrl& tree, shell::ModuleCategory category) {
  QStringList texts;
  for (const QTreeWidgetItem* item : tree.Modules(category)) texts << item->text(0);
  return texts;
}

TEST_F(ControllerCommandsTest, ModuleTreeIsFilledFromTheModuleList) {
  fake.setFamily(testsupport::FakeFamily::Wxp);
  // "ZZZ 1" is a name that the tree does not know: it appears in none of the categories checked,
  // gives no message and does not stop the listing.
  fake.withDevice([](testsupport::FakeDevice& d) { d.modules = {"KEGM 16", "ZZZ 1", "NUVM 4", "VUH-R4QM"}; });
  start(shell::CONTROLLER_WXP);
  settle();
  fake.clearRecords();
  frame->RefreshModuleTree();
  // Four modules take five requests, because the listing ends only when the request after the last
  // module brings none.
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.frameCount() == 5; }));
  settle();
  EXPECT_EQ(fake.commands(), (QList<QByteArray>{"IM1", "IM2", "IM3", "IM4", "IM5"}));
  const shell::CMyTreeCtrl& tree = *frame->m_wndModuleTree;
  EXPECT_EQ(moduleTexts(tree, shell::kDigitalIo), QStringList{"[01] KEGM 16"});
  // The number in brackets counts within the category: NUVM 4 is the third module of the
  // controller and still shows as [01].
  EXPECT_EQ(moduleTexts(tree, shell::kAnalogIo), QStringList{"[01] NUVM 4"});
  EXPECT_EQ(moduleTexts(tree, shell::kAxes), QStringList{"[01] VUH-R4QM"});
  EXPECT_TRUE(moduleTexts(tree, shell::kMeasure).isEmpty());
  // A category that received modules opens by itself; an empty one stays closed.
  EXPECT_TRUE(tree.Category(shell::kAxes)->isExpanded());
  EXPECT_FALSE(tree.Category(shell::kMeasure)->isExpanded());
  EXPECT_TRUE(dialogs.messages().isEmpty());

  // The next listing starts again at the first module.
  fake.clearRecords();
  frame->RefreshModuleTree();
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.frameCount() == 5; }));
  settle();
  EXPECT_EQ(fake.commands().front(), "IM1");
  EXPECT_EQ(moduleTexts(tree, shell::kDigitalIo), QStringList{"[01] KEGM 16"});
}

TEST_F(ControllerCommandsTest, ModuleListCutShortKeepsWhatCameAndStartsAfresh) {
  fake.setFamily(testsupport::FakeFamily::Wxp);
  fake.withDevice([](testsupport::FakeDevice& d) { d.modules = {"KEGM 8", "KEGM 16", "KEGM 32"}; });
  start(shell::CONTROLLER_WXP);
  settle();
  worker()->SetTimeoutMs(100);
  // Each empty fault lets one request through as normal, so IM1 and IM2 are answered before the
  // standing fault silences the controller from IM3 on.
  fake.queueFault({});
  fake.queueFault({});
  fake.setStandingFault({testsupport::FakeFault::NoAnswer});
  frame->RefreshModuleTree();
  ASSERT_TRUE(messageShown());
  settle();
  const shell::CMyTreeCtrl& tree = *frame->m_wndModuleTree;
  EXPECT_EQ(moduleTexts(tree, shell::kDigitalIo), (QStringList{"[01] KEGM 8", "[02] KEGM 16"}));
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.lastMessage(), english(shell::IDS_INTERFACE_TIMEOUT));

  fake.setStandingFault({});
  fake.clearRecords();
  // The new listing must begin at IM1 again and not go on at IM3. Three modules and the closing
  // request make four frames.
  frame->RefreshModuleTree();
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.frameCount() == 4; }));
  settle();
  EXPECT_EQ(fake.commands(), (QList<QByteArray>{"IM1", "IM2", "IM3", "IM4"}));
  EXPECT_EQ(moduleTexts(tree, shell::kDigitalIo), (QStringList{"[01] KEGM 8", "[02] KEGM 16", "[03] KEGM 32"}));
}

// A listing stops at the last module slot, and a refresh while one runs
// replaces it: the tree ends up with each module once, numbered as the
// controller numbers them.
TEST_F(ControllerCommandsTest, ModuleListingIsBoundedAndARefreshReplacesARunningOne) {
  struct Case {
    int modules;    // the controller lists this many ("KEGM <n>")
    int refreshes;  // in a row, without waiting
    int listed;
    QList<QByteArray> commands;
  };
  // Builds the requests from IM<first> to IM<last>, both included.
  auto asks = [](int first, int last) {
    QList<QByteArray> commands;
    for (int n = first; n <= last; ++n) commands << "IM" + QByteArray::number(n);
    return commands;
  };
  // Three modules need IM1 to IM4, the last one finding the end. With all slots filled there is no
  // closing request, so 64 modules stop at IM64 and 80 are cut at kModuleSlots. Each replaced
  // refresh leaves just the IM1 it had already posted, so three refreshes send IM1 twice before
  // the full run.
  const Case cases[] = {
      {3, 1, 3, asks(1, 4)},
      {80, 1, shell::kModuleSlots, asks(1, shell::kModuleSlots)},
      {64, 1, 64, asks(1, 64)},
      {3, 2, 3, QList<QByteArray>{"IM1"} + asks(1, 4)},
      {3, 3, 3, QList<QByteArray>{"IM1", "IM1"} + asks(1, 4)},
  };
  fake.setFamily(testsupport::FakeFamily::Wxp);
  start(shell::CONTROLLER_WXP);
  settle();
  const shell::CMyTreeCtrl& tree = *frame->m_wndModuleTree;
  // The cases share one program, so going from a full tree to three modules also shows that a
  // refresh removes the old entries.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.modules << " modules, " << c.refreshes << " refreshes");
    fake.withDevice([&](testsupport::FakeDevice& d) {
      d.modules.clear();
      for (int n = 1; n <= c.modules; ++n) d.modules << "KEGM " + QByteArray::number(n);
    });
    fake.clearRecords();
    for (int i = 0; i < c.refreshes; ++i) frame->RefreshModuleTree();
    // The number of frames differs from case to case, so the state of the tree tells when the
    // listing is over.
    ASSERT_TRUE(testsupport::waitFor([&] { return !tree.IsListing(); }, 20s));
    settle();
    EXPECT_EQ(fake.commands(), c.commands);
    const QStringList texts = moduleTexts(tree, shell::kDigitalIo);
    ASSERT_EQ(texts.size(), c.listed);
    for (int n = 1; n <= c.listed; ++n) EXPECT_EQ(texts[n - 1], shell::ModuleItemText(n, "KEGM " + QString::number(n)));
  }
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ControllerCommandsTest, SerialSearchOfAWxpControllerListsItsModules) {
  fake.setFamily(testsupport::FakeFamily::Wxp);
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.identification = "WXP V3";
    d.modules = {"HAGM 2"};
  });
  start(shell::CONTROLLER_WXP);
  frame->ExecuteCommand(shell::ID_SEARCH_CONTROLLER);
  ASSERT_TRUE(messageShown());
  EXPECT_TRUE(dialogs.lastMessage().endsWith("WXP V3")) << dialogs.lastMessage().toStdString();
  // The search found a WXP controller, so the module listing follows without a further command.
  // With one module, IM2 is its closing request.
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().contains("IM2"); }));
  settle();
  EXPECT_EQ(moduleTexts(*frame->m_wndModuleTree, shell::kMeasure), QStringList{"[01] HAGM 2"});
}

TEST_F(ControllerCommandsTest, SearchOnEthernetAsksTheVersionAndListsTheModules) {
  fake.setFamily(testsupport::FakeFamily::Wxp);
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.identification = "WXP V3";
    d.modules = {"L9XM 1"};
  });
  // For this controller type the same command works over TCP: it asks the version at the known
  // address and then lists the modules, where a ZRB/YKD link only gets a refusal.
  launchOnTcp(shell::CONTROLLER_WXP);

  frame->ExecuteCommand(shell::ID_SEARCH_CONTROLLER);
  ASSERT_TRUE(messageShown());
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().contains("IM2"); }));
  settle();
  EXPECT_EQ(dialogs.lastMessage(), "Controller found on 127.0.0.1\r\n\r\nversion information:\r\nWXP V3");
  EXPECT_EQ(frame->m_wndProgress, nullptr);
  EXPECT_EQ(moduleTexts(*frame->m_wndModuleTree, shell::kTemperature), QStringList{"[01] L9XM 1"});
}

// ---------------------------------------------------------------------------
// Window positions (no link needed)

class WindowPositionsTest : public ShellTest {
 protected:
  // Uses the real main frame, but makes just two panel classes available, each through a factory
  // for its template id. Other panels cannot be opened in these tests. No fake controller is
  // involved.
  void start(int controllerType) {
    platform::writeInt(settings::StrgType, controllerType);
    log.realFrame = true;
    log.classes[shell::IDR_IO_MONITOR] = {nullptr, [] { return new CIoMonitor; }};
    log.classes[shell::IDR_SHOW_POSITION] = {nullptr, [] { return new CShowPosition; }};
    app = makeApp(log);
    ASSERT_TRUE(app->InitInstance());
    frame = qobject_cast<CMainFrame*>(app->GetMainWnd());
    ASSERT_NE(frame, nullptr);
    frame->resize(1000, 800);
  }
  // Gives the child frame around the first view of the new document, or null when the document
  // could not be opened.
  platform::MdiChildFrame* open(unsigned templateId) {
    platform::Document* doc = app->FindTemplate(templateId)->OpenDocumentFile(QString());
    return doc ? doc->GetFirstView()->GetParentFrame() : nullptr;
  }
  CMainFrame* frame = nullptr;
};

TEST_F(WindowPositionsTest, SavedPositionsComeBack) {
  start(shell::CONTROLLER_QTV);
  platform::MdiChildFrame* monitor = open(shell::IDR_IO_MONITOR);
  platform::MdiChildFrame* position = open(shell::IDR_SHOW_POSITION);
  ASSERT_TRUE(monitor && position);
  monitor->move(40, 30);
  position->move(120, 90);
  frame->ExecuteCommand(shell::ID_SAVE_WINDOW_POSITIONS);
  // Each panel class has its own numbered slot, here 5 and 4. The slot of a panel that is not
  // open, such as 1, holds an empty name.
  EXPECT_EQ(platform::readString(platform::winPosKey(5)), "CIoMonitor");
  EXPECT_EQ(platform::readString(platform::winPosKey(4)), "CShowPosition");
  EXPECT_EQ(platform::readString(platform::winPosKey(1)), "");
  EXPECT_EQ(platform::readInt(platform::winPosXKey(5)), 40);
  EXPECT_EQ(platform::readInt(platform::winPosYKey(4)), 90);

  const QSize size = monitor->size();
  // Moves both windows away, so that the positions checked below can only come from loading. The
  // size was noted because loading must leave it alone.
  monitor->move(0, 0);
  position->move(5, 5);
  frame->ExecuteCommand(shell::ID_LOAD_WINDOW_POSITIONS);
  EXPECT_EQ(monitor->pos(), QPoint(40, 30));
  EXPECT_EQ(position->pos(), QPoint(120, 90));
  EXPECT_EQ(monitor->size(), size);
}

TEST_F(WindowPositionsTest, OfTwoPanelsOfOneClassTheLaterInTheOrderWins) {
  start(shell::CONTROLLER_QTV);
  platform::MdiChildFrame* first = open(shell::IDR_IO_MONITOR);
  platform::MdiChildFrame* second = open(shell::IDR_IO_MONITOR);
  ASSERT_TRUE(first && second && first != second);
  first->move(10, 10);
  second->move(70, 60);
  // The active one (second) comes first, the other one later.
  frame->ExecuteCommand(shell::ID_SAVE_WINDOW_POSITIONS);
  // Both panels write to slot 5. The active second one stores 70 and 60 first, then the first one
  // overwrites them with 10 and 10.
  EXPECT_EQ(platform::readInt(platform::winPosXKey(5)), 10);
  EXPECT_EQ(platform::readInt(platform::winPosYKey(5)), 10);
}

TEST_F(WindowPositionsTest, LoadingOpensTheFamilysMonitorWhenNoneIsOpen) {
  // The slot names the monitor of another family. With a QTV controller, loading opens CIoMonitor
  // in its place and puts it at the stored 55, 44.
  platform::writeString(platform::winPosKey(6), "CIoMonZRB");
  platform::writeInt(platform::winPosXKey(6), 55);
  platform::writeInt(platform::winPosYKey(6), 44);
  start(shell::CONTROLLER_QTV);
  frame->ExecuteCommand(shell::ID_LOAD_WINDOW_POSITIONS);
  ASSERT_EQ(frame->MdiChildren().size(), 1);
  platform::MdiChildFrame* opened = frame->MdiChildren().front();
  EXPECT_STREQ(opened->GetActiveView()->metaObject()->className(), "CIoMonitor");
  EXPECT_EQ(opened->pos(), QPoint(55, 44));
}

TEST_F(WindowPositionsTest, PanelThatCannotOpenMovesNoOtherWindow) {
  // No class with this name is registered in start(), so loading cannot open the panel. Its stored
  // x of 300 must then not be applied to the monitor that happens to be open.
  platform::writeString(platform::winPosKey(1), "CDirektBetrieb");
  platform::writeInt(platform::winPosXKey(1), 300);
  start(shell::CONTROLLER_QTV);
  platform::MdiChildFrame* monitor = open(shell::IDR_IO_MONITOR);
  monitor->move(20, 20);
  dialogs.answerMessage(platform::IDOK);
  frame->ExecuteCommand(shell::ID_LOAD_WINDOW_POSITIONS);
  EXPECT_EQ(monitor->pos(), QPoint(20, 20));
  EXPECT_EQ(frame->MdiChildren().size(), 1);
}

}  // namespace

#include "ControllerCommandsTest.moc"
