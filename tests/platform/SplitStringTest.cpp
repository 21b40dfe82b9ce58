/*
 * Runs one parameterised test over a table of cases, each giving a text, a separator and the list
 * that splitString must return. The cases pin that empty fields are kept at the start, in the
 * middle and at the end, and that an empty text or an empty separator gives an empty list.
 */
#include "platform/SplitString.h"

#include <gtest/gtest.h>

using platform::splitString;

struct SplitCase {
  // Becomes the suffix of the generated test's name, so it must be unique and made of letters and
  // digits.
  const char* name;
  QString text;
  QString separator;
  QStringList expected;
};

class SplitStringTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitStringTest, Splits) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(splitString(c.text, c.separator), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SplitStringTest,
    testing::Values(
        SplitCase{"EmptyText", "", ";", {}},
        SplitCase{"EmptySeparator", "a;b", "", {}},
        SplitCase{"TwoFields", "a;b", ";", {"a", "b"}},
        SplitCase{"TrailingEmpty", "a;b;", ";", {"a", "b", ""}},
        SplitCase{"InnerEmpty", "a;;b", ";", {"a", "", "b"}},
        SplitCase{"LeadingEmpty", ";a", ";", {"", "a"}},
        SplitCase{"OnlySeparators", ";;", ";", {"", "", ""}},
        SplitCase{"NoSeparator", "abc", ";", {"abc"}},
        SplitCase{"CrLfPairs", "A\r\n\r\nB", "\r\n", {"A", "", "B"}},
        SplitCase{"CrLfTrailing", "A\r\n", "\r\n", {"A", ""}},
        SplitCase{"CrLfOnly", "\r\n", "\r\n", {"", ""}},
        // A lone LF or CR ends a field of its own: nothing is overwritten.
        SplitCase{"LoneLf", "A\nB\nC", "\r\n", {"A", "B", "C"}},
        SplitCase{"LoneCr", "A\rB", "\r\n", {"A", "B"}},
        SplitCase{"MixedEnds", "A\r\nB\nC\r\n", "\r\n", {"A", "B", "C", ""}},
        SplitCase{"TabSeparator", "1\t2\t\t4", "\t", {"1", "2", "", "4"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });
