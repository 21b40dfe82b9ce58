// Texts follow the interface language the user chose from the menu: the
// firmware dialog's Close button, the reason a save or an open failed (the
// program's own words, not the file device's English ones), the menus'
// access keys, and what a search says while it runs and when the user
// cancels it. The wording a few texts share, in both languages.
#include "ProgramFixture.h"
#include "UserPanels.h"
#include "link/FirmwareDialogSink.h"
#include "link/LinkTexts.h"
#include "panels/PanelTexts.h"
#include "platform/docview/Commands.h"
#include "shell/ControllerCommands.h"
#include "shell/ShellIds.h"
#include "shell/StatusBar.h"
#include "transfer/DlgFWUpdate.h"
#include "transfer/TransferTexts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QToolBar>

#include <gtest/gtest.h>

#include <map>

namespace {

using testsupport::FakeFamily;

constexpr unsigned kCannotOpen = 61701;
constexpr unsigned kCannotSave = 61702;
constexpr unsigned kNoSuchFile = 61710;
constexpr unsigned kNoSuchFolder = 61711;
constexpr unsigned kIsFolder = 61712;

struct Language {
  const char* name;
  int command;
  int language;
};
void PrintTo(const Language& l, std::ostream* os) { *os << l.name; }

const Language kLanguages[] = {{"German", shell::ID_LANGUAGE_GERMAN, platform::LANG_GERMAN},
                               {"English", shell::ID_LANGUAGE_ENGLISH, platform::LANG_ENGLISH}};

class Texts : public apptest::ProgramFixture, public testing::WithParamInterface<Language> {
 protected:
  void startIn(const Language& language) {
    start(shell::CONTROLLER_QTV, FakeFamily::Qtv);
    if (HasFatalFailure()) return;
    // The other language first, so the chosen one is a switch the user made.
    const int other = language.command == shell::ID_LANGUAGE_GERMAN ? shell::ID_LANGUAGE_ENGLISH
                                                                    : shell::ID_LANGUAGE_GERMAN;
    ASSERT_TRUE(frame->ExecuteCommand(other));
    ASSERT_TRUE(frame->ExecuteCommand(language.command));
  }
  QString text(unsigned id) const {
    return platform::StringTable::instance().text(id, GetParam().language);
  }
};

TEST_P(Texts, FirmwareDialogClosesWithTheWordOfTheLanguage) {
  startIn(GetParam());
  if (HasFatalFailure()) return;
  QString shown;
  transfertest::driveModal<CDlgFWUpdate>([&shown](CDlgFWUpdate& dialog) {
    auto* close = dialog.findChild<QPushButton*>(QString::number(comlink::IDC_FW_CLOSE));
    if (close == nullptr) return false;
    shown = close->text();
    close->click();
    return true;
  });
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_FIRMWARE_UPDATE));
  EXPECT_EQ(shown, GetParam().language == platform::LANG_GERMAN ? QStringLiteral("Schließen")
                                                                  : QStringLiteral("Close"));
}

// Save As into a folder that does not exist, or onto a folder's name.
TEST_P(Texts, FailedSaveSaysWhyInTheLanguage) {
  startIn(GetParam());
  if (HasFatalFailure()) return;
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_FILE_NEW_PROGRAM));
  const struct {
    QString path;
    unsigned reason;
  } failures[] = {{QDir(folder(QStringLiteral("here"))).filePath(QStringLiteral("gone/LINE.apr")), kNoSuchFolder},
                  {folder(QStringLiteral("LINE.apr")), kIsFolder}};
  for (const auto& failure : failures) {
    dialogs.clear();
    dialogs.answerFile(failure.path);
    ASSERT_TRUE(frame->ExecuteCommand(platform::cmd::FileSaveAs));
    ASSERT_EQ(dialogs.messages().size(), 1) << failure.path.toStdString();
    EXPECT_EQ(dialogs.lastMessage(),
              text(kCannotSave).arg(QFileInfo(failure.path).absoluteFilePath(), text(failure.reason)));
  }
}

