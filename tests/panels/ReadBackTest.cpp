// The power-stage sheet, opened with Controller > Current Settings in the
// main frame and confirmed with its OK button, against the fake controller
// with the real worker: each value goes back exactly as read or as the user
// set it; one outside a slider's range is shown as read and never clamped;
// one whose read failed is not written.

#include "PanelFixture.h"

#include "panels/EndstufenSettings.h"
#include "platform/docview/Menus.h"
#include "shell/ShellIds.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace panelstest;

namespace {

template <class Widget>
Widget* control(QWidget* panel, int id) {
  return panel->findChild<Widget*>(QString::number(id));
}

// A key the user presses on a control of the page.
struct Press {
  int control;
  Qt::Key key;
  int times;
};

struct SheetCase {
  const char* name;
  int controllerType;
  int language;  // platform::LANG_GERMAN or LANG_ENGLISH
  QMap<QByteArray, QByteArray> answers;  // parameter of axis 1 -> the controller's answer
  QList<QByteArray> refused;             // parameters whose read is refused
  QList<Press> presses;
  QMap<int, int> shown;                  // control -> the value it shows once read
  QList<QByteArray> written;             // the wire after the last read
};
void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.name; }

class StageSheetReadBackTest : public PanelTest, public testing::WithParamInterface<SheetCase> {
 protected:
  // The user picks the menu item; once the first page shows its values the
  // keys of the case are pressed on their controls, then OK is clicked.
  void runSheet() {
    const SheetCase& c = GetParam();
    QAction* action = platform::findCommandAction(frame->menuBar(), shell::ID_CURRENT_SETTINGS);
    ASSERT_NE(action, nullptr);
    frame->UpdateMenuStates();
    ASSERT_TRUE(action->isEnabled());
    bool clicked = false;
    auto* driver = new QTimer;
    QObject::connect(driver, &QTimer::timeout, driver, [&] {
      auto* sheet = qobject_cast<panels::CEndstufenSheet*>(QApplication::activeModalWidget());
      if (!sheet || clicked || sheet->Flow().State(0) != panels::StageSheetFlow::Page::Applied) return;
      clicked = true;
      title = sheet->windowTitle();
      QWidget* page = sheet->Page(0);
      for (auto it = c.shown.begin(); it != c.shown.end(); ++it) {
        QWidget* widget = control<QWidget>(page, it.key());
        if (auto* slider = qobject_cast<QSlider*>(widget)) shown[it.key()] = slider->value();
        if (auto* spin = qobject_cast<QSpinBox*>(widget)) shown[it.key()] = spin->value();
      }
      for (const Press& press : c.presses) {
        QWidget* widget = control<QWidget>(page, press.control);
        widget->setFocus();
        for (int i = 0; i < press.times; ++i) QTest::keyClick(widget, press.key);
      }
      QPushButton* ok = sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
      QTest::mouseClick(ok, Qt::LeftButton);
    });
    driver->start(10);
    action->trigger();
    const bool closed = testsupport::waitFor([&] { return clicked && !QApplication::activeModalWidget(); }, 30s);
    delete driver;
    ASSERT_TRUE(closed);
    settle();
  }

  QString title;
  QMap<int, int> shown;
};

TEST_P(StageSheetReadBackTest, OkWritesEachValueAsReadOrAsSet) {
  const SheetCase& c = GetParam();
  fake.withDevice([&c](testsupport::FakeDevice& d) {
    d.axes = 1;
    for (const char* p : {"P40", "P41", "P42", "P45", "P43"}) d.parameters[QByteArray("1") + p] = "0";
    for (auto it = c.answers.begin(); it != c.answers.end(); ++it) d.parameters["1" + it.key()] = it.value();
    for (const QByteArray& p : c.refused) d.refusedReads << "1" + p;
  });
  start(c.controllerType);
  platform::StringTable::instance().setLanguage(c.language);
  runSheet();
  if (HasFatalFailure()) return;
  EXPECT_EQ(title, platform::LoadResString(10437));
  EXPECT_EQ(shown, c.shown);
  const QList<QByteArray> commands = fake.commands();
  const qsizetype lastRead = commands.lastIndexOf("1P43R");
  ASSERT_GE(lastRead, 0);
  EXPECT_EQ(commands.mid(lastRead + 1), c.written) << commands.join(' ').toStdString();
}

