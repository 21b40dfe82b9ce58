// A program send beside a moving axis, as the user meets it: a panel
// started a move, and Transmission > Send > Program is refused in words
// with nothing on the wire while the axis runs, whatever the panel shows
// meanwhile (another page of the axis module, the panel minimised, or
// covered by another window); once the axis stands, the panel's run check
// sees it within a few checks and the same send goes out whole. The real
// main frame, menus, panels and worker, the fake controller on a
// pseudo-terminal, whose axes run until the case lets them stand.

#include "ProgramSendFixture.h"
#include "UserPanels.h"

#include "link/DlgInterface.h"
#include "link/InterfaceSheet.h"
#include "link/LinkTexts.h"
#include "panels/FahrBetrieb.h"
#include "panels/WxpFahr.h"
#include "platform/docview/MdiChildFrame.h"
#include "shell/ShellIds.h"
#include "panels/PanelTexts.h"
#include "transfer/DlgFWUpdate.h"
#include "transfer/ProgramTexts.h"
#include "transfer/TransferTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;
using apptest::Family;
using apptest::kQtv;
using apptest::kWxp;
using apptest::kZrb;
using testsupport::FakeDevice;
using testsupport::FakeFamily;

// How long the controller takes for each answer.
constexpr int kAnswerDelayMs = 50;
// What a loaded two-core machine (and a sanitizer) adds to a few checks.
constexpr int kSlackMs = 3000;
constexpr int kLines = 40;

// Where the panel is while the axis runs.
enum class Sight {
  Shown,      // in front, on the page that started the move
  OtherPage,  // the axis module shows its Status page
  Minimised,  // the panel's window minimised
  Covered,    // another window of the program maximised over it
};

struct Case {
  const char* name;
  Family family;
  Sight sight;
  int language;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MotionFixture : public apptest::ProgramSendFixture {
 protected:
  static bool wxp(const Family& family) { return family.fake == FakeFamily::Wxp; }

  void startFamily(const Family& family, int language) {
    testsupport::installPanelCommands(fake);
    testsupport::installStatusPanelCommands(fake);
    start(family.controllerType, family.fake);
    if (HasFatalFailure()) return;
    platform::StringTable::instance().setLanguage(language);
    fake.setAnswerDelay(kAnswerDelayMs);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    fake.withDevice([](FakeDevice& d) {
      d.axes = 2;
      d.modules = {"VUH-2"};
      d.moduleAxes = {2};
      d.stageTypes[1] = "00IA";
      for (const QByteArray axis : {"1", "2", "1.1", "1.2"}) d.parameters[axis + "P3"] = "500";
      // A move runs until the case lets the axis stand.
      d.moveChecks = -1;
    });
    dialogs.clear();
  }

  // The panel as the user opens it, settled: the operation panel from its
  // menu item (axis 1 chosen in slot 1), the axis module from the tree.
  QWidget* openPanel(const Family& family) {
    if (wxp(family)) {
      panels::CWxpFahrMain* panel = apptest::openAxisModuleFromTree(*frame, worker(), fake, QStringLiteral("[01] VUH-2"));
      m_wxp = panel;
      return panel;
    }
    panels::CFahrBetrieb* panel = apptest::openOperationPanel(*frame, 2);
    if (!panel) return nullptr;
    panel->findChild<QCheckBox*>(QStringLiteral("1300"))->click();
    return panel;
  }

  // Start 1 with a relative target of 2000 steps, or (m_bReferenceRun) the
  // slot's reference run in plus direction, a free run until stopped.
  void startMove(QWidget& panel, const Family& family) {
    QWidget* page = wxp(family) ? static_cast<QWidget*>(m_wxp->JogPage()) : &panel;
    const QString target = wxp(family) ? QStringLiteral("1449") : QStringLiteral("1057");
    const QString start = m_bReferenceRun ? (wxp(family) ? QStringLiteral("1452") : QStringLiteral("1040"))
                                          : (wxp(family) ? QStringLiteral("1450") : QStringLiteral("1038"));
    auto* field = page->findChild<QLineEdit*>(target);
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("2000"));
    auto* button = page->findChild<QPushButton*>(start);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(testsupport::waitFor([&] { return button->isEnabled(); }, 10s));
    QTest::mouseClick(button, Qt::LeftButton);
  }