// A file the recent-file list names that is gone since.
TEST_P(Texts, FailedOpenSaysWhyInTheLanguage) {
  startIn(GetParam());
  if (HasFatalFailure()) return;
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_FILE_NEW_PROGRAM));
  const QString saved = QDir(folder(QStringLiteral("programs"))).filePath(QStringLiteral("LINE.apr"));
  dialogs.answerFile(saved);
  ASSERT_TRUE(frame->ExecuteCommand(platform::cmd::FileSaveAs));
  ASSERT_TRUE(frame->ExecuteCommand(platform::cmd::FileClose));
  ASSERT_TRUE(QFile::remove(saved));
  dialogs.clear();
  ASSERT_TRUE(frame->ExecuteCommand(platform::cmd::FileMruFirst));
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.lastMessage(), text(kCannotOpen).arg(QFileInfo(saved).absoluteFilePath(), text(kNoSuchFile)));
}

// The access keys of one menu: the letter after each single "&".
QStringList accessKeys(const QMenu& menu) {
  QStringList keys;
  for (const QAction* action : menu.actions()) {
    const QString item = action->text();
    for (qsizetype at = item.indexOf(QLatin1Char('&')); at >= 0 && at + 1 < item.size();
         at = item.indexOf(QLatin1Char('&'), at + 2)) {
      if (item.at(at + 1) != QLatin1Char('&')) {
        keys << item.at(at + 1).toLower();
        break;
      }
    }
  }
  return keys;
}

// Every menu of the main menu, and every submenu, the titles leading to it.
void collectMenus(const QMenu& menu, const QString& path, std::map<QString, const QMenu*>& menus) {
  menus[path] = &menu;
  for (const QAction* action : menu.actions()) {
    if (const QMenu* sub = action->menu()) collectMenus(*sub, path + QStringLiteral(" > ") + sub->title(), menus);
  }
}

// In each menu a letter takes the user to one item: Alt+T, S opens what is
// named with S, and only that.
TEST_P(Texts, EachMenuGivesEveryAccessKeyToOneItem) {
  startIn(GetParam());
  if (HasFatalFailure()) return;
  std::map<QString, const QMenu*> menus;
  for (const QAction* action : frame->menuBar()->actions()) {
    if (const QMenu* menu = action->menu()) collectMenus(*menu, menu->title(), menus);
  }
  ASSERT_GT(menus.size(), 5U);
  for (const auto& [path, menu] : menus) {
    const QStringList keys = accessKeys(*menu);
    for (const QString& key : keys) EXPECT_EQ(keys.count(key), 1) << path.toStdString() << ": " << key.toStdString();
  }
  // Every item of the transmission menu has a letter.
  const QString transmission = text(210005);
  ASSERT_TRUE(menus.count(transmission));
  EXPECT_EQ(accessKeys(*menus.at(transmission)).size(), 8);
}

