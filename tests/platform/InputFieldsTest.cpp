// Text fields hand on what the user typed: an editable combo box neither
// completes nor swaps the typed text for a list entry, and a field the program
// focuses has its text selected, so typing replaces it. The wheel turns only
// the control that has the focus.

#include "platform/InputFields.h"

#include "support/WaitFor.h"
#include "support/Wheel.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A shown, active window with a combo box from the helper, a line edit and a
// spin box; keys go to whatever has the focus.
class InputFieldsTest : public testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    combo = new QComboBox(&window);
    platform::MakeEditableCombo(combo);
    combo->addItems({"1A1000", "SIV0IM1 IM9", "P20R", "ABC"});
    combo->setCurrentIndex(-1);
    edit = new QLineEdit(&window);
    spin = new QSpinBox(&window);
    spin->setRange(0, 9999);
    for (QWidget* w : {static_cast<QWidget*>(combo), static_cast<QWidget*>(edit), static_cast<QWidget*>(spin)})
      layout->addWidget(w);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  void type(const QString& keys) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClicks(focused, keys);
  }
  void enter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }

  QWidget window;
  QComboBox* combo = nullptr;
  QLineEdit* edit = nullptr;
  QSpinBox* spin = nullptr;
};

TEST_F(InputFieldsTest, TheEditableComboHasNoCompleterAndInsertsNothing) {
  EXPECT_TRUE(combo->isEditable());
  EXPECT_EQ(combo->completer(), nullptr);
  EXPECT_EQ(combo->lineEdit()->completer(), nullptr);
  EXPECT_EQ(combo->insertPolicy(), QComboBox::NoInsert);
}

// Each typed text is the start of, or equal but for case to, an entry of the
// list; Enter leaves it as typed and the list as it was.
TEST_F(InputFieldsTest, TheComboKeepsExactlyTheTypedText) {
  for (const QString typed : {"1A100", "1A1", "S", "P", "abc", "1a1000"}) {
    platform::FocusWithTextSelected(combo);
    type(typed);
    EXPECT_EQ(combo->currentText(), typed);
    enter();
    EXPECT_EQ(combo->currentText(), typed);
    EXPECT_EQ(combo->lineEdit()->text(), typed);
    EXPECT_EQ(combo->count(), 4) << typed.toStdString();
    // Leaving the field does not match the list either.
    edit->setFocus();
    EXPECT_EQ(combo->currentText(), typed);
  }
}

TEST_F(InputFieldsTest, TheFocusedFieldHasItsTextSelectedSoTypingReplacesIt) {
  combo->setEditText("1A1000");
  edit->setText("old name");
  spin->setValue(1234);
  struct Case {
    QWidget* field;
    QString typed;
    std::function<QString()> text;
  };
  const Case cases[] = {
      {combo, "S", [&] { return combo->currentText(); }},
      {edit, "NEW", [&] { return edit->text(); }},
      {spin, "56", [&] { return spin->text(); }},
  };
  for (const Case& c : cases) {
    // The focus elsewhere first, then given back by the program.
    window.setFocus();
    platform::FocusWithTextSelected(c.field);
    ASSERT_TRUE(testsupport::waitFor([&] { return c.field->hasFocus(); }));
    type(c.typed);
    EXPECT_EQ(c.text(), c.typed);
  }
}

TEST_F(InputFieldsTest, AFieldOfAWindowNotYetShownOpensWithItsTextSelected) {
  QWidget dialog;
  auto* name = new QLineEdit(QStringLiteral("MAIN"), &dialog);
  platform::FocusWithTextSelected(name);
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  ASSERT_TRUE(testsupport::waitFor([&] { return name->hasFocus(); }));
  EXPECT_EQ(name->selectedText(), "MAIN");
  QTest::keyClicks(QApplication::focusWidget(), "OTHER");
  EXPECT_EQ(name->text(), "OTHER");
}

// A window opening puts its first focus on its first field with the text
// selected, also when nobody named that field before; coming back to the
// window later, or restoring it after minimising it, leaves the field as the
// user left it; opening it again selects again.
TEST(FirstFocusSelection, AWindowOpensWithItsFirstFieldSelected) {
  QObject owner;
  platform::SelectTextOfFirstFocus(&owner);
  struct Case {
    const char* name;
    std::function<QWidget*(QWidget*)> make;  // the first field, preset with "MAIN"
    std::function<QString(QWidget*)> selected;
  };
  const Case cases[] = {
      {"line edit", [](QWidget* w) -> QWidget* { return new QLineEdit(QStringLiteral("MAIN"), w); },
       [](QWidget* f) { return static_cast<QLineEdit*>(f)->selectedText(); }},
      {"editable combo box",
       [](QWidget* w) -> QWidget* {
         auto* combo = new QComboBox(w);
         platform::MakeEditableCombo(combo);
         combo->setEditText(QStringLiteral("MAIN"));
         return combo;
       },
       [](QWidget* f) { return static_cast<QComboBox*>(f)->lineEdit()->selectedText(); }},
  };
  for (const Case& c : cases) {
    QWidget dialog;
    auto* layout = new QVBoxLayout(&dialog);
    QWidget* field = c.make(&dialog);
    layout->addWidget(field);
    auto* other = new QLineEdit(QStringLiteral("second"), &dialog);
    layout->addWidget(other);
    auto open = [&] {
      dialog.show();
      dialog.activateWindow();
      return QTest::qWaitForWindowActive(&dialog) &&
             testsupport::waitFor([&] { return QApplication::focusWidget() == field; });
    };
    ASSERT_TRUE(open()) << c.name;
    EXPECT_EQ(c.selected(field), "MAIN") << c.name;
    QTest::keyClicks(QApplication::focusWidget(), "OTHER");
    EXPECT_EQ(c.selected(field), "") << c.name;

    // Away and back: the caret stays where the user left it.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(c.selected(field), "") << c.name;

    // Minimised, the user elsewhere, restored: as the user left it too.
    dialog.showMinimized();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    dialog.showNormal();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_TRUE(testsupport::waitFor([&] { return QApplication::focusWidget() == field; })) << c.name;
    EXPECT_EQ(c.selected(field), "") << c.name;

    // Opened again (from another window): selected again.
    dialog.hide();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    ASSERT_TRUE(open()) << c.name;
    EXPECT_EQ(c.selected(field), "OTHER") << c.name;
  }
}