  // The axis Start 1 moves, and the run check the panel polls meanwhile.
  static QByteArray movingAxis(const Family& family) { return wxp(family) ? "1.1" : "1"; }
  static QByteArray runCheck(const Family& family) { return movingAxis(family) + "=H"; }

  // The panel of the family opened as the user opens it, Start 1 pressed,
  // and its run check on the wire; the wire and the boxes recorded from
  // the start of the move on.
  void openPanelAndStartMove(const Family& family, int language, QPointer<QWidget>& panel) {
    startFamily(family, language);
    if (HasFatalFailure()) return;
    panel = openPanel(family);
    ASSERT_FALSE(panel.isNull()) << fake.commands().join(' ').toStdString();
    settle();
    dialogs.clear();
    fake.clearRecords();
    startMove(*panel, family);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().contains(runCheck(family)); }, 10s))
        << fake.commands().join(' ').toStdString();
  }

  // The user takes the panel out of sight, or leaves it.
  void takeOutOfSight(QWidget& panel, Sight sight) {
    platform::MdiChildFrame* child = nullptr;
    for (platform::MdiChildFrame* c : frame->MdiChildren()) {
      if (c->GetActiveView() == &panel) child = c;
    }
    ASSERT_NE(child, nullptr);
    switch (sight) {
      case Sight::Shown: break;
      case Sight::OtherPage: {
        QTabBar* tabs = m_wxp->Tab()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(2).center());
        ASSERT_EQ(m_wxp->Tab()->currentIndex(), 2);
        break;
      }
      case Sight::Minimised:
        child->showMinimized();
        ASSERT_TRUE(testsupport::waitFor([&] { return !panel.isVisible(); }));
        break;
      case Sight::Covered: {
        // Options > Direct Mode opens in front; the user maximises it.
        ASSERT_TRUE(frame->ExecuteCommand(shell::ID_DIRECT_MODE));
        ASSERT_TRUE(testsupport::waitFor([&] { return frame->MDIGetActive() && frame->MDIGetActive() != child; }, 10s));
        frame->MDIGetActive()->showMaximized();
        break;
      }
    }
  }

  QString refusal() const { return platform::LoadResString(transfer::IDS_AXIS_MOVING_NO_SEND); }
  QList<QByteArray> checksOnWire(const QByteArray& check, qsizetype from) const {
    QList<QByteArray> found;
    for (const QByteArray& command : fake.commands().mid(from)) {
      if (command == check) found << command;
    }
    return found;
  }
  // Anything of the program send on the wire since `from`: its
  // announcement, its text or a block of it.
  bool programOnWire(const Family& family, qsizetype from) const {
    const QList<QByteArray> wire = fake.commands().mid(from);
    return std::any_of(wire.begin(), wire.end(), [&](const QByteArray& c) {
      return c.contains("HOLD") || c.contains(programLine(family, 1)) || c.size() >= 256;
    });
  }
  QByteArray stored(const QByteArray& name) {
    QByteArray program;
    fake.withDevice([&](FakeDevice& d) { program = d.programs.value(name); });
    return program;
  }

  // The box that names the axes a panel showed moving when it closed on a
  // lost link.
  static QString axesMayStillMove(const QString& axis) {
    return platform::LoadResString(panels::IDS_AXES_MAY_STILL_MOVE)
        .arg(platform::LoadResString(panels::IDS_AXIS_NAMED).arg(axis));
  }
  // The boxes that say this among other things (the axes come in the box
  // of the failure that closed the panel).
  int shownWith(const QString& part) const {
    return static_cast<int>(std::count_if(dialogs.messages().begin(), dialogs.messages().end(),
                                          [&](const testsupport::AskedMessage& m) { return m.text.contains(part); }));
  }
  // Controller > Firmware update as the user picks it; true when its dialog
  // opened (it is closed at once).
  bool pickFirmwareUpdate() {
    bool opened = false;
    transfertest::driveModal<CDlgFWUpdate>([&opened](CDlgFWUpdate& dialog) {
      opened = true;
      dialog.reject();
      return true;
    });
    EXPECT_TRUE(frame->ExecuteCommand(shell::ID_FIRMWARE_UPDATE));
    QCoreApplication::processEvents();
    return opened;
  }
  // Anything of a program send or a firmware update on the wire since
  // `from`: the store opened, the module list, an erase or a download.
  bool sendOrFirmwareOnWire(const Family& family, qsizetype from) const {
    const QList<QByteArray> wire = fake.commands().mid(from);
    return programOnWire(family, from) || std::any_of(wire.begin(), wire.end(), [](const QByteArray& c) {
             return c == "IFR" || c.startsWith("IV") || c.startsWith("IM") || c.startsWith("KILL") ||
                    c == "1E" || c == "2E" || c.startsWith("O");
           });
  }

  QPointer<panels::CWxpFahrMain> m_wxp;
  bool m_bReferenceRun = false;
};

