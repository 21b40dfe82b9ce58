// A move panel that closes on a lost link while it shows axes moving tells
// the user which axes may still be moving, as the user meets it: the panel
// open, an axis in a reference run (a free run until stopped) or a group of
// axes moving, the link lost (the controller silent, its TCP peer gone, or
// the serial device gone), the panel closes, and one box says why and names
// the axes, how to get the link back (the way through the menus) and that
// the machine's emergency stop stops what still moves. No stop the user did
// not give goes out. The real worker and the fake controller, in English and
// German.

#include "PanelFixture.h"

#include "panels/FahrBetrieb.h"
#include "panels/PanelTexts.h"
#include "panels/WxpFahr.h"
#include "link/LinkTexts.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace panelstest;

namespace {

enum class Transport { Pty, Tcp };
enum class Loss {
  Silent,      // the controller answers nothing more
  PeerClosed,  // the TCP peer closes the connection
  DeviceGone,  // the serial device goes away as a command reaches it
  Pulled,      // the serial device goes away at any moment, maybe between jobs
};

struct LostCase {
  const char* name;
  int controllerType;
  Transport transport;
  Loss loss;
  bool group;  // operation panel: axes 1 and 3 in one group
  int language;
  QStringList axes;  // named in the box
};
void PrintTo(const LostCase& c, std::ostream* os) { *os << c.name; }

template <class Widget>
Widget* control(QWidget* panel, int id) {
  return panel->findChild<Widget*>(QString::number(id));
}

class LostLinkTest : public PanelTest, public testing::WithParamInterface<LostCase> {
 protected:
  void startOn(const LostCase& c) {
    namespace settings = platform::settings;
    panels::RegisterPanelClasses();
    testsupport::installPanelCommands(fake);
    fake.setFamily(c.controllerType == shell::CONTROLLER_WXP      ? FakeFamily::Wxp
                   : c.controllerType == shell::CONTROLLER_ZRB_YKD ? FakeFamily::ZrbYkd
                                                                   : FakeFamily::Qtv);
    fake.withDevice([](testsupport::FakeDevice& d) {
      d.axes = 3;
      d.modules = {"VUH-2"};
      d.moduleAxes = {2};
      for (const QByteArray axis : {"1", "2", "3", "1.1", "1.2"}) d.parameters[axis + "P3"] = "500";
      d.moveChecks = -1;  // every move runs until it is stopped
    });
    if (c.transport == Transport::Pty) {
      const QString port = fake.startPty();
      ASSERT_FALSE(port.isEmpty());
      platform::writeString(settings::ActiveCom, port);
      platform::writeInt(settings::IsEthernet, 0);
    } else {
      const quint16 port = fake.startTcp();
      ASSERT_NE(port, 0);
      platform::writeInt(settings::IsEthernet, 2);
      platform::writeString(settings::IpAddressStrg, QStringLiteral("127.0.0.1"));
      platform::writeString(settings::PortStrg, QString::number(port));
    }
    platform::writeInt(settings::StrgType, c.controllerType);
    platform::writeString(settings::StrgAddr, "");
    frame = shelltest::startProgram(app, hooks);
    ASSERT_NE(frame, nullptr);
    platform::StringTable::instance().setLanguage(c.language);
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
          const comlink::LinkState state = worker()->State();
          return c.transport == Transport::Pty ? state.m_bOpen : state.m_bConnected;
        },
        20s));
    settle();
    fake.clearRecords();
    dialogs.clear();
  }

  // The panel opened as the user opens it, the move started; the page that
  // moves.
  QWidget* openAndMove(const LostCase& c) {
    if (c.controllerType == shell::CONTROLLER_WXP) {
      openModuleFromTree(QStringLiteral("[01] VUH-2"));
      auto* module = panel<panels::CWxpFahrMain>();
      if (!module || !testsupport::waitFor([&] { return module->JogPage() != nullptr; }, 10s)) return nullptr;
      settle();
      QWidget* page = module->JogPage();
      QTest::mouseClick(control<QPushButton>(page, 1452), Qt::LeftButton);  // M0P 1+
      m_panel = module;
      return page;
    }
    pickMenu(shell::ID_OPERATION);  // Transmission > Operation
    auto* operation = panel<panels::CFahrBetrieb>();
    if (!operation || !testsupport::waitFor([&] { return operation->TimerSet(panels::ID_TIMER_OP_COUNTERS); }, 10s))
      return nullptr;
    settle();
    control<QCheckBox>(operation, 1300)->click();  // axis 1 in slot 1
    settle();
    if (c.group) {
      for (int lamp : {2139, 2141}) QTest::mouseClick(control<QWidget>(operation, lamp), Qt::LeftButton);
    }
    QPushButton* m0pPlus = control<QPushButton>(operation, 1040);
    if (!testsupport::waitFor([&] { return m0pPlus->isEnabled(); }, 10s)) return nullptr;
    QTest::mouseClick(m0pPlus, Qt::LeftButton);
    m_panel = operation;
    return operation;
  }

  QString namedAxes(const QStringList& axes) const {
    QStringList named;
    for (const QString& axis : axes) named << platform::LoadResString(panels::IDS_AXIS_NAMED).arg(axis);
    return platform::LoadResString(panels::IDS_AXES_MAY_STILL_MOVE).arg(named.join(QStringLiteral(", ")));
  }
  int shown(const QString& part) const {
    return int(std::count_if(dialogs.messages().begin(), dialogs.messages().end(),
                             [&](const testsupport::AskedMessage& m) { return m.text.contains(part); }));
  }

  // What the user reads, written out: the way back goes through the menu
  // as the main window shows it.
  struct Words {
    const char* connectAgain;
    const char* openPortAgain;
    const char* emergencyStop;
  };
  static Words words(int language) {
    if (language == platform::LANG_GERMAN)
      return {"Verbinden Sie erneut (Optionen > Schnittstellenparameter, Seite der Steuerung im Netzwerk, Verbinden).",
              "Öffnen Sie die Schnittstelle erneut (Optionen > Schnittstellenparameter, OK).",
              "Bewegt sich noch etwas, hält es der Not-Halt der Maschine an."};
    return {"Connect again (Options > Interface Parameters, the controller's network page, Connect).",
            "Open the port again (Options > Interface Parameters, OK).",
            "If anything still moves, the machine's own emergency stop stops it."};
  }

  QPointer<QWidget> m_panel;
};