// Controller > Search, the bus address 3 chosen in the address bar, and
// nothing answers: while it runs the status bar says so, also when the
// pointer has passed over a menu; its Cancel button shows its whole word.
// Cancelled, it says so, and the port is as before: its settings, its
// checksum, address 3 in the bar and on the wire, so the next panel's
// commands reach the controller at 3.
TEST_P(Texts, ACancelledSearchSaysSoAndPutsThePortBack) {
  using namespace std::chrono_literals;
  testsupport::installRunCommands(fake, FakeFamily::Qtv);
  testsupport::installPanelCommands(fake);
  startIn(GetParam());
  if (HasFatalFailure()) return;
  fake.setAddress("3");
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_ADDRESS_FIRST + 3));
  // The address reaches the worker as a posted request: its mirror names it
  // once the worker has handled that.
  comlink::CComThread& worker = *m_hooks->Worker();
  ASSERT_TRUE(testsupport::waitFor([&] { return worker.State().m_strAddress == "3"; }));
  const comlink::LinkState before = worker.State();
  // A window as narrow as a small screen leaves the status bar little room.
  frame->resize(900, 600);
  fake.setStandingFault({testsupport::FakeFault::NoAnswer});
  dialogs.clear();

  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_SEARCH_CONTROLLER));
  ASSERT_TRUE(testsupport::waitFor([&] { return frame->m_wndProgress && frame->m_wndProgress->GetPos() > 3; }, 30s));
  auto message = [&] { return frame->m_wndStatusBar->GetPaneText(shell::STATUS_PANE_MESSAGE); };
  const QString searching = text(shell::IDS_SEARCHING);
  EXPECT_EQ(message(), searching);
  // The pointer over a menu item shows its prompt; leaving it, Qt asks for
  // the idle text.
  QStatusTipEvent over(shell::CommandPrompt(shell::ID_SEARCH_CONTROLLER));
  QApplication::sendEvent(frame, &over);
  EXPECT_NE(message(), searching);
  QStatusTipEvent away{QString()};
  QApplication::sendEvent(frame, &away);
  EXPECT_EQ(message(), searching);
  QPushButton* cancel = frame->SearchCancelButton();
  ASSERT_NE(cancel, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(cancel->text(), text(19040));
  EXPECT_GE(cancel->width(), cancel->fontMetrics().horizontalAdvance(cancel->text()) + 8);
  EXPECT_GE(cancel->width(), cancel->sizeHint().width());

  cancel->click();
  ASSERT_TRUE(testsupport::waitFor([&] { return !dialogs.messages().isEmpty(); }, 30s));
  EXPECT_EQ(dialogs.lastMessage(), text(comlink::text::kSearchCancelled).arg(before.m_strPortName));
  EXPECT_EQ(dialogs.messages().size(), 1);
  QCoreApplication::processEvents();
  const comlink::LinkState after = worker.State();
  EXPECT_EQ(after.m_strAddress, "3");
  EXPECT_EQ(after.m_strSettings, before.m_strSettings);
  EXPECT_EQ(after.m_bChecksum, before.m_bChecksum);
  EXPECT_EQ(message(), text(shell::IDS_READY));
  QAction* three = nullptr;
  for (QToolBar* bar : frame->findChildren<QToolBar*>()) {
    for (QAction* action : bar->actions()) {
      if (action->data().toInt() == shell::ID_ADDRESS_FIRST + 3) three = action;
    }
  }
  ASSERT_NE(three, nullptr);
  EXPECT_TRUE(testsupport::waitFor([&] { return three->isChecked(); }, 10s));

  fake.setStandingFault({});
  fake.clearRecords();
  EXPECT_NE(apptest::openOperationPanel(*frame, 2), nullptr) << fake.frames().join(' ').toStdString();
  EXPECT_FALSE(fake.commands().isEmpty());
}

