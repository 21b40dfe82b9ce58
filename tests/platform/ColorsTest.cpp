/*
 * Checks the conversion between QColor and a packed 0x00BBGGRR value.
 */
#include "platform/Colors.h"

#include <gtest/gtest.h>

using platform::COLORREF;

TEST(ColorsTest, RedSitsInTheLowByte) {
  const QColor colour = platform::fromColorRef(0x00875A32u);
  EXPECT_EQ(colour.red(), 0x32);
  EXPECT_EQ(colour.green(), 0x5A);
  EXPECT_EQ(colour.blue(), 0x87);
  EXPECT_EQ(colour.alpha(), 255);
}

TEST(ColorsTest, RoundTripKeepsTheColourAndDropsTheTopByte) {
  for (COLORREF value : {0x00000000u, 0x00FFFFFFu, 0x00DCBEA0u, 0x00FFDCBEu}) {
    EXPECT_EQ(platform::toColorRef(platform::fromColorRef(value)), value);
  }
  // The top byte FF is lost on the way through QColor.
  EXPECT_EQ(platform::toColorRef(platform::fromColorRef(0xFF123456u)), 0x00123456u);
  // Red A0 lands lowest and blue DC highest, giving DCBEA0.
  EXPECT_EQ(platform::MakeColorRef(0xA0, 0xBE, 0xDC), 0x00DCBEA0u);
}
