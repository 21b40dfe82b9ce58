// The speed sliders of the QTV operation panel and of the WXP axis panel's
// jog page, opened as the user opens them, against the fake controller with
// the real worker: however the user settles a slider, moved or not, the
// speed it shows reaches the controller once, and the next jog runs at it; a
// speed read is shown as read and goes back as read while the slider stands
// there; a speed the user sets lies within 0 to 40 kHz; a speed the
// controller refuses is taken back to the controller's own, with a word.

#include "PanelFixture.h"

#include "panels/FahrBetrieb.h"
#include "panels/WxpFahr.h"
#include "support/Wheel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

using namespace panelstest;

namespace {

enum class Panel { Operation, AxisModule };

// How the user moves the slider.
enum class Input {
  None,            // leaves it alone
  Key,             // a key, the slider focused
  HandleClick,     // a click on the handle that does not move it
  Wheel,           // notches of the wheel over it, the slider focused
  WheelUnfocused,  // notches over it while another control has the focus
  Drag,            // the handle dragged to three quarters of the groove
  GrooveClick,     // a click on the groove near its right end
};

struct InputCase {
  const char* name;
  const char* read;  // the axis's speed as the controller answers it
  Input input;
  Qt::Key key = Qt::Key_unknown;
  int notches = 0;
  // Where the slider comes to rest: a position, kMoved (somewhere else than
  // it was; the style decides how far a click on the groove goes), or
  // kStays (where it was).
  int settles = 0;
  // The input settles the slider: the speed it shows goes out (as read
  // while it stands where it was read).
  bool sends = true;
};
constexpr int kMoved = -1;
constexpr int kStays = -2;

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

// What each panel calls its slot's slider, jog button, axis and speed.
struct PanelParts {
  int slider;
  int jogPlus;
  QByteArray axis;
  QByteArray stepMove;  // the jog's step move on the wire
  int (*hertz)(int position);
};

PanelParts partsOf(Panel panel) {
  // The operation panel's slot 2 shows axis 2 from the start (slot 1 has no
  // axis number until a box is clicked); its position 0 sends 1 Hz.
  if (panel == Panel::Operation) return {1042, 1045, "2", "2+500 ", [](int p) { return p == 0 ? 1 : p * 100; }};
  return {1451, 1447, "1.1", "1.1+500", [](int p) { return p * 100; }};
}

// A move panel opened as the user opens it, with the slot's speed slider.
class SliderPanelTest : public PanelTest {
 protected:
  void open(Panel which, const QByteArray& speed) {
    parts = partsOf(which);
    if (which == Panel::Operation) {
      fake.withDevice([&](testsupport::FakeDevice& d) {
        d.axes = 2;
        d.parameters["2P3"] = "500";
        d.parameters["2P14"] = speed;
      });
      start(shell::CONTROLLER_QTV);
      pickMenu(shell::ID_OPERATION);
      ASSERT_TRUE(testsupport::waitFor([&] {
        auto* view = panel<panels::CFahrBetrieb>();
        return view && view->TimerSet(panels::ID_TIMER_OP_COUNTERS);
      }, 10s));
      page = panel<panels::CFahrBetrieb>();
    } else {
      fake.withDevice([&](testsupport::FakeDevice& d) {
        d.modules = {"VUH-2"};
        d.moduleAxes = {2};
        d.stageTypes[1] = "00IA";
        d.parameters["1.1P3"] = "500";
        d.parameters["1.1P14"] = speed;
      });
      start(shell::CONTROLLER_WXP);
      openModuleFromTree(QStringLiteral("[01] VUH-2"));
      ASSERT_TRUE(testsupport::waitFor([&] {
        auto* view = panel<panels::CWxpFahrMain>();
        return view && view->JogPage();
      }, 10s));
      page = panel<panels::CWxpFahrMain>()->JogPage();
    }
    ASSERT_TRUE(received(parts.axis + "P14R"));
    settle();
    slider = page->findChild<QSlider*>(QString::number(parts.slider));
    ASSERT_NE(slider, nullptr);
    frame->resize(1000, 750);
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    fake.clearRecords();
  }

  void focus(QWidget* widget) {
    widget->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testsupport::waitFor([&] { return widget->hasFocus(); }));
  }