class SendBesideMotion : public MotionFixture, public testing::WithParamInterface<Case> {};

TEST_P(SendBesideMotion, IsRefusedWhileTheAxisRunsAndGoesOutOnceItStands) {
  const Case& c = GetParam();
  QPointer<QWidget> panel;
  openPanelAndStartMove(c.family, c.language, panel);
  if (HasFatalFailure()) return;
  const QByteArray check = runCheck(c.family);
  takeOutOfSight(*panel, c.sight);
  if (HasFatalFailure()) return;

  // Out of sight the panel goes on checking the running axis.
  const qsizetype outOfSight = fake.commands().size();
  EXPECT_TRUE(testsupport::waitFor([&] { return checksOnWire(check, outOfSight).size() >= 3; }, 10s))
      << fake.commands().mid(outOfSight).join(' ').toStdString();

  // The send while it runs: refused in words before it asks anything, and
  // nothing of it on the wire.
  const qsizetype beforeSend = fake.commands().size();
  sendProgramFile(c.family, kLines);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(testsupport::waitFor([&] { return shown(refusal()) == 1; }, 5s)) << dialogs.lastMessage().toStdString();
  EXPECT_TRUE(dialogs.files().isEmpty());
  const qsizetype afterRefusal = fake.commands().size();
  EXPECT_TRUE(testsupport::waitFor([&] { return checksOnWire(check, afterRefusal).size() >= 2; }, 10s));
  EXPECT_FALSE(programOnWire(c.family, beforeSend)) << fake.commands().mid(beforeSend).join(' ').toStdString();
  EXPECT_FALSE(holdsProgram("HOLD"));
  // A send not refused has already done what the rest would look at.
  if (shown(refusal()) != 1) return;

  // The axis stands: within a few checks the panel no longer shows it
  // moving.
  QElapsedTimer clock;
  clock.start();
  fake.withDevice([axis = movingAxis(c.family)](FakeDevice& d) { d.moving[axis] = 0; });
  ASSERT_TRUE(testsupport::waitFor([&] { return !worker().ShowsMotion(); }, 10s));
  EXPECT_LT(clock.elapsed(), 2 * (panels::kJogRunCheckMs + kAnswerDelayMs) + kSlackMs);

  // The same send as before (the file and the name still answered as the
  // user answers them) goes out whole.
  const qsizetype beforeSecond = fake.commands().size();
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_SEND_PROGRAM));
  const QString sent = platform::LoadResString(transfer::IDS_ALL_PROGRAMS_SENT);
  ASSERT_TRUE(testsupport::waitFor([&] { return shown(sent) == 1; }, 60s)) << dialogs.lastMessage().toStdString();
  EXPECT_TRUE(programOnWire(c.family, beforeSecond));
  EXPECT_FALSE(stored("HOLD").isEmpty());
  EXPECT_EQ(shown(refusal()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    EveryPanelThatMoves, SendBesideMotion,
    testing::Values(Case{"WxpOtherPage", kWxp, Sight::OtherPage, platform::LANG_ENGLISH},
                    Case{"WxpOtherPageGerman", kWxp, Sight::OtherPage, platform::LANG_GERMAN},
                    Case{"WxpShown", kWxp, Sight::Shown, platform::LANG_ENGLISH},
                    Case{"WxpMinimised", kWxp, Sight::Minimised, platform::LANG_GERMAN},
                    Case{"WxpCovered", kWxp, Sight::Covered, platform::LANG_ENGLISH},
                    Case{"QtvShown", kQtv, Sight::Shown, platform::LANG_GERMAN},
                    Case{"QtvMinimised", kQtv, Sight::Minimised, platform::LANG_ENGLISH},
                    Case{"ZrbCovered", kZrb, Sight::Covered, platform::LANG_GERMAN},
                    Case{"ZrbShown", kZrb, Sight::Shown, platform::LANG_ENGLISH}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The panel stops watching the running axis otherwise than by seeing it
// stand: closed by the user, or closed because its check failed (the
// controller fell silent, the adapter was pulled), and the user has been
// told why. The lock goes with the watch, as a send would fail on the dead
// link anyway. A port reopened under the panel: the panel watches on (or
// closes, when a check met the port closed), and the lock ends once the
// axis stands.
enum class Leave { Closed, Silent, Pulled, PortChanged };
struct LeaveCase {
  const char* name;
  Family family;
  Leave leave;
  int language = platform::LANG_ENGLISH;
  bool referenceRun = false;  // the axis in a reference run (else a move to a target)
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LockEndsWithTheWatch : public MotionFixture, public testing::WithParamInterface<LeaveCase> {
 protected:
  // Interface > Settings, the serial page given another rate and accepted.
  void reopenAtAnotherRate() {
    QTimer::singleShot(0, [] {
      auto* sheet = qobject_cast<comlink::CInterfaceSheet*>(QApplication::activeModalWidget());
      ASSERT_NE(sheet, nullptr);
      auto* rate = sheet->findChild<QComboBox*>(QString::number(comlink::CDlgInterface::IDC_BAUD));
      ASSERT_NE(rate, nullptr);
      rate->setCurrentText(QStringLiteral("57600"));
      sheet->accept();
    });
    frame->ExecuteCommand(shell::ID_INTERFACE_SETTINGS);
  }
};

TEST_P(LockEndsWithTheWatch, WhenThePanelCannotWatchAnyMore) {
  const LeaveCase& c = GetParam();
  QPointer<QWidget> panel;
  m_bReferenceRun = c.referenceRun;
  openPanelAndStartMove(c.family, c.language, panel);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(worker().ShowsMotion());
  // A panel that closes on the lost link names the axis it showed moving:
  // nothing watches it any more and no stop of it went out.
  const QString stillMoving = axesMayStillMove(QString::fromLatin1(movingAxis(c.family)));

  const auto closed = [&] { return panel.isNull() || !panel->isVisible(); };
  switch (c.leave) {
    case Leave::Closed:
      for (platform::MdiChildFrame* child : frame->MdiChildren()) {
        if (child->GetActiveView() == panel) child->close();
      }
      EXPECT_TRUE(testsupport::waitFor(closed, 10s));
      break;
    case Leave::Silent:
      ASSERT_TRUE(worker().SetTimeoutMs(300));
      fake.setStandingFault({testsupport::FakeFault::NoAnswer});
      EXPECT_TRUE(testsupport::waitFor([&] { return closed() && dialogs.openBoxes() == 0; }, 20s));
      EXPECT_EQ(shownWith(platform::LoadResString(comlink::text::kInterfaceTimeout)), 1)
          << dialogs.lastMessage().toStdString();
      EXPECT_TRUE(testsupport::waitFor([&] { return shownWith(stillMoving) == 1; }, 10s))
          << dialogs.lastMessage().toStdString();
      break;
    case Leave::Pulled:
      fake.closePty();
      EXPECT_TRUE(testsupport::waitFor(closed, 20s));
      EXPECT_FALSE(dialogs.messages().isEmpty());
      EXPECT_TRUE(testsupport::waitFor([&] { return shownWith(stillMoving) == 1; }, 10s))
          << dialogs.lastMessage().toStdString();
      break;
    case Leave::PortChanged:
      reopenAtAnotherRate();
      settle();
      // The axis still runs: a panel still watching still locks.
      if (!closed()) {
        EXPECT_TRUE(worker().ShowsMotion());
      }
      fake.withDevice([axis = movingAxis(c.family)](FakeDevice& d) { d.moving[axis] = 0; });
      break;
  }
  EXPECT_TRUE(testsupport::waitFor([&] { return !worker().ShowsMotion(); }, 10s));
  // Closed by the user: no such box.
  if (c.leave == Leave::Closed) {
    settle();
    EXPECT_EQ(shownWith(stillMoving), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryPanelThatMoves, LockEndsWithTheWatch,
    testing::Values(LeaveCase{"WxpClosed", kWxp, Leave::Closed}, LeaveCase{"QtvClosed", kQtv, Leave::Closed},
                    LeaveCase{"WxpSilent", kWxp, Leave::Silent}, LeaveCase{"ZrbSilent", kZrb, Leave::Silent},
                    LeaveCase{"WxpPulled", kWxp, Leave::Pulled}, LeaveCase{"QtvPulled", kQtv, Leave::Pulled},
                    LeaveCase{"WxpPortChanged", kWxp, Leave::PortChanged},
                    LeaveCase{"QtvPortChanged", kQtv, Leave::PortChanged},
                    LeaveCase{"QtvReferenceRunSilentGerman", kQtv, Leave::Silent, platform::LANG_GERMAN, true},
                    LeaveCase{"WxpReferenceRunSilentGerman", kWxp, Leave::Silent, platform::LANG_GERMAN, true},
                    LeaveCase{"ZrbReferenceRunPulled", kZrb, Leave::Pulled, platform::LANG_ENGLISH, true},
                    LeaveCase{"WxpPulledGerman", kWxp, Leave::Pulled, platform::LANG_GERMAN}),
    [](const testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// A firmware update beside a moving axis: Controller > Firmware update is
// refused in words, its modal dialog (which would keep the panel's STOP out
// of reach) does not open, and nothing goes on the wire.
class FirmwareBesideMotion : public MotionFixture, public testing::WithParamInterface<Case> {};

TEST_P(FirmwareBesideMotion, IsRefusedWhileTheAxisRuns) {
  const Case& c = GetParam();
  QPointer<QWidget> panel;
  openPanelAndStartMove(c.family, c.language, panel);
  if (HasFatalFailure()) return;
  const qsizetype before = fake.commands().size();
  EXPECT_FALSE(pickFirmwareUpdate());
  EXPECT_EQ(shown(platform::LoadResString(transfer::IDS_AXIS_MOVING_NO_FIRMWARE)), 1)
      << dialogs.lastMessage().toStdString();
  EXPECT_FALSE(sendOrFirmwareOnWire(c.family, before)) << fake.commands().mid(before).join(' ').toStdString();
  EXPECT_TRUE(worker().ShowsMotion());
}

INSTANTIATE_TEST_SUITE_P(
    EveryPanelThatMoves, FirmwareBesideMotion,
    testing::Values(Case{"Qtv", kQtv, Sight::Shown, platform::LANG_ENGLISH},
                    Case{"QtvGerman", kQtv, Sight::Shown, platform::LANG_GERMAN},
                    Case{"Wxp", kWxp, Sight::Shown, platform::LANG_ENGLISH},
                    Case{"ZrbGerman", kZrb, Sight::Shown, platform::LANG_GERMAN}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A stop the controller has not confirmed: the user pressed STOP while the
// controller was silent; the panel stays with its STOP. The axis may
// still run: a program send and a firmware update are refused in words of
// their own, nothing of them on the wire. Once the controller answers, the
// stop goes out again and is confirmed, and the same send goes out whole.
class BesideAnUnconfirmedStop : public MotionFixture, public testing::WithParamInterface<Case> {};

TEST_P(BesideAnUnconfirmedStop, SendAndFirmwareWaitForTheConfirmation) {
  const Case& c = GetParam();
  QPointer<QWidget> panel;
  openPanelAndStartMove(c.family, c.language, panel);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(worker().SetTimeoutMs(300));
  fake.setStandingFault({testsupport::FakeFault::NoAnswer});
  QWidget* page = wxp(c.family) ? static_cast<QWidget*>(m_wxp->JogPage()) : panel.data();
  auto* stop = page->findChild<QPushButton*>(wxp(c.family) ? QStringLiteral("1468") : QStringLiteral("1061"));
  ASSERT_NE(stop, nullptr);
  QTest::mouseClick(stop, Qt::LeftButton);
  ASSERT_TRUE(testsupport::waitFor([&] { return worker().HasUnconfirmedStops(); }, 20s));
  ASSERT_TRUE(testsupport::waitFor([&] { return dialogs.openBoxes() == 0; }, 20s));
  settle();
  ASSERT_FALSE(panel.isNull());
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(shown(platform::LoadResString(comlink::text::kInterfaceTimeout)), 0);
  EXPECT_FALSE(worker().ShowsMotion());
  // The user gave the stop: the panel names no axis of its own.
  EXPECT_EQ(shownWith(axesMayStillMove(QString::fromLatin1(movingAxis(c.family)))), 0);

  const qsizetype before = fake.commands().size();
  sendProgramFile(c.family, kLines);
  if (HasFatalFailure()) return;
  // The refusal names the stops it waits for, with their address and port.
  EXPECT_EQ(shownWith(platform::LoadResString(transfer::IDS_STOP_UNCONFIRMED_NO_SEND)), 1)
      << dialogs.lastMessage().toStdString();
  EXPECT_TRUE(dialogs.lastMessage().contains(worker().State().m_strPortName)) << dialogs.lastMessage().toStdString();
  EXPECT_TRUE(dialogs.files().isEmpty());
  EXPECT_FALSE(pickFirmwareUpdate());
  EXPECT_EQ(shownWith(platform::LoadResString(transfer::IDS_STOP_UNCONFIRMED_NO_FIRMWARE)), 1)
      << dialogs.lastMessage().toStdString();
  EXPECT_FALSE(sendOrFirmwareOnWire(c.family, before)) << fake.commands().mid(before).join(' ').toStdString();
  EXPECT_TRUE(worker().HasUnconfirmedStops());

  // The controller answers again: the stop is confirmed, and the send goes.
  fake.setStandingFault({});
  ASSERT_TRUE(testsupport::waitFor([&] { return !worker().HasUnconfirmedStops(); }, 20s));
  ASSERT_TRUE(worker().SetTimeoutMs(5000));
  settle();
  const qsizetype beforeSecond = fake.commands().size();
  sendProgramFile(c.family, kLines);
  if (HasFatalFailure()) return;
  const QString sent = platform::LoadResString(transfer::IDS_ALL_PROGRAMS_SENT);
  ASSERT_TRUE(testsupport::waitFor([&] { return shown(sent) == 1; }, 60s)) << dialogs.lastMessage().toStdString();
  EXPECT_TRUE(programOnWire(c.family, beforeSecond));
  EXPECT_FALSE(stored("HOLD").isEmpty());
  EXPECT_EQ(shownWith(platform::LoadResString(transfer::IDS_STOP_UNCONFIRMED_NO_SEND)), 1);
}

INSTANTIATE_TEST_SUITE_P(
    EveryPanelThatMoves, BesideAnUnconfirmedStop,
    testing::Values(Case{"Qtv", kQtv, Sight::Shown, platform::LANG_ENGLISH},
                    Case{"WxpGerman", kWxp, Sight::Shown, platform::LANG_GERMAN},
                    Case{"ZrbGerman", kZrb, Sight::Shown, platform::LANG_GERMAN}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