// Every text that says something may still be moving ends with the one
// emergency-stop sentence, once; the lost TCP link's says how to connect
// again by the way through the menu as the user sees it in the language
// chosen from the menu.
TEST_P(Texts, MayStillMoveTextsEndWithTheEmergencyStopAndNameTheWayBack) {
  startIn(GetParam());
  if (HasFatalFailure()) return;
  const bool german = GetParam().language == platform::LANG_GERMAN;
  const QString emergencyStop =
      QString::fromUtf8(german ? "Bewegt sich noch etwas, hält es der Not-Halt der Maschine an."
                               : "If anything still moves, the machine's own emergency stop stops it.");
  const QString connectAgain = QString::fromUtf8(
      german ? "Verbinden Sie erneut (Optionen > Schnittstellenparameter, Seite der Steuerung im Netzwerk, "
               "Verbinden). Der Stopp geht hinaus, sobald die Verbindung steht. "
             : "Connect again (Options > Interface Parameters, the controller's network page, Connect). "
               "The stop goes out the moment the link is connected. ");
  namespace text = comlink::text;
  const QStringList one = {text::StopAxisSubjectText("1")};
  const QStringList two = {text::StopAxisSubjectText("1"), text::StopAxisSubjectText("3")};
  const QString lost = text::StopsLinkLostText(one, "127.0.0.1:5000");
  for (const QString& said :
       {lost, text::StopsLinkLostText(two, "127.0.0.1:5000"), text::StopsNotConfirmedText(one),
        text::StopsNotConfirmedText(two), text::StopsRefusedText(one), text::StopsRefusedText(two),
        text::StopsOnOtherLinkText(one, "/dev/ttyS0"), text::StopsOnOtherLinkText(two, "/dev/ttyS0"),
        text::StopsLeftAtQuitText({text::StopLeftAtQuitItemText(one.front(), "3", "/dev/ttyS0")}),
        text::StopsLeftAtQuitText({text::StopLeftAtQuitItemText(one.front(), "3", "/dev/ttyS0")}, true),
        text::StopsPortLostText(one, "/dev/ttyS0"), text::StopsPortLostText(two, "/dev/ttyS0"),
        text::StopsAfterPortLossQuestionText(one, "3", "/dev/ttyS0"),
        text::StopsAfterPortLossQuestionText(two, "3", "/dev/ttyS0"),
        text::StopsOnOtherTypeText(one, "/dev/ttyS0", "QTV", "QTV"),
        text::StopsOnOtherTypeText(two, "/dev/ttyS0", "QTV", "QTV"),
        text::StopNewsText(text::StopNews::NotConfirmed, one, "3", "/dev/ttyS0", true),
        text::StopNewsText(text::StopNews::NotConfirmed, two, "3", "/dev/ttyS0", true),
        text::StopNewsText(text::StopNews::Refused, one, "3", "/dev/ttyS0", true),
        text::StopNewsText(text::StopNews::Refused, two, "3", "/dev/ttyS0", true),
        text::StopNewsText(text::StopNews::GivenUp, two, "3", "/dev/ttyS0", false)}) {
    EXPECT_TRUE(said.endsWith(emergencyStop)) << said.toStdString();
    EXPECT_EQ(said.count(emergencyStop), 1) << said.toStdString();
  }
  EXPECT_TRUE(lost.endsWith(connectAgain + emergencyStop)) << lost.toStdString();
  // The controller type to set back is named by its way through the menus.
  const QString typePath = text::ControllerTypeMenuPath(comlink::CONTROLLER_QTV, "QTV");
  EXPECT_TRUE(typePath.startsWith(german ? "Optionen > " : "Options > ")) << typePath.toStdString();
  EXPECT_TRUE(typePath.endsWith("> QTV")) << typePath.toStdString();
}