const QMap<QByteArray, QByteArray> kInRange = {{"P40", "5"}, {"P41", "10"}, {"P42", "20"}, {"P45", "4"}, {"P43", "100"}};
// ZRB/YKD: sliders 0 to 63, step resolution 0 to 6, delay 0 to 2000.
const QMap<QByteArray, QByteArray> kOutOfRange = {
    {"P40", "401"}, {"P41", "-3"}, {"P42", "63"}, {"P45", "9"}, {"P43", "2500"}};

INSTANTIATE_TEST_SUITE_P(
    Sheets, StageSheetReadBackTest,
    testing::Values(
        SheetCase{"QtvUnchangedWritesWhatWasRead", shell::CONTROLLER_QTV, platform::LANG_ENGLISH, kInRange, {}, {},
                  {{1138, 5}, {1145, 4}},
                  {"1P40S5", "1P41S10", "1P42S20", "1P45S4", "1P43S100", "SA"}},
        SheetCase{"ZrbOutOfRangeShownAndWrittenAsRead", shell::CONTROLLER_ZRB_YKD, platform::LANG_GERMAN,
                  kOutOfRange, {}, {},
                  {{1138, 401}, {1139, -3}, {1140, 63}, {1145, 9}, {1148, 2500}},
                  {"1P40S401", "1P41S-3", "1P42S63", "1P45S9", "1P43S2500", "SA"}},
        // A step from outside the range lands within it (-3 + 1 gives 0,
        // 401 - 1 gives 63, 9 - 1 gives 6), further steps go on from there.
        SheetCase{"ZrbMovedValuesWrittenAsSetWithinTheRange", shell::CONTROLLER_ZRB_YKD, platform::LANG_ENGLISH,
                  kOutOfRange, {},
                  {{1139, Qt::Key_Right, 5}, {1138, Qt::Key_Left, 1}, {1145, Qt::Key_Down, 4}, {1148, Qt::Key_Up, 1}},
                  {{1138, 401}},
                  {"1P40S63", "1P41S4", "1P42S63", "1P45S3", "1P43S2500", "SA"}},
        SheetCase{"QtvRefusedOrGarbledReadsNotWritten", shell::CONTROLLER_QTV, platform::LANG_GERMAN,
                  {{"P40", "5"}, {"P41", "10"}, {"P42", "2x"}, {"P45", "4"}, {"P43", "100"}}, {"P41"}, {},
                  {{1139, 0}, {1140, 0}},
                  {"1P40S5", "1P45S4", "1P43S100", "SA"}},
        SheetCase{"QtvFailedReadThenSetByTheUser", shell::CONTROLLER_QTV, platform::LANG_ENGLISH, kInRange, {"P41"},
                  {{1139, Qt::Key_Right, 3}}, {},
                  {"1P40S5", "1P41S3", "1P42S20", "1P45S4", "1P43S100", "SA"}}),
    [](const testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.name); });

// Every value read failed and the user set nothing: nothing is written and
// nothing stored.
class StageSheetNothingReadTest : public PanelTest {};

TEST_F(StageSheetNothingReadTest, OkWritesNothingAndStoresNothing) {
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.axes = 1;
    d.refusedReads = {"1P40", "1P41", "1P42", "1P45", "1P43"};
  });
  start(shell::CONTROLLER_QTV);
  platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
  QAction* action = platform::findCommandAction(frame->menuBar(), shell::ID_CURRENT_SETTINGS);
  ASSERT_NE(action, nullptr);
  bool clicked = false;
  auto* driver = new QTimer;
  QObject::connect(driver, &QTimer::timeout, driver, [&] {
    auto* sheet = qobject_cast<panels::CEndstufenSheet*>(QApplication::activeModalWidget());
    if (!sheet || clicked || sheet->Flow().State(0) != panels::StageSheetFlow::Page::Applied) return;
    clicked = true;
    QTest::mouseClick(sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
  driver->start(10);
  action->trigger();
  const bool closed = testsupport::waitFor([&] { return clicked && !QApplication::activeModalWidget(); }, 30s);
  delete driver;
  ASSERT_TRUE(closed);
  settle();
  const QList<QByteArray> commands = fake.commands();
  EXPECT_EQ(commands.mid(commands.lastIndexOf("1P43R") + 1), QList<QByteArray>{}) << commands.join(' ').toStdString();
}

}  // namespace