TEST_F(InputFieldsTest, AWidgetWithoutTextJustGetsTheFocus) {
  platform::FocusWithTextSelected(nullptr);
  platform::FocusWithTextSelected(&window);
  EXPECT_TRUE(testsupport::waitFor([&] { return window.hasFocus() || QApplication::focusWidget() == &window; }));
}

class WheelTest : public testing::Test {
 protected:
  void SetUp() override { platform::WheelOnlyToFocusedControls(&owner); }
  void showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  QObject owner;
};

// Each control of a window, with and without the focus, turned by the mouse
// and by an event the program sends: it changes only with the focus, and the
// wheel never gives it the focus. A scroll bar keeps the wheel either way.
TEST_F(WheelTest, TheWheelTurnsOnlyTheFocusedControl) {
  struct Case {
    const char* name;
    std::function<QWidget*(QWidget*)> make;
    std::function<int(QWidget*)> value;
    bool turnsUnfocused;
  };
  const auto comboBox = [](bool editable) {
    return [editable](QWidget* parent) -> QWidget* {
      auto* combo = new QComboBox(parent);
      if (editable) platform::MakeEditableCombo(combo);
      combo->addItems({"0", "1", "2", "3"});
      combo->setCurrentIndex(1);
      return combo;
    };
  };
  const auto comboIndex = [](QWidget* w) { return static_cast<QComboBox*>(w)->currentIndex(); };
  const auto sliderValue = [](QWidget* w) { return static_cast<QAbstractSlider*>(w)->value(); };
  const auto slider = [](QAbstractSlider* s) -> QWidget* {
    s->setRange(0, 100);
    s->setValue(50);
    return s;
  };
  const Case cases[] = {
      {"combo box", comboBox(false), comboIndex, false},
      {"editable combo box", comboBox(true), comboIndex, false},
      {"spin box",
       [](QWidget* parent) -> QWidget* {
         auto* spin = new QSpinBox(parent);
         spin->setRange(0, 100);
         spin->setValue(50);
         return spin;
       },
       [](QWidget* w) { return static_cast<QSpinBox*>(w)->value(); }, false},
      {"slider", [&](QWidget* parent) { return slider(new QSlider(Qt::Horizontal, parent)); }, sliderValue, false},
      {"scroll bar", [&](QWidget* parent) { return slider(new QScrollBar(Qt::Vertical, parent)); }, sliderValue, true},
  };
  for (const Case& c : cases) {
    for (const bool focused : {false, true}) {
      for (const bool fromTheMouse : {false, true}) {
        const std::string what = std::string(c.name) + (focused ? ", focused" : ", not focused") +
                                 (fromTheMouse ? ", mouse" : ", sent");
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* other = new QLineEdit(&window);
        layout->addWidget(other);
        QWidget* control = c.make(&window);
        layout->addWidget(control);
        showActive(window);
        QWidget* focus = focused ? control : other;
        focus->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(testsupport::waitFor([&] { return focus->hasFocus(); })) << what;
        const int before = c.value(control);
        testsupport::turnWheelOver(control, fromTheMouse);
        EXPECT_EQ(c.value(control) != before, focused || c.turnsUnfocused) << what;
        EXPECT_EQ(control->hasFocus(), focused) << what;
      }
    }
  }
}

// The wheel over a control without the focus goes on to what holds it: the
// scroll area around it scrolls. With the focus, the control takes the wheel
// and the area stays.
TEST_F(WheelTest, TheWheelOverAnUnfocusedControlScrollsTheAreaAroundIt) {
  QScrollArea area;
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* combo = new QComboBox(page);
  combo->addItems({"0", "1", "2", "3"});
  auto* spin = new QSpinBox(page);
  spin->setValue(50);
  auto* edit = new QLineEdit(page);
  layout->addWidget(edit);
  layout->addWidget(combo);
  layout->addWidget(spin);
  layout->addSpacing(2000);
  area.setWidget(page);
  area.resize(300, 200);
  showActive(area);
  QScrollBar* bar = area.verticalScrollBar();
  for (QWidget* control : {static_cast<QWidget*>(combo), static_cast<QWidget*>(spin)}) {
    edit->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testsupport::waitFor([&] { return edit->hasFocus(); }));
    bar->setValue(0);
    EXPECT_TRUE(testsupport::turnWheelOver(control, true));
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(spin->value(), 50);
    EXPECT_FALSE(control->hasFocus());
  }
  bar->setValue(0);
  combo->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(testsupport::waitFor([&] { return combo->hasFocus(); }));
  testsupport::turnWheelOver(combo, true);
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_EQ(bar->value(), 0);
}

}  // namespace