  // A mouse event as the window system gives it (the button state held).
  static void mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(widget, &event);
  }

  QRect sliderPart(QStyle::SubControl part) const {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.subControls = QStyle::SC_All;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, part, slider);
  }

  void move(const InputCase& c) {
    switch (c.input) {
      case Input::None: break;
      case Input::HandleClick: {
        const QPoint at = sliderPart(QStyle::SC_SliderHandle).center();
        mouse(slider, QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(slider, QEvent::MouseButtonRelease, at, Qt::NoButton);
        break;
      }
      case Input::Key:
        focus(slider);
        QTest::keyClick(QApplication::focusWidget(), c.key);
        break;
      case Input::Wheel:
      case Input::WheelUnfocused:
        focus(c.input == Input::Wheel ? static_cast<QWidget*>(slider) : page->findChild<QLineEdit*>());
        for (int i = 0; i < c.notches; ++i) testsupport::turnWheelOver(slider);
        break;
      case Input::Drag: {
        const QRect groove = sliderPart(QStyle::SC_SliderGroove);
        const QPoint from = sliderPart(QStyle::SC_SliderHandle).center();
        const QPoint to(groove.left() + groove.width() * 3 / 4, from.y());
        mouse(slider, QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int x = from.x(); x != to.x(); x += to.x() > x ? 1 : -1) {
          mouse(slider, QEvent::MouseMove, QPoint(x, from.y()), Qt::LeftButton);
        }
        mouse(slider, QEvent::MouseMove, to, Qt::LeftButton);
        // Nothing goes out while the handle is held.
        settle();
        EXPECT_EQ(speedWrites(), QList<QByteArray>{});
        mouse(slider, QEvent::MouseButtonRelease, to, Qt::NoButton);
        break;
      }
      case Input::GrooveClick: {
        const QRect groove = sliderPart(QStyle::SC_SliderGroove);
        const QPoint at(groove.right() - 3, sliderPart(QStyle::SC_SliderHandle).center().y());
        mouse(slider, QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(slider, QEvent::MouseButtonRelease, at, Qt::NoButton);
        break;
      }
    }
  }

  // The speed writes of the slot's axis on the wire.
  QList<QByteArray> speedWrites() const {
    QList<QByteArray> writes;
    for (const QByteArray& command : fake.commands()) {
      if (command.startsWith(parts.axis + "P14S")) writes << command;
    }
    return writes;
  }

  // The user jogs the slot's axis by one step: the button held until its
  // step move is out, then released.
  void jog() {
    QWidget* plus = page->findChild<QPushButton*>(QString::number(parts.jogPlus));
    ASSERT_NE(plus, nullptr);
    ASSERT_TRUE(testsupport::waitFor([&] { return plus->isEnabled(); }, 10s));
    QTest::mousePress(plus, Qt::LeftButton);
    ASSERT_TRUE(received(parts.stepMove)) << fake.commands().join(' ').toStdString();
    QTest::mouseRelease(plus, Qt::LeftButton);
    settle();
  }

  // The speed the controller held when the jog's move started.
  QByteArray lastMoveSpeed() {
    QByteArray speed = "(no move)";
    fake.withDevice([&](testsupport::FakeDevice& d) {
      for (const auto& [axis, hertz] : d.movesStarted) {
        if (axis == parts.axis) speed = hertz;
      }
    });
    return speed;
  }

  PanelParts parts{};
  QPointer<QWidget> page;
  QPointer<QSlider> slider;
};

class SpeedSliderTest : public SliderPanelTest, public testing::WithParamInterface<std::tuple<Panel, InputCase>> {};

// The controller's speed has changed behind the panel's back (a reset, a
// direct command, a program): the panel still shows the speed it read. An
// input that settles the slider gives the controller the speed shown, moved
// or not; one that does not leaves the controller's own.
TEST_P(SpeedSliderTest, EverySettleSendsTheSpeedShownOnceAndTheNextJogRunsAtIt) {
  const auto& [which, c] = GetParam();
  open(which, c.read);
  if (HasFatalFailure()) return;
  fake.withDevice([&](testsupport::FakeDevice& d) { d.parameters[parts.axis + "P14"] = "777"; });
  const int before = slider->value();
  const QString tipBefore = slider->toolTip();
  move(c);
  if (HasFatalFailure()) return;

  if (c.settles == kStays) EXPECT_EQ(slider->value(), before);
  else if (c.settles == kMoved) EXPECT_NE(slider->value(), before);
  else EXPECT_EQ(slider->value(), c.settles);
  if (!c.sends) {
    jog();  // settles whatever is pending before its step goes out
    if (HasFatalFailure()) return;
    EXPECT_EQ(speedWrites(), QList<QByteArray>{}) << fake.commands().join(' ').toStdString();
    EXPECT_EQ(lastMoveSpeed(), QByteArray("777"));
    EXPECT_EQ(slider->toolTip(), tipBefore);
    return;
  }
  // Where it was read, the speed goes back exactly as read (one above
  // 40 kHz too: the controller holds it); a speed the user sets lies within
  // the slider's 0 to 40 kHz.
  const bool asRead = c.settles == kStays;
  if (!asRead) {
    EXPECT_GE(slider->value(), 0);
    EXPECT_LE(slider->value(), 400);
    EXPECT_EQ(slider->maximum(), 400);
  }
  const QByteArray sent = asRead ? QByteArray(c.read) : QByteArray::number(parts.hertz(slider->value()));
  ASSERT_TRUE(received(parts.axis + "P14S" + sent)) << fake.commands().join(' ').toStdString();
  jog();
  if (HasFatalFailure()) return;
  EXPECT_EQ(speedWrites(), QList<QByteArray>{parts.axis + "P14S" + sent}) << "once";
  EXPECT_EQ(lastMoveSpeed(), sent);
  EXPECT_EQ(slider->toolTip(), asRead ? tipBefore : QStringLiteral("%1 Hz").arg(slider->value() * 100));
  EXPECT_EQ(dialogs.messages().size(), 0) << dialogs.lastMessage().toStdString();
}

// 12 345 Hz stands at position 123 of the slider's 100 Hz steps.
const InputCase kInputs[] = {
    {"Right", "12345", Input::Key, Qt::Key_Right, 0, 124},
    {"Left", "12345", Input::Key, Qt::Key_Left, 0, 122},
    {"Up", "12345", Input::Key, Qt::Key_Up, 0, 124},
    {"Down", "12345", Input::Key, Qt::Key_Down, 0, 122},
    {"PageUp", "12345", Input::Key, Qt::Key_PageUp, 0, 133},
    {"PageDown", "12345", Input::Key, Qt::Key_PageDown, 0, 113},
    {"Home", "12345", Input::Key, Qt::Key_Home, 0, 0},
    {"End", "12345", Input::Key, Qt::Key_End, 0, 400},
    {"TwoWheelNotches", "12345", Input::Wheel, Qt::Key_unknown, 2, 117},
    {"WheelWithoutFocus", "12345", Input::WheelUnfocused, Qt::Key_unknown, 2, kStays, false},
    {"DragAndRelease", "12345", Input::Drag, Qt::Key_unknown, 0, kMoved},
    {"ClickOnTheGroove", "12345", Input::GrooveClick, Qt::Key_unknown, 0, kMoved},
    {"ClickOnTheHandle", "12345", Input::HandleClick, Qt::Key_unknown, 0, kStays},
    {"LeftAlone", "12345", Input::None, Qt::Key_unknown, 0, kStays, false},
    {"ALetterMovesNothing", "12345", Input::Key, Qt::Key_A, 0, kStays, false},
    {"LeftAtTheBottom", "50", Input::Key, Qt::Key_Left, 0, kStays},
    {"HomeAtTheBottom", "50", Input::Key, Qt::Key_Home, 0, kStays},
    {"WheelAtTheBottom", "50", Input::Wheel, Qt::Key_unknown, 1, kStays},
    {"EndAtTheTop", "40000", Input::Key, Qt::Key_End, 0, kStays},
    // Read above 40 kHz: shown as read, the range widened to 499; the
    // user's change lands within 0 to 400.
    {"AboveLeftAlone", "49900", Input::None, Qt::Key_unknown, 0, kStays, false},
    {"AboveLeft", "49900", Input::Key, Qt::Key_Left, 0, 400},
    {"AbovePageDown", "49900", Input::Key, Qt::Key_PageDown, 0, 400},
    {"AboveWheelNotch", "49900", Input::Wheel, Qt::Key_unknown, 1, 400},
    {"AboveHome", "49900", Input::Key, Qt::Key_Home, 0, 0},
    {"AboveEndChangesNothing", "49900", Input::Key, Qt::Key_End, 0, kStays},
    {"AboveRightChangesNothing", "49900", Input::Key, Qt::Key_Right, 0, kStays},
};

INSTANTIATE_TEST_SUITE_P(Inputs, SpeedSliderTest,
                         testing::Combine(testing::Values(Panel::Operation, Panel::AxisModule),
                                          testing::ValuesIn(kInputs)),
                         [](const testing::TestParamInfo<std::tuple<Panel, InputCase>>& info) {
                           return std::string(std::get<0>(info.param) == Panel::Operation ? "Operation"
                                                                                           : "AxisModule") +
                                  std::get<1>(info.param).name;
                         });

// The user turns the wheel and jogs at once, on a controller that answers
// slowly while the panel polls: the speed goes out before the jog's step,
// once, and the step runs at it.
class SpeedBeforeJogTest : public SpeedSliderTest {};

TEST_P(SpeedBeforeJogTest, AJogRightAfterTheWheelRunsAtTheNewSpeed) {
  open(std::get<0>(GetParam()), "12345");
  if (HasFatalFailure()) return;
  fake.setStandingFault({testsupport::FakeFault::Late, 150, {}});
  focus(slider);
  testsupport::turnWheelOver(slider);
  testsupport::turnWheelOver(slider);
  EXPECT_EQ(slider->value(), 117);
  jog();  // before the wheel's pause has passed
  fake.setStandingFault({});
  if (HasFatalFailure()) return;
  const QList<QByteArray> commands = fake.commands();
  const QByteArray write = parts.axis + "P14S11700";
  EXPECT_EQ(speedWrites(), QList<QByteArray>{write});
  EXPECT_LT(commands.indexOf(write), commands.indexOf(parts.stepMove)) << commands.join(' ').toStdString();
  EXPECT_EQ(lastMoveSpeed(), "11700");
}

INSTANTIATE_TEST_SUITE_P(Panels, SpeedBeforeJogTest,
                         testing::Combine(testing::Values(Panel::Operation, Panel::AxisModule),
                                          testing::Values(kInputs[0])),
                         [](const testing::TestParamInfo<std::tuple<Panel, InputCase>>& info) {
                           return std::string(std::get<0>(info.param) == Panel::Operation ? "Operation"
                                                                                           : "AxisModule");
                         });

// The controller refuses the speed the user sets (NAK): it keeps its own,
// which has changed behind the panel's back. The slider goes back to the
// controller's speed, read again, and the user is told which speed was
// refused, in the interface's language; the next jog runs at the
// controller's speed.
struct RefusalCase {
  const char* name;
  int language;
  const char* words;  // in the message
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class SpeedRefusedTest : public SliderPanelTest, public testing::WithParamInterface<std::tuple<Panel, RefusalCase>> {};

TEST_P(SpeedRefusedTest, TheSliderGoesBackToTheControllersSpeedWithAWord) {
  const auto& [which, c] = GetParam();
  open(which, "12345");
  if (HasFatalFailure()) return;
  platform::StringTable::instance().setLanguage(c.language);
  fake.withDevice([&](testsupport::FakeDevice& d) {
    d.refusedWrites << parts.axis + "P14";
    d.parameters[parts.axis + "P14"] = "20000";
  });
  focus(slider);
  QTest::keyClick(slider, Qt::Key_Right);
  EXPECT_EQ(slider->value(), 124);
  ASSERT_TRUE(received(parts.axis + "P14S12400")) << fake.commands().join(' ').toStdString();
  // The controller's own speed is read after the refusal and shown.
  ASSERT_TRUE(testsupport::waitFor([&] { return slider->value() == 200; }, 10s))
      << slider->value() << ' ' << fake.commands().join(' ').toStdString();
  const QList<QByteArray> commands = fake.commands();
  EXPECT_GT(commands.lastIndexOf(parts.axis + "P14R"), commands.indexOf(parts.axis + "P14S12400"));
  EXPECT_EQ(slider->toolTip(), QStringLiteral("20000 Hz"));
  ASSERT_TRUE(testsupport::waitFor([&] { return dialogs.messages().size() == 1; }, 5s));
  EXPECT_TRUE(dialogs.lastMessage().contains(QLatin1String("12400"))) << dialogs.lastMessage().toStdString();
  EXPECT_TRUE(dialogs.lastMessage().contains(QString::fromUtf8(c.words))) << dialogs.lastMessage().toStdString();
  jog();
  if (HasFatalFailure()) return;
  EXPECT_EQ(speedWrites(), QList<QByteArray>{parts.axis + "P14S12400"}) << "refused once, not sent again";
  EXPECT_EQ(lastMoveSpeed(), "20000");
  // Settling the slider where it now stands gives the controller that
  // speed, as read.
  fake.withDevice([&](testsupport::FakeDevice& d) { d.refusedWrites.clear(); });
  ASSERT_TRUE(testsupport::waitFor([&] { return slider->isEnabled(); }, 10s)) << "the jog's run check is over";
  fake.clearRecords();
  focus(slider);
  QTest::keyClick(slider, Qt::Key_A);  // moves nothing, settles nothing
  QTest::keyClick(slider, Qt::Key_End);
  QTest::keyClick(slider, Qt::Key_Home);
  QTest::keyClick(slider, Qt::Key_PageUp);
  ASSERT_TRUE(received(parts.axis + "P14S1000")) << fake.commands().join(' ').toStdString();
  settle();
  const QByteArray homeSpeed = which == Panel::Operation ? "1" : "0";
  EXPECT_EQ(speedWrites(), (QList<QByteArray>{parts.axis + "P14S40000", parts.axis + "P14S" + homeSpeed,
                                              parts.axis + "P14S1000"}));
  EXPECT_EQ(dialogs.messages().size(), 1);
}

const RefusalCase kRefusals[] = {
    {"English", platform::LANG_ENGLISH, "The controller refused the frequency 12400 Hz"},
    {"German", platform::LANG_GERMAN, "Die Steuerung hat die Frequenz 12400 Hz abgelehnt"},
};

INSTANTIATE_TEST_SUITE_P(Panels, SpeedRefusedTest,
                         testing::Combine(testing::Values(Panel::Operation, Panel::AxisModule),
                                          testing::ValuesIn(kRefusals)),
                         [](const testing::TestParamInfo<std::tuple<Panel, RefusalCase>>& info) {
                           return std::string(std::get<0>(info.param) == Panel::Operation ? "Operation"
                                                                                           : "AxisModule") +
                                  std::get<1>(info.param).name;
                         });

// A speed read above 40 kHz widens the groove to show it; the scale under
// the slider stays under its values, and when the user's change narrows the
// groove again, the scale is drawn anew under it.
class SpeedScaleTest : public SpeedSliderTest {};

TEST_P(SpeedScaleTest, TheScaleFollowsTheGroove) {
  open(std::get<0>(GetParam()), "49900");
  if (HasFatalFailure()) return;
  QWidget* box = slider->parentWidget();
  auto labelAt = [&](const QString& text) {
    for (const panels::ScaleLabel& label : panels::FrequencyScaleLabels(*slider, box->fontMetrics())) {
      if (label.text == text) return label.box;
    }
    return QRect();
  };
  const QRect groove = sliderPart(QStyle::SC_SliderGroove);
  const int grooveEnd = slider->mapToParent(QPoint(groove.right(), 0)).x();
  EXPECT_EQ(slider->maximum(), 499);
  EXPECT_LT(labelAt(QStringLiteral("40k")).center().x(), grooveEnd - 10) << "40k under position 400, not the end";

  // Record what the box repaints from now on.
  struct Painted : QObject {
    QRegion region;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
      return false;
    }
  } painted;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box->window()));
  QCoreApplication::processEvents();
  box->installEventFilter(&painted);
  focus(slider);
  QTest::keyClick(slider, Qt::Key_Left);
  EXPECT_EQ(slider->maximum(), 400);
  const QRect label40k = labelAt(QStringLiteral("40k"));
  EXPECT_GE(label40k.center().x(), grooveEnd - label40k.width());
  ASSERT_TRUE(testsupport::waitFor([&] { return painted.region.contains(label40k); }, 5s))
      << "the scale is repainted under the narrowed groove";
  box->removeEventFilter(&painted);
}

INSTANTIATE_TEST_SUITE_P(Panels, SpeedScaleTest,
                         testing::Combine(testing::Values(Panel::Operation, Panel::AxisModule),
                                          testing::Values(kInputs[0])),
                         [](const testing::TestParamInfo<std::tuple<Panel, InputCase>>& info) {
                           return std::string(std::get<0>(info.param) == Panel::Operation ? "Operation"
                                                                                           : "AxisModule");
                         });

}  // namespace