TEST_P(LostLinkTest, ThePanelNamesTheAxesThatMayStillMove) {
  const LostCase& c = GetParam();
  startOn(c);
  if (HasFatalFailure()) return;
  QWidget* page = openAndMove(c);
  ASSERT_NE(page, nullptr) << fake.commands().join(' ').toStdString();
  const QByteArray check = c.controllerType == shell::CONTROLLER_WXP ? "1.1=H" : "1=H";
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().contains(check); }, 10s))
      << fake.commands().join(' ').toStdString();
  ASSERT_TRUE(worker()->ShowsMotion());
  dialogs.clear();

  const qsizetype lost = fake.commands().size();
  if (c.loss == Loss::Silent) {
    ASSERT_TRUE(worker()->SetTimeoutMs(300));
    fake.setStandingFault({testsupport::FakeFault::NoAnswer});
  } else if (c.loss == Loss::Pulled) {
    fake.closePty();
  } else {
    // A TCP peer drops the connection; on a pseudo-terminal the whole
    // device goes.
    fake.setStandingFault({testsupport::FakeFault::Close});
  }
  ASSERT_TRUE(testsupport::waitFor([&] { return m_panel.isNull() || !m_panel->isVisible(); }, 20s));
  const QString axes = namedAxes(c.axes);
  ASSERT_TRUE(testsupport::waitFor([&] { return shown(axes) == 1; }, 10s))
      << dialogs.lastMessage().toStdString() << " / expected " << axes.toStdString();
  EXPECT_FALSE(worker()->ShowsMotion());
  // The panel sent no stop of its own: the user gave none.
  for (const QByteArray& command : fake.commands().mid(lost)) {
    EXPECT_FALSE(testsupport::isFakeStopCommand(command)) << command.toStdString();
  }
  settle();
  const QString deviceGone = platform::LoadResString(comlink::text::kSerialPortLost);
  const bool serialGone = c.loss == Loss::DeviceGone || c.loss == Loss::Pulled;
  // A device pulled between two jobs is told by the link at once, before
  // the panel learns of it; the panel's box then names the axes alone.
  // Whichever way, the loss is told once and the boxes agree.
  EXPECT_EQ(shown(deviceGone), serialGone ? 1 : 0);
  const bool toldApart = c.loss == Loss::Pulled && dialogs.messages().size() == 2;
  if (toldApart) {
    EXPECT_EQ(dialogs.messages().front().text, deviceGone);
  }
  // Otherwise one box for the event: why the link failed, the axes, the
  // way back where the link is down, and the emergency stop.
  ASSERT_EQ(dialogs.messages().size(), toldApart ? 2 : 1) << dialogs.lastMessage().toStdString();
  const QString box = dialogs.lastMessage();
  EXPECT_TRUE(box.contains(axes)) << box.toStdString();
  const Words w = words(c.language);
  EXPECT_TRUE(box.endsWith(QString::fromUtf8(w.emergencyStop))) << box.toStdString();
  EXPECT_EQ(box.contains(QString::fromUtf8(w.connectAgain)), c.loss == Loss::PeerClosed) << box.toStdString();
  EXPECT_EQ(box.contains(QString::fromUtf8(w.openPortAgain)), serialGone) << box.toStdString();
  EXPECT_NE(dialogs.messages().back().type & platform::MB_ICONWARNING, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    MovePanels, LostLinkTest,
    testing::Values(
        LostCase{"OperationReferenceRunSilent", shell::CONTROLLER_QTV, Transport::Pty, Loss::Silent, false,
                 platform::LANG_ENGLISH, {"1"}},
        LostCase{"OperationReferenceRunPeerClosed", shell::CONTROLLER_QTV, Transport::Tcp, Loss::PeerClosed, false,
                 platform::LANG_ENGLISH, {"1"}},
        LostCase{"OperationReferenceRunPeerClosedGerman", shell::CONTROLLER_QTV, Transport::Tcp, Loss::PeerClosed,
                 false, platform::LANG_GERMAN, {"1"}},
        LostCase{"OperationGroupPeerClosed", shell::CONTROLLER_QTV, Transport::Tcp, Loss::PeerClosed, true,
                 platform::LANG_ENGLISH, {"1", "3"}},
        LostCase{"OperationGroupSilentGerman", shell::CONTROLLER_ZRB_YKD, Transport::Pty, Loss::Silent, true,
                 platform::LANG_GERMAN, {"1", "3"}},
        LostCase{"OperationReferenceRunDeviceGone", shell::CONTROLLER_QTV, Transport::Pty, Loss::DeviceGone, false,
                 platform::LANG_ENGLISH, {"1"}},
        LostCase{"OperationReferenceRunDeviceGoneGerman", shell::CONTROLLER_QTV, Transport::Pty,
                 Loss::DeviceGone, false, platform::LANG_GERMAN, {"1"}},
        LostCase{"OperationGroupDeviceGone", shell::CONTROLLER_ZRB_YKD, Transport::Pty, Loss::DeviceGone, true,
                 platform::LANG_ENGLISH, {"1", "3"}},
        LostCase{"OperationReferenceRunPulled", shell::CONTROLLER_QTV, Transport::Pty, Loss::Pulled, false,
                 platform::LANG_ENGLISH, {"1"}},
        LostCase{"OperationReferenceRunPulledGerman", shell::CONTROLLER_QTV, Transport::Pty, Loss::Pulled, false,
                 platform::LANG_GERMAN, {"1"}},
        LostCase{"JogPageReferenceRunDeviceGoneGerman", shell::CONTROLLER_WXP, Transport::Pty, Loss::DeviceGone,
                 false, platform::LANG_GERMAN, {"1.1"}},
        LostCase{"JogPageReferenceRunSilentGerman", shell::CONTROLLER_WXP, Transport::Pty, Loss::Silent, false,
                 platform::LANG_GERMAN, {"1.1"}},
        LostCase{"JogPageReferenceRunSilent", shell::CONTROLLER_WXP, Transport::Pty, Loss::Silent, false,
                 platform::LANG_ENGLISH, {"1.1"}}),
    [](const testing::TestParamInfo<LostCase>& info) { return std::string(info.param.name); });

}  // namespace
