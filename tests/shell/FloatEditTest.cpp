/*
 * Checks number entry at three levels. First comes the rule for which texts may stand in the
 * field, then the functions that apply one keystroke or paste to a text with its selection, and
 * last the CFloatEdit widget driven by key events, the clipboard and direct calls. The same rule
 * holds throughout: input goes in whole or leaves text, caret and selection as they were.
 */
#include "shell/FloatEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

using shell::FloatEditState;
using shell::FloatEditVerdict;

TEST(FloatEditTextTest, AcceptsSignedDecimalNumbersAndTheirBeginnings) {
  // A number is typed one character at a time, so beginnings such as "-" and "-." must pass, as
  // must the empty field.
  for (const char* text : {"", "-", ".", "-.", "12.", "12.5", "-0.25", ".5", "0007"}) {
    EXPECT_TRUE(shell::IsFloatEditText(QString::fromLatin1(text))) << text;
  }
  // Exponents, a plus sign, blanks and commas are refused, as are a second point and a minus
  // anywhere but in front.
  for (const char* text : {"+1", "1e5", "1.2.3", "--1", " 1", "1 ", "1,5", "1-", "-1-", ".."}) {
    EXPECT_FALSE(shell::IsFloatEditText(QString::fromLatin1(text))) << text;
  }
  // Only ASCII digits: other scripts' digits are not numbers to a controller.
  EXPECT_FALSE(shell::IsFloatEditText(QStringLiteral("\u0663")));
}

namespace {

// One input applied to one state. For a rejected or dropped input, after repeats before, including
// the positions.
struct InputCase {
  const char* name;
  FloatEditState before;
  const char* input;
  bool typed;  // a keystroke, else a paste
  // In the table a typed comma is Dropped, while a pasted text containing one is Rejected.
  FloatEditVerdict verdict;
  FloatEditState after;
};

// Equal positions mean a caret without a selection. start may be greater than end, for a selection
// made backwards.
FloatEditState State(const char* text, int start, int end) {
  return {QString::fromLatin1(text), start, end};
}

}  // namespace

// The input replaces the selection first and the resulting text is judged, so a point may replace
// the old point. Pasting "-5" over positions 0 to 2 of "12.5" gives "-5" + ".5" = "-5.5" with the
// caret at 2. The backward selection 3 to 1 in "123" covers "23", so typing 9 gives "19". A paste
// of "1a" is not cut down to "1".
TEST(FloatEditInputTest, AcceptsOrRejectsEveryInputAsAWhole) {
  constexpr auto kAccepted = FloatEditVerdict::Accepted;
  constexpr auto kRejected = FloatEditVerdict::Rejected;
  constexpr auto kDropped = FloatEditVerdict::Dropped;
  const InputCase cases[] = {
      {"digit after point", State("12.", 3, 3), "5", true, kAccepted, State("12.5", 4, 4)},
      {"second point", State("12.5", 4, 4), ".", true, kRejected, State("12.5", 4, 4)},
      {"point before the point", State("12.5", 1, 1), ".", true, kRejected, State("12.5", 1, 1)},
      {"comma", State("12", 2, 2), ",", true, kDropped, State("12", 2, 2)},
      {"minus in the middle", State("12", 1, 1), "-", true, kRejected, State("12", 1, 1)},
      {"minus at the end", State("12", 2, 2), "-", true, kRejected, State("12", 2, 2)},
      {"minus at the start", State("12", 0, 0), "-", true, kAccepted, State("-12", 1, 1)},
      {"second minus", State("-12", 0, 0), "-", true, kRejected, State("-12", 0, 0)},
      {"letter", State("3", 1, 1), "e", true, kRejected, State("3", 1, 1)},
      {"plus", State("", 0, 0), "+", true, kRejected, State("", 0, 0)},
      {"blank", State("1", 1, 1), " ", true, kRejected, State("1", 1, 1)},
      {"point replaces selection", State("12.5", 2, 4), ".", true, kAccepted, State("12.", 3, 3)},
      {"backward selection", State("123", 3, 1), "9", true, kAccepted, State("19", 2, 2)},
      {"digit replaces minus", State("-5", 0, 1), "4", true, kAccepted, State("45", 1, 1)},
      {"paste number", State("", 0, 0), "3.25", false, kAccepted, State("3.25", 4, 4)},
      {"paste over selection", State("12.5", 0, 2), "-5", false, kAccepted, State("-5.5", 2, 2)},
      {"paste with letter", State("7", 1, 1), "1a", false, kRejected, State("7", 1, 1)},
      {"paste minus inside", State("12", 2, 2), "-5", false, kRejected, State("12", 2, 2)},
      {"paste comma", State("", 0, 0), "1,5", false, kRejected, State("", 0, 0)},
      {"paste second point", State("1.5", 3, 3), ".2", false, kRejected, State("1.5", 3, 3)},
  };
  for (const InputCase& c : cases) {
    const QString input = QString::fromLatin1(c.input);
    // A keystroke is a single character, so a typed case needs an input that is not empty.
    const shell::FloatEditResult result = c.typed ? shell::FloatEditTyped(c.before, input.front())
                                                  : shell::FloatEditPasted(c.before, input);
    EXPECT_EQ(result.verdict, c.verdict) << c.name;
    // Compares the positions along with the text, so a caret that jumps after a refusal is
    // noticed.
    EXPECT_EQ(result.state, c.after) << c.name << ": " << result.state.text.toStdString();
  }
}

