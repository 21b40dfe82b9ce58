// The serial page of the interface settings sheet: its rules, and the page
// itself against the worker and the fake controller on a pseudo-terminal.

#include "LinkTestSupport.h"

#include "link/DlgInterface.h"
#include "link/InterfaceRules.h"
#include "link/LinkUiTexts.h"
#include "platform/StringTable.h"
#include "support/ScriptedDialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace linktest {
namespace {

// The faster the line, the shorter the interval that is allowed. The steps are not one per rate:
// 38400 and 28800 share 350, and 19200, 9600 and 1200 all give 500, so the minimum stops growing
// there.
TEST(InterfaceRules, MinimumIntervalFollowsTheBaudRate) {
  const std::pair<int, int> cases[] = {{460800, 15}, {230400, 25}, {115200, 50}, {57600, 150},
                                       {38400, 350}, {28800, 350}, {19200, 500}, {9600, 500},
                                       {1200, 500}};
  for (const auto& [rate, minimum] : cases) EXPECT_EQ(MinimumIntervalMs(rate), minimum) << rate;
}

// Parity is cut to its first letter, so "none" becomes "n" and "even" becomes "e". The baud
// command is "IC", the interface number, "S" and the rate; of the three types tried here, WXP
// alone gets " CR" after it.
TEST(InterfaceRules, SettingsTextAndBaudCommand) {
  EXPECT_EQ(SerialSettingsText("115200", "none", "8", "1"), "115200, n, 8, 1");
  EXPECT_EQ(SerialSettingsText("9600", "even", "7", "2"), "9600, e, 7, 2");
  EXPECT_EQ(SetInterfaceBaudCommand(CONTROLLER_WXP, 1, "115200"), "IC1S115200 CR");
  EXPECT_EQ(SetInterfaceBaudCommand(CONTROLLER_QTV, 2, "57600"), "IC2S57600");
  EXPECT_EQ(SetInterfaceBaudCommand(CONTROLLER_ZRB_YKD, 1, "9600"), "IC1S9600");
}

class InterfacePageTest : public SerialFixture {
 protected:
  // The members stand in for stored settings and have to be set before OnInitDialog, which fills
  // the controls from them: the 200 here is what the interval spin box shows later. The settings
  // text holds the rate alone; the parts left out come back as 8 and 1 when a test applies the
  // page.
  std::unique_ptr<CDlgInterface> makePage(int type, FakeFamily family) {
    openPort(type, family);
    auto page = std::make_unique<CDlgInterface>(thread, type);
    page->m_strPortName = ptyPath;
    page->m_strSettings = "115200";
    page->m_nInterval = 200;
    // Connected before OnInitDialog, so that an early end of the sheet would be recorded too. The
    // lambda writes to the fixture, which outlives the page because each test holds the page as a
    // local.
    QObject::connect(page.get(), &CDlgInterface::endSheet, [this](bool ok) { ended.append(ok); });
    page->OnInitDialog();
    return page;
  }
  // The information reply has been handled once a request posted after it
  // has been answered.
  bool infoShown(CDlgInterface&) {
    settledState();
    // A failure recorded inside a helper does not end the test body by itself. Returning it here
    // lets the caller's ASSERT_TRUE stop before it looks at controls that were never filled.
    return !HasFailure();
  }
  // The argument of each endSheet, in order: true for OK, false for Cancel. Empty means that the
  // sheet has not been ended.
  QList<bool> ended;
};

TEST_F(InterfacePageTest, FillsTheExtendedViewFromTheController) {
  // The device needs its values before makePage, since the page asks for them while it is being
  // set up.
  fake.withDevice([](FakeDevice& d) {
    d.interfaceSettings["IC1"] = "115200";
    d.interfaceSettings["IC2"] = "9600";
    // This one value shows in two places below: as the text of the third rate field and as index 1
    // of the checksum box.
    d.interfaceSettings["IT"] = "1";
  });
  auto page = makePage(CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
  ASSERT_TRUE(infoShown(*page));
  EXPECT_EQ(control<QLineEdit>(*page, CDlgInterface::IDC_RATE2)->text(), "9600");
  EXPECT_EQ(control<QLineEdit>(*page, CDlgInterface::IDC_RATE3)->text(), "1");
  EXPECT_EQ(control<QComboBox>(*page, CDlgInterface::IDC_CHECKSUM)->currentIndex(), 1);
  // The page is never shown in this test, so isVisible() would be false even for a control it
  // wants seen; isHidden() tells what was chosen for this box itself.
  EXPECT_FALSE(control<QComboBox>(*page, CDlgInterface::IDC_CHECKSUM)->isHidden());
  EXPECT_EQ(control<QComboBox>(*page, CDlgInterface::IDC_PORT)->currentText(), ptyPath);
  EXPECT_EQ(control<QComboBox>(*page, CDlgInterface::IDC_BAUD)->currentText(), "115200");
  EXPECT_EQ(control<QSpinBox>(*page, CDlgInterface::IDC_INTERVAL_SPIN)->value(), 200);
  EXPECT_EQ(control<QLineEdit>(*page, CDlgInterface::IDC_INTERVAL_EDIT)->text(), "200 ms");
  EXPECT_EQ(page->findChild<QLabel*>("labelInterface1")->text(), platform::LoadResString(uitext::kLabelCom1));
  EXPECT_TRUE(control<QPushButton>(*page, CDlgInterface::IDC_SET1)->isEnabled());
}

TEST_F(InterfacePageTest, WxpNamesItsInterfacesAndHidesTheChecksum) {
  fake.withDevice([](FakeDevice& d) { d.interfaceSettings["IC1"] = "115200"; });
  auto page = makePage(CONTROLLER_WXP, FakeFamily::Wxp);
  ASSERT_TRUE(infoShown(*page));
  EXPECT_EQ(page->findChild<QLabel*>("labelInterface1")->text(), "USB (VCP):");
  EXPECT_EQ(page->findChild<QLabel*>("labelInterface2")->text(), "Terminal:");
  auto* checksum = control<QComboBox>(*page, CDlgInterface::IDC_CHECKSUM);
  EXPECT_TRUE(checksum->isHidden());
  // Its label goes with it: no "Checksum:" beside an empty place.
  auto* form = qobject_cast<QFormLayout*>(checksum->parentWidget()->layout());
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->labelForField(checksum)->isHidden());
  // IC3 is refused: "N/A" and its "Set!" is disabled.
  EXPECT_EQ(control<QLineEdit>(*page, CDlgInterface::IDC_RATE3)->text(), "N/A");
  EXPECT_FALSE(control<QPushButton>(*page, CDlgInterface::IDC_SET3)->isEnabled());
}

TEST_F(InterfacePageTest, AdvancedShowsTheControllerViewUntilThePageIsShownAgain) {
  auto page = makePage(CONTROLLER_QTV, FakeFamily::Qtv);
  // isVisible() needs every parent on screen, so without this the rate field would count as
  // invisible in both views.
  page->show();
  auto* rate = control<QLineEdit>(*page, CDlgInterface::IDC_RATE1);
  EXPECT_FALSE(rate->isVisible());
  control<QPushButton>(*page, CDlgInterface::IDC_ADVANCED)->click();
  EXPECT_TRUE(page->m_bExtended);
  EXPECT_TRUE(rate->isVisible());
  // Becoming the active page again folds the extended view, whatever the button had opened before.
  page->OnSetActive();
  EXPECT_FALSE(page->m_bExtended);
  EXPECT_FALSE(rate->isVisible());
  EXPECT_EQ(settledState().m_nLinkKind, LINK_SERIAL);
}

TEST_F(InterfacePageTest, BaudChangeSetsTheIntervalRange) {
  auto page = makePage(CONTROLLER_QTV, FakeFamily::Qtv);
  auto* baud = control<QComboBox>(*page, CDlgInterface::IDC_BAUD);
  auto* spin = control<QSpinBox>(*page, CDlgInterface::IDC_INTERVAL_SPIN);
  // The value goes from 200 down to 15, although 200 would still be in range: a new rate moves the
  // interval to its minimum. The change to 9600 alone could not show this, as 200 would be raised
  // to 500 by the range anyway.
  baud->setCurrentText("460800");
  EXPECT_EQ(spin->minimum(), 15);
  EXPECT_EQ(spin->value(), 15);
  baud->setCurrentText("9600");
  EXPECT_EQ(spin->value(), 500);
  EXPECT_EQ(spin->maximum(), 1000);
  // 700 lies between 500 and 1000, so it is kept, and OnApply then carries it into m_nInterval.
  spin->setValue(700);
  EXPECT_EQ(control<QLineEdit>(*page, CDlgInterface::IDC_INTERVAL_EDIT)->text(), "700 ms");
  control<QComboBox>(*page, CDlgInterface::IDC_PARITY)->setCurrentText("even");
  page->OnApply();
  EXPECT_EQ(page->m_strSettings, "9600, e, 8, 1");
  EXPECT_EQ(page->m_nInterval, 700);
}

TEST_F(InterfacePageTest, ATypedDevicePathIsUsedAsItIs) {
  auto page = makePage(CONTROLLER_QTV, FakeFamily::Qtv);
  auto* port = control<QComboBox>(*page, CDlgInterface::IDC_PORT);
  EXPECT_TRUE(port->isEditable());
  // The system's ports are listed with their device paths.
  for (int i = 0; i < port->count(); ++i) EXPECT_TRUE(port->itemText(i).startsWith('/')) << port->itemText(i).toStdString();
  // A path that need not be in the list: it must reach m_strPortName unchanged, without being
  // matched to an entry.
  port->setEditText(QStringLiteral("/dev/serial/by-id/usb-Velnora_Stepper_0001-if00-port0"));
  page->OnApply();
  EXPECT_EQ(page->m_strPortName, "/dev/serial/by-id/usb-Velnora_Stepper_0001-if00-port0");
  port->setEditText(ptyPath);
  page->OnApply();
  EXPECT_EQ(page->m_strPortName, ptyPath);
}

TEST_F(InterfacePageTest, SetOnTheFirstInterfaceSendsTheRateAndEndsWithOk) {
  fake.withDevice([](FakeDevice& d) {
    d.interfaceSettings["IC1"] = "57600";
    d.interfaceSettings["IC2"] = "9600";
  });
  auto page = makePage(CONTROLLER_WXP, FakeFamily::Wxp);
  ASSERT_TRUE(infoShown(*page));
  // Drops the queries the page sent while filling itself, so that the list compared below holds
  // the set command alone.
  fake.clearRecords();
  control<QComboBox>(*page, CDlgInterface::IDC_NEWRATE1)->setCurrentText("115200");
  control<QPushButton>(*page, CDlgInterface::IDC_SET1)->click();
  ASSERT_TRUE(waitFor([&] { return !ended.isEmpty(); }));
  EXPECT_TRUE(ended.first());
  EXPECT_EQ(fake.commands(), QList<QByteArray>{"IC1S115200 CR"});
  EXPECT_EQ(page->m_strInterfaceNumber, "1");
  // The text started as "115200" and is now written out in full. It already holds the new rate
  // while the port is closed, so opening with it matches what the controller was told.
  EXPECT_EQ(page->m_strSettings, "115200, n, 8, 1");
  EXPECT_EQ(control<QLineEdit>(*page, CDlgInterface::IDC_RATE1)->text(), "115200");
  EXPECT_FALSE(settledState().m_bOpen);
}

// The counterpart of the first interface: the command goes out and the shown rate follows, but the
// sheet ends with false.
TEST_F(InterfacePageTest, SetOnTheSecondInterfaceEndsWithCancel) {
  fake.withDevice([](FakeDevice& d) { d.interfaceSettings["IC2"] = "9600"; });
  auto page = makePage(CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
  ASSERT_TRUE(infoShown(*page));
  fake.clearRecords();
  control<QComboBox>(*page, CDlgInterface::IDC_NEWRATE2)->setCurrentText("38400");
  control<QPushButton>(*page, CDlgInterface::IDC_SET2)->click();
  ASSERT_TRUE(waitFor([&] { return !ended.isEmpty(); }));
  EXPECT_FALSE(ended.first());
  EXPECT_EQ(fake.commands(), QList<QByteArray>{"IC2S38400"});
  EXPECT_EQ(control<QLineEdit>(*page, CDlgInterface::IDC_RATE2)->text(), "38400");
}

TEST_F(InterfacePageTest, UnansweredSetShowsTheTimeoutAndKeepsTheSheet) {
  fake.withDevice([](FakeDevice& d) { d.interfaceSettings["IC1"] = "57600"; });
  auto page = makePage(CONTROLLER_QTV, FakeFamily::Qtv);
  ASSERT_TRUE(infoShown(*page));
  // Has to exist before the click, so that the time-out message is recorded here.
  testsupport::ScriptedDialogs dialogs;
  // Set only after the page has been filled; earlier, the information request would have gone
  // unanswered as well.
  fake.setStandingFault({FakeFault::NoAnswer});
  control<QPushButton>(*page, CDlgInterface::IDC_SET1)->click();
  ASSERT_TRUE(waitFor([&] { return !dialogs.messages().isEmpty(); }));
  EXPECT_EQ(dialogs.lastMessage(), platform::LoadResString(10004));
  // Neither true nor false was sent: a failed set leaves the sheet open.
  EXPECT_TRUE(ended.isEmpty());
}

}  // namespace
}  // namespace linktest
