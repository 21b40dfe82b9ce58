// The axis configuration reply: families, module lists, number format,
// missing items and the built-in lists.

#include "motiondesigner/AxisConfig.h"

#include "link/JobProtocol.h"

#include <gtest/gtest.h>

using namespace motiondesigner;

namespace {
constexpr int kQtv = comlink::CONTROLLER_QTV;
constexpr int kZrb = comlink::CONTROLLER_ZRB_YKD;
constexpr int kWxp = comlink::CONTROLLER_WXP;
}  // namespace

// Each item is the command and its answer, joined by a semicolon. The axis count comes from the
// first item, while factors and origin belong to the first two axes; the third axis appears in the
// name list alone.
TEST(AxisConfig, QtvReplyGivesNumberedAxesFactorsAndOrigin) {
  const AxisConfig config =
      ParseAxisConfig({"S;3", "1P3R;0.5", "2P3R;0.001", "1P20R;-1234", "2P20R;77"}, kQtv);
  EXPECT_EQ(config.axisCount, 3);
  EXPECT_EQ(config.axisNames, (QStringList{"1", "2", "3"}));
  EXPECT_DOUBLE_EQ(config.factorX, 0.5);
  EXPECT_DOUBLE_EQ(config.factorY, 0.001);
  EXPECT_EQ(config.decimals, 3);
  EXPECT_EQ(config.origin, QPoint(-1234, 77));
  EXPECT_FALSE(config.interpolation);
  EXPECT_FALSE(config.usedDefaults);
}

TEST(AxisConfig, WxpModulesOfTwoAndThreeAxes) {
  const AxisConfig config = ParseAxisConfig(
      {"S;5", "IA1;2", "IA2;3", "1.1P3R;1", "1.2P3R;0.01", "1.1P20R;10", "1.2P20R;20"}, kWxp);
  // Names are built as module.axis from the module answers: 2 axes in module 1 and 3 in module 2
  // give 1.1 to 1.2 and 2.1 to 2.3.
  EXPECT_EQ(config.axisNames, (QStringList{"1.1", "1.2", "2.1", "2.2", "2.3"}));
  EXPECT_EQ(config.decimals, 2);
  EXPECT_EQ(config.origin, QPoint(10, 20));
  EXPECT_TRUE(config.interpolation);
}

TEST(AxisConfig, DecimalsComeFromTheYFactorOnly) {
  // The X factor 0.25 would call for two decimals; the Y factor 1 decides, so the result is 0.
  EXPECT_EQ(ParseAxisConfig({"S;2", "1P3R;0.25", "2P3R;1", "1P20R;0", "2P20R;0"}, kQtv).decimals, 0);
  EXPECT_EQ(DecimalsOf("0.001"), 3);
  EXPECT_EQ(DecimalsOf("1"), 0);
}

TEST(AxisConfig, BuiltInListsWhenNoControllerAnswers) {
  const AxisConfig qtv = ParseAxisConfig({}, kQtv);
  EXPECT_EQ(qtv.axisNames, (QStringList{"1", "2"}));
  EXPECT_TRUE(qtv.usedDefaults);
  EXPECT_EQ(ParseAxisConfig({}, kZrb).axisNames, (QStringList{"1", "2"}));
  const AxisConfig wxp = ParseAxisConfig({}, kWxp);
  EXPECT_EQ(wxp.axisNames, (QStringList{"1.1", "1.2", "1.3", "1.4"}));
  EXPECT_DOUBLE_EQ(wxp.factorX, 1.0);
  EXPECT_EQ(wxp.origin, QPoint(0, 0));
  EXPECT_EQ(BuiltInAxisList(kQtv), BuiltInAxisList(kZrb));
}

TEST(AxisConfig, MissingItemsTakeTheBuiltInValues) {
  // A one-axis controller that still reports two axes.
  const AxisConfig config = ParseAxisConfig({"S;2", "1P3R;0.1", "1P20R;5"}, kQtv);
  // The answer to S sets the number of names, even though the items for the second axis are
  // absent.
  EXPECT_EQ(config.axisNames, (QStringList{"1", "2"}));
  EXPECT_DOUBLE_EQ(config.factorX, 0.1);
  // Items are taken by position, not by their command. The third place is that of the Y factor,
  // and here 1P20R;5 stands in it, so the factor becomes 5.
  EXPECT_DOUBLE_EQ(config.factorY, 5.0);   // the item that stood there
  // With three items nothing is left for the two position places, so both coordinates fall back to
  // 0.
  EXPECT_EQ(config.origin, QPoint(0, 0));  // built-in positions
  EXPECT_TRUE(config.usedDefaults);
  // WXP modules without axes: the built-in names.
  const AxisConfig wxp = ParseAxisConfig({"S;2", "IA1;0", "1.1P3R;1"}, kWxp);
  EXPECT_EQ(wxp.axisNames, (QStringList{"1.1", "1.2", "1.3", "1.4"}));
  EXPECT_TRUE(wxp.usedDefaults);
}

TEST(AxisConfig, FewerThanTwoAxesIsReported) {
  EXPECT_EQ(ParseAxisConfig({"S;1 IO", "1P3R;1", "1P20R;0"}, kQtv).axisCount, 1);
  // One axis yields no names at all; a caller has to look at axisCount to tell this case from a
  // reply that used the built-in list.
  EXPECT_TRUE(ParseAxisConfig({"S;1 IO"}, kQtv).axisNames.isEmpty());
  EXPECT_EQ(ParseAxisConfig({"S;2 IO"}, kQtv).axisCount, 2);
}

TEST(AxisConfig, LeadingNumbers) {
  EXPECT_EQ(LeadingInteger("2 IO"), 2);
  EXPECT_EQ(LeadingInteger(" -1234"), -1234);
  // The fraction is cut off, not rounded.
  EXPECT_EQ(LeadingInteger("12.9"), 12);
  EXPECT_EQ(LeadingInteger("abc"), 0);
  // A number too large for an int is held at the largest int instead of wrapping round.
  EXPECT_EQ(LeadingInteger("99999999999999999999"), 2147483647);
  EXPECT_DOUBLE_EQ(LeadingNumber("0.01 mm"), 0.01);
  EXPECT_DOUBLE_EQ(LeadingNumber("x"), 0.0);
  // The split is at the first semicolon, so later ones stay in the answer. Without a semicolon the
  // answer is empty.
  EXPECT_EQ(ItemAnswer("1P3R;0.5;x"), "0.5;x");
  EXPECT_EQ(ItemAnswer("S"), "");
}