// The widget, typed into as a user would.
class FloatEditWidgetTest : public testing::Test {
 protected:
  // Sends one key event per character, so each is judged against the text built so far.
  void type(const char* keys) { QTest::keyClicks(&edit, QString::fromLatin1(keys)); }
  void pasteKey(const char* clip) {
    QApplication::clipboard()->setText(QString::fromLatin1(clip));
    // Goes through the key handling, unlike a direct call of paste().
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  }

  CFloatEdit edit;
};

TEST_F(FloatEditWidgetTest, TypingBuildsANumberAndASecondPointIsUndone) {
  type("12.5");
  EXPECT_EQ(edit.text(), QStringLiteral("12.5"));
  type(".");
  EXPECT_EQ(edit.text(), QStringLiteral("12.5"));
  // The caret stays behind the last digit, at 4, as if the key had not been pressed.
  EXPECT_EQ(edit.cursorPosition(), 4);
}

TEST_F(FloatEditWidgetTest, CommaDoesNothing) {
  type("1,5");
  // The comma is swallowed but the 5 after it still goes in.
  EXPECT_EQ(edit.text(), QStringLiteral("15"));
}

TEST_F(FloatEditWidgetTest, MinusInTheMiddleIsUndoneWithTheCaretWhereItWas) {
  type("12");
  QTest::keyClick(&edit, Qt::Key_Left);
  type("-");
  EXPECT_EQ(edit.text(), QStringLiteral("12"));
  // Setting the text back in a QLineEdit moves the caret to the end, which would give 2 here.
  EXPECT_EQ(edit.cursorPosition(), 1);
  QTest::keyClick(&edit, Qt::Key_Home);
  type("-");
  EXPECT_EQ(edit.text(), QStringLiteral("-12"));
}

TEST_F(FloatEditWidgetTest, RejectedPasteKeepsTheTypedText) {
  type("7");
  // The 1 alone would fit, but the x makes the whole paste fail.
  pasteKey("x1");
  EXPECT_EQ(edit.text(), QStringLiteral("7"));
  EXPECT_EQ(edit.cursorPosition(), 1);
  pasteKey(".25");
  EXPECT_EQ(edit.text(), QStringLiteral("7.25"));
}

TEST_F(FloatEditWidgetTest, TypingAndPastingReplaceTheSelection) {
  type("12.5");
  // Selects "12", so the 9 joins the remaining ".5".
  edit.setSelection(0, 2);
  type("9");
  EXPECT_EQ(edit.text(), QStringLiteral("9.5"));
  QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
  // With everything selected, the old point does not count against the new one.
  pasteKey("-0.125");
  EXPECT_EQ(edit.text(), QStringLiteral("-0.125"));
}

TEST_F(FloatEditWidgetTest, RejectedInputKeepsTheSelection) {
  type("12.5");
  // The arguments are start and length, so this selects the single character "2".
  edit.setSelection(1, 1);
  type("x");
  EXPECT_EQ(edit.text(), QStringLiteral("12.5"));
  EXPECT_EQ(edit.selectedText(), QStringLiteral("2"));
}

TEST_F(FloatEditWidgetTest, DeletingAndUndoStillWork) {
  type("-3.5");
  QTest::keyClick(&edit, Qt::Key_Backspace);
  // Deleting may leave an unfinished number, which is why "-3." has to be a permitted text.
  EXPECT_EQ(edit.text(), QStringLiteral("-3."));
  // A single undo brings the 5 back, so the field's checking must leave the undo history usable.
  QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(edit.text(), QStringLiteral("-3.5"));
}

// The context menu's Paste and dropped text do not come as keystrokes.
TEST_F(FloatEditWidgetTest, PasteByOtherRoadsIsUndoneToo) {
  type("4.5");
  edit.setCursorPosition(1);
  QApplication::clipboard()->setText(QStringLiteral("a"));
  // Calls the slot directly, so no key event passes by and the check has to work on the changed
  // text.
  edit.paste();
  EXPECT_EQ(edit.text(), QStringLiteral("4.5"));
  EXPECT_EQ(edit.cursorPosition(), 1);
  QApplication::clipboard()->setText(QStringLiteral("2"));
  edit.paste();
  // The accepted paste goes in at the caret kept from before the refused one, between the 4 and
  // the point.
  EXPECT_EQ(edit.text(), QStringLiteral("42.5"));
}