// Controller > Firmware Info: two answers come for its second command in
// one read. The box names that command, in the language chosen.
TEST_P(Texts, AnAnswerOutOfStepNamesItsCommand) {
  using namespace std::chrono_literals;
  startIn(GetParam());
  if (HasFatalFailure()) return;
  fake.faultOnCommand("XVI", testsupport::FakeFault{testsupport::FakeFault::Prefix, 0, "\x02\x06stale\x03"});
  dialogs.clear();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_FIRMWARE_INFO));
  ASSERT_TRUE(testsupport::waitFor([&] { return !dialogs.messages().isEmpty(); }, 10s));
  EXPECT_EQ(dialogs.lastMessage(), text(comlink::text::kAnswerOutOfStepTo).arg("XVI"));
  EXPECT_EQ(dialogs.messages().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, Texts, testing::ValuesIn(kLanguages),
                         [](const testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

// The stop texts say one thing one way; the slider's refusal uses the
// panel's word; the quit question names the application, and what Yes does.
TEST(TextWording, SharedWordsInBothLanguages) {
  const struct {
    unsigned id;
    int language;
    const char* has;
    const char* lacks;
  } cases[] = {
      {transfer::IDS_STOP_ENDED_WRITE, platform::LANG_GERMAN, "damit der Stoppbefehl sofort gesendet werden konnte", "hinausgeht"},
      {transfer::IDS_STOP_ENDED_WRITE, platform::LANG_ENGLISH, "so that the stop command could go out at once", "it could go out"},
      {transfer::IDS_STOP_ENDED_WRITE, platform::LANG_GERMAN, "Das Programm %1 ", "Was gerade"},
      {transfer::IDS_STOP_ENDED_WRITE, platform::LANG_ENGLISH, "The program %1 ", "What was being"},
      {transfer::IDS_STOP_WAITS_FOR_FRAME, platform::LANG_GERMAN, "Der Stoppbefehl wird gesendet, sobald", "geht hinaus"},
      {transfer::IDS_STOP_WAITS_FOR_FRAME, platform::LANG_ENGLISH, "The stop command goes out as soon as", "The stop goes out"},
      {transfer::IDS_STOP_WAITS_FOR_FRAME, platform::LANG_GERMAN, "in etwa %1 s.", "geht als"},
      {transfer::IDS_STOP_WAITS_FOR_FRAME, platform::LANG_ENGLISH, "in about %1 s.", "travels"},
      {transfer::IDS_STOP_WAITS_LONGER, platform::LANG_GERMAN, "Der Stoppbefehl wird gesendet, sobald", "geht hinaus"},
      {transfer::IDS_STOP_WAITS_LONGER, platform::LANG_ENGLISH, "The stop command goes out as soon as", "The stop goes out"},
      {transfer::IDS_STOP_WAITS_LONGER, platform::LANG_GERMAN, "in etwa %1 s.", "geht als"},
      {transfer::IDS_STOP_WAITS_LONGER, platform::LANG_ENGLISH, "in about %1 s.", "travels"},
      {comlink::text::kLongAnswerStopped, platform::LANG_GERMAN, "damit der Stoppbefehl sofort gesendet werden konnte", "hinaus"},
      {comlink::text::kLongAnswerStopped, platform::LANG_ENGLISH, "so that the stop command could go out at once", "stop goes"},
      {comlink::text::kSearchStopped, platform::LANG_GERMAN, "damit der Stoppbefehl sofort gesendet werden konnte", "hinaus"},
      {comlink::text::kSearchStopped, platform::LANG_ENGLISH, "so that the stop command could go out at once", "stop goes"},
      {panels::IDS_SPEED_REFUSED, platform::LANG_GERMAN, "die Frequenz %1 Hz", "Geschwindigkeit"},
      {panels::IDS_SPEED_REFUSED, platform::LANG_ENGLISH, "the frequency %1 Hz", "speed"},
      {shell::IDS_QUIT_DURING_TRANSFER, platform::LANG_GERMAN, "die Übertragung abbrechen und Kalvorin beenden", "das Programm schließen"},
      {shell::IDS_QUIT_DURING_TRANSFER, platform::LANG_ENGLISH, "cancel the transfer and quit Kalvorin", "as a cancelled transfer ends"},
      {comlink::text::kSearchCancelled, platform::LANG_GERMAN, "Die Suche an %1 wurde abgebrochen", "gefunden"},
      {comlink::text::kSearchCancelled, platform::LANG_ENGLISH, "The search on %1 was cancelled", "found"},
  };
  const platform::StringTable& table = platform::StringTable::instance();
  for (const auto& c : cases) {
    const QString text = table.text(c.id, c.language);
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.has))) << c.id << ": " << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromUtf8(c.lacks))) << c.id << ": " << text.toStdString();
  }
  // The slider's refusal says what the panel's label says.
  for (const int language : {platform::LANG_GERMAN, platform::LANG_ENGLISH}) {
    const QString refused = table.text(panels::IDS_SPEED_REFUSED, language);
    EXPECT_TRUE(refused.contains(table.text(10304, language), Qt::CaseInsensitive)) << refused.toStdString();
  }
}

}  // namespace
