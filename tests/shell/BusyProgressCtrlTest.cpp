/*
 * Checks a segmented bar that serves as a busy animation or as a level indicator, in two layers.
 * The first tests use BusyProgressModel without a window: LayoutBlocks() derives the block size
 * from rectangle, count and gap, StepPosition() moves the position, and Blocks() turns both into
 * rectangles with an active flag and a partial amount. The later tests place CKCBusyProgressCtrl
 * in a visible form and look at painted pixels, the timer and the numbered messages. Layout is a
 * separate step throughout: a directly written gap or block count shows only after the next
 * layout.
 */
#include "shell/BusyProgressCtrl.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

using shell::BlockPaint;
using shell::BusyProgressModel;
using testsupport::waitFor;

namespace {

// 10 blocks of 10 pixels with no gap: block i spans x = 10 i .. 10 i + 9.
BusyProgressModel ProgressBar(int lower, int upper, int position) {
  BusyProgressModel bar(10, 0);
  bar.ChangeMode(BPC_MODE_PROGRESS);
  // Has to come before LayoutBlocks(): with the default gap of 1 the blocks would be (100 - 10) /
  // 10 = 9 pixels wide and the positions below would no longer fit.
  bar.m_nGap = 0;
  bar.m_nLower = lower;
  bar.m_nUpper = upper;
  bar.LayoutBlocks(QRect(0, 0, 100, 20));
  bar.m_nPos = position;
  return bar;
}

// Lists fully lit blocks only. A partly filled block is reported through its partial amount and
// does not appear here.
std::vector<int> ActiveBlocks(const BusyProgressModel& bar) {
  std::vector<int> active;
  const std::vector<BlockPaint> blocks = bar.Blocks();
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].active) active.push_back(static_cast<int>(i));
  }
  return active;
}

// Block index and amount of every partial fill.
std::vector<std::pair<int, int>> Partials(const BusyProgressModel& bar) {
  std::vector<std::pair<int, int>> partials;
  const std::vector<BlockPaint> blocks = bar.Blocks();
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].partial != 0) partials.emplace_back(static_cast<int>(i), blocks[i].partial);
  }
  return partials;
}

// Moves the given bar and notes the position after each step, so the starting value is not in the
// result and a second call carries on from where the first ended.
std::vector<int> Positions(BusyProgressModel& bar, int steps) {
  std::vector<int> positions;
  for (int i = 0; i < steps; ++i) {
    bar.StepPosition();
    positions.push_back(bar.m_nPos);
  }
  return positions;
}

using Ints = std::vector<int>;
using PartialList = std::vector<std::pair<int, int>>;

}  // namespace

// ------------------------------------------------------------------ layout

TEST(BusyProgressLayoutTest, HorizontalBlocksShareTheWidthLessTheGaps) {
  BusyProgressModel bar(10, 0);
  // A gap follows every block, the last one included: (110 - 10 * 1) / 10 = 10. Blocks therefore
  // start 11 pixels apart, which puts block 3 at 33 and block 9 at 99.
  bar.LayoutBlocks(QRect(0, 0, 110, 20));
  EXPECT_DOUBLE_EQ(bar.m_dBlockWidth, 10.0);
  EXPECT_DOUBLE_EQ(bar.m_dBlockHeight, 20.0);
  const std::vector<BlockPaint> blocks = bar.Blocks();
  ASSERT_EQ(blocks.size(), 10u);
  EXPECT_EQ(blocks[0].rect, QRect(0, 0, 10, 20));
  EXPECT_EQ(blocks[3].rect, QRect(33, 0, 10, 20));
  EXPECT_EQ(blocks[9].rect, QRect(99, 0, 10, 20));
}

TEST(BusyProgressLayoutTest, FractionalWidthsAreTruncatedPerEdge) {
  BusyProgressModel bar(3, 0);
  bar.LayoutBlocks(QRect(0, 0, 23, 8));  // width (23 - 3) / 3 = 6.67
  // Both edges are cut to whole pixels separately, and the right one is exclusive: 14.33 becomes
  // 14, so the last pixel of block 1 is 13. Adding up rounded widths instead would let the error
  // grow along the bar. The blocks come out 6, 7 and 7 pixels wide.
  const std::vector<BlockPaint> blocks = bar.Blocks();
  EXPECT_EQ(blocks[0].rect, QRect(QPoint(0, 0), QPoint(5, 7)));    // 0 .. 6.67
  EXPECT_EQ(blocks[1].rect, QRect(QPoint(7, 0), QPoint(13, 7)));   // 7.67 .. 14.33
  EXPECT_EQ(blocks[2].rect, QRect(QPoint(15, 0), QPoint(21, 7)));  // 15.33 .. 22
}

TEST(BusyProgressLayoutTest, VerticalBlocksStackFromTheBottom) {
  BusyProgressModel bar(4, 0);
  bar.m_bVertical = true;
  bar.m_nGap = 2;
  bar.LayoutBlocks(QRect(0, 0, 12, 48));  // height (48 - 8) / 4 = 10
  // Block 0 sits on the bottom edge at 48 - 10 = 38, and each further block is 10 + 2 higher, so
  // block 3 starts at 38 - 36 = 2. The two rows left at the top are the gap after the last block.
  const std::vector<BlockPaint> blocks = bar.Blocks();
  EXPECT_EQ(blocks[0].rect, QRect(0, 38, 12, 10));
  EXPECT_EQ(blocks[1].rect, QRect(0, 26, 12, 10));
  EXPECT_EQ(blocks[3].rect, QRect(0, 2, 12, 10));
}

TEST(BusyProgressLayoutTest, TheClientRectangleIsTakenOnlyWhenEmpty) {
  BusyProgressModel bar(10, 0);
  // A rectangle that is already set wins over the argument: (55 - 10) / 10 = 4.5, not the 10 that
  // a width of 110 would give.
  bar.m_rcClient = QRect(0, 0, 55, 10);
  bar.LayoutBlocks(QRect(0, 0, 110, 20));
  EXPECT_DOUBLE_EQ(bar.m_dBlockWidth, 4.5);
}

TEST(BusyProgressLayoutTest, NoBlocksOrNoRoomDrawNothingAndNeverDivideByZero) {
  BusyProgressModel none(0, 0);
  none.LayoutBlocks(QRect(0, 0, 100, 20));
  EXPECT_DOUBLE_EQ(none.m_dBlockWidth, 0.0);
  EXPECT_TRUE(none.Blocks().empty());
  none.StepPosition();  // limit 0: no crash either

  BusyProgressModel crowded(10, 0);
  // Ten gaps of 20 need 200 pixels where only 100 exist. The width would be (100 - 200) / 10 = -10
  // and is held at 0.
  crowded.m_nGap = 20;
  crowded.LayoutBlocks(QRect(0, 0, 100, 20));
  EXPECT_DOUBLE_EQ(crowded.m_dBlockWidth, 0.0);
}

// ---------------------------------------------------------- progress mode

TEST(BusyProgressBarTest, ValueShowsAsARunOfBlocksAndAPartlyFilledOne) {
  // 45 of 100 is 4.5 blocks: four full ones, then 5 of the 10 pixels of block 4.
  const BusyProgressModel bar = ProgressBar(0, 100, 45);
  EXPECT_EQ(ActiveBlocks(bar), (Ints{0, 1, 2, 3}));
  EXPECT_EQ(Partials(bar), (PartialList{{4, 5}}));
}

// Zero lies at the border between blocks 4 and 5. A value of 25 is 2.5 blocks to the right: 5 and
// 6 full, 5 pixels in 7. The value -25 mirrors this to 4, 3 and 2, and the negative amount means
// that the fill starts at the block's right edge. At -20 exactly two blocks are filled, so no
// partial one remains.
TEST(BusyProgressBarTest, RangeAroundZeroFillsFromTheMiddleEvenlyBothWays) {
  EXPECT_EQ(ActiveBlocks(ProgressBar(-50, 50, 25)), (Ints{5, 6}));
  EXPECT_EQ(Partials(ProgressBar(-50, 50, 25)), (PartialList{{7, 5}}));
  EXPECT_EQ(ActiveBlocks(ProgressBar(-50, 50, -25)), (Ints{3, 4}));
  EXPECT_EQ(Partials(ProgressBar(-50, 50, -25)), (PartialList{{2, -5}}));
  EXPECT_EQ(ActiveBlocks(ProgressBar(-50, 50, -20)), (Ints{3, 4}));
  EXPECT_TRUE(Partials(ProgressBar(-50, 50, -20)).empty());
  EXPECT_EQ(ActiveBlocks(ProgressBar(-50, 50, -50)), (Ints{0, 1, 2, 3, 4}));
  EXPECT_TRUE(ActiveBlocks(ProgressBar(-50, 50, 0)).empty());
}

// Values outside the range are held at its ends. For the range 20 to 120, a value of 70 is (70 -
// 20) / 100 = half of the bar, which lights five blocks.
TEST(BusyProgressBarTest, EdgesOfTheRange) {
  const Ints all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(ActiveBlocks(ProgressBar(0, 100, 100)), all);
  EXPECT_TRUE(Partials(ProgressBar(0, 100, 100)).empty());
  EXPECT_EQ(ActiveBlocks(ProgressBar(0, 100, 250)), all);  // nothing beyond the last
  EXPECT_TRUE(Partials(ProgressBar(0, 100, 250)).empty());
  EXPECT_TRUE(ActiveBlocks(ProgressBar(0, 100, 0)).empty());
  EXPECT_TRUE(ActiveBlocks(ProgressBar(0, 100, -30)).empty());
  EXPECT_TRUE(Partials(ProgressBar(0, 100, -30)).empty());
  // A range off zero counts from its lower end.
  EXPECT_EQ(ActiveBlocks(ProgressBar(20, 120, 70)), (Ints{0, 1, 2, 3, 4}));
  // An empty range shows nothing.
  EXPECT_TRUE(ActiveBlocks(ProgressBar(50, 50, 50)).empty());
  EXPECT_TRUE(Partials(ProgressBar(50, 50, 50)).empty());
}

TEST(BusyProgressBarTest, VerticalBarFillsUpwards) {
  BusyProgressModel bar(10, 0);
  bar.ChangeMode(BPC_MODE_PROGRESS);
  bar.m_bVertical = true;
  bar.m_nGap = 0;
  bar.LayoutBlocks(QRect(0, 0, 20, 100));
  // 33 of 100 is 3.3 blocks, counted from the bottom: three full and 3 pixels in the fourth.
  bar.m_nPos = 33;
  EXPECT_EQ(ActiveBlocks(bar), (Ints{0, 1, 2}));
  EXPECT_EQ(Partials(bar), (PartialList{{3, 3}}));
}

// One pixel on every side belongs to the border, so a block 10 wide has 8 pixels to fill, x 21 to
// 28. An amount of 5 covers 21 to 25 and -5 covers 24 to 28; larger amounts such as 9 or -50 are
// cut to 8. In a vertical bar positive amounts rise from the lower edge and negative ones hang
// from the upper. A block of 2 by 2 has no inside at all.
TEST(BusyProgressBarTest, PartialFillStaysInsideTheBlockBorder) {
  const QRect block(20, 0, 10, 20);
  EXPECT_EQ(shell::PartialFillRect(block, 5, false), QRect(21, 1, 5, 18));
  EXPECT_EQ(shell::PartialFillRect(block, -5, false), QRect(24, 1, 5, 18));
  EXPECT_EQ(shell::PartialFillRect(block, 9, false), QRect(21, 1, 8, 18));
  EXPECT_EQ(shell::PartialFillRect(block, -50, false), QRect(21, 1, 8, 18));
  EXPECT_EQ(shell::PartialFillRect(block, 5, true), QRect(21, 14, 8, 5));
  EXPECT_EQ(shell::PartialFillRect(block, -5, true), QRect(21, 1, 8, 5));
  EXPECT_TRUE(shell::PartialFillRect(QRect(0, 0, 2, 2), 1, false).isEmpty());
}

// -------------------------------------------------------------- busy mode

TEST(BusyProgressStepTest, BounceRunsToTheLastBlockAndBack) {
  // The end blocks are visited once per pass: after 3 comes 2, and after 0 comes 1.
  BusyProgressModel bar(4, 0);
  EXPECT_EQ(Positions(bar, 8), (Ints{1, 2, 3, 2, 1, 0, 1, 2}));
}

TEST(BusyProgressStepTest, ForwardAndBackwardWrap) {
  BusyProgressModel forward(4, 0);
  forward.ChangeDirection(BPC_DIRECTION_FORWARD);
  EXPECT_EQ(Positions(forward, 6), (Ints{1, 2, 3, 0, 1, 2}));

  BusyProgressModel backward(4, 0);
  backward.ChangeDirection(BPC_DIRECTION_BACKWARD);
  // Backward starts one past the last block, at 4, so that the first step lands on block 3 instead
  // of skipping it.
  backward.ResetPosition();
  EXPECT_EQ(backward.m_nPos, 4);
  EXPECT_EQ(Positions(backward, 6), (Ints{3, 2, 1, 0, 3, 2}));
}

TEST(BusyProgressStepTest, PositionBeyondAShrunkBarComesBack) {
  // Position 8 lies outside the four blocks that remain; the next forward step goes to 0. Going
  // backward, a position below zero re-enters at the last block, 3.
  BusyProgressModel forward(10, 8);
  forward.ChangeDirection(BPC_DIRECTION_FORWARD);
  forward.ChangeBlockCount(4);
  EXPECT_EQ(Positions(forward, 2), (Ints{0, 1}));

  BusyProgressModel backward(4, -3);
  backward.ChangeDirection(BPC_DIRECTION_BACKWARD);
  EXPECT_EQ(Positions(backward, 2), (Ints{3, 2}));
}

TEST(BusyProgressStepTest, SingleStyleHighlightsTheBlockAtThePosition) {
  BusyProgressModel bar(5, 3);
  bar.LayoutBlocks(QRect(0, 0, 50, 10));
  EXPECT_EQ(ActiveBlocks(bar), (Ints{3}));
  EXPECT_TRUE(Partials(bar).empty());
  // Equal to the block count, as after a backward reset: no block is lit until the first step.
  bar.m_nPos = 5;
  EXPECT_TRUE(ActiveBlocks(bar).empty());
}

TEST(BusyProgressStepTest, GrowingStyleFillsSubStepBySubStep) {
  BusyProgressModel bar(4, 0);
  bar.m_nGap = 0;
  bar.LayoutBlocks(QRect(0, 0, 40, 10));
  bar.ChangeStyle(BPC_STYLE_GROWING);
  // 4 blocks times the default 5 sub-steps. In the growing style this total replaces the block
  // count as the limit for stepping.
  EXPECT_EQ(bar.m_nTotalSubSteps, 20);
  EXPECT_EQ(bar.Limit(), 20);
  // 12 of 20 sub-steps over 4 blocks is 2.4: two full blocks, and 0.4 of a block 10 wide gives 4
  // pixels.
  bar.m_nPos = 12;  // 2.4 blocks
  EXPECT_EQ(ActiveBlocks(bar), (Ints{0, 1}));
  EXPECT_EQ(Partials(bar), (PartialList{{2, 4}}));
  bar.ChangeDirection(BPC_DIRECTION_FORWARD);
  // The last sub-step before the limit of 20, so the forward step wraps to 0.
  bar.m_nPos = 19;
  EXPECT_EQ(Positions(bar, 2), (Ints{0, 1}));
  bar.m_nTotalSubSteps = 0;  // written directly: nothing drawn, no division by zero
  EXPECT_TRUE(ActiveBlocks(bar).empty());
}

TEST(BusyProgressStepTest, StyleAndSubStepsResetFromTheNewTotal) {
  BusyProgressModel bar(4, 2);
  // The new sub-step count is kept although the total stays at 4 * 5 = 20 in the single style. The
  // change to the growing style then yields 4 * 3 = 12, and because the direction is already
  // backward, the reset places the position at that total. The later change to 2 sub-steps
  // recalculates and resets at once, to 8.
  bar.ChangeSubSteps(3);
  EXPECT_EQ(bar.m_nTotalSubSteps, 20);  // only the growing style keeps a total
  bar.ChangeDirection(BPC_DIRECTION_BACKWARD);
  bar.ChangeStyle(BPC_STYLE_GROWING);
  EXPECT_EQ(bar.m_nTotalSubSteps, 12);
  EXPECT_EQ(bar.m_nPos, 12);
  EXPECT_EQ(bar.m_nStep, -1);
  bar.ChangeSubSteps(2);
  EXPECT_EQ(bar.m_nTotalSubSteps, 8);
  EXPECT_EQ(bar.m_nPos, 8);
}

TEST(BusyProgressStepTest, ProgressModeStepsUpByOneAndResetsToZero) {
  BusyProgressModel bar(4, 3);
  bar.StepPosition();  // bounce turns at the last block
  EXPECT_EQ(bar.m_nStep, -1);
  bar.ChangeMode(BPC_MODE_PROGRESS);
  // The bounce had left the step at -1; without this reset to 1 the progress bar would count down.
  EXPECT_EQ(bar.m_nStep, 1);
  bar.ChangeDirection(BPC_DIRECTION_BACKWARD);  // no effect outside busy mode
  bar.ChangeStyle(BPC_STYLE_GROWING);
  EXPECT_EQ(bar.m_nStyle, BPC_STYLE_SINGLE);
  // The bounce step above moved the position from 3 to 2, hence 3 first. In progress mode the
  // block count of 4 is no limit, so counting runs past it without a wrap or a turn.
  EXPECT_EQ(Positions(bar, 3), (Ints{3, 4, 5}));
  bar.ResetPosition();
  EXPECT_EQ(bar.m_nPos, 0);
  // Written directly to get a mode that is neither busy nor progress. ChangeMode() leaves it as it
  // is, and no block is lit in it.
  bar.m_nMode = 7;
  bar.ChangeMode(BPC_MODE_BUSY);  // only busy and progress mode change
  EXPECT_EQ(bar.m_nMode, 7);
  EXPECT_TRUE(ActiveBlocks(bar).empty());
}

// ----------------------------------------------------------------- widget

namespace {

// A COLORREF holds red in its lowest byte, so 0x0000FF is red and not blue.
constexpr platform::COLORREF kRed = 0x0000FF;
constexpr platform::COLORREF kGreen = 0x00FF00;

// QImage::pixel() returns a QRgb, whose red and blue bytes lie the other way round, so colours are
// converted before they are compared.
QRgb Rgb(platform::COLORREF colour) { return platform::fromColorRef(colour).rgb(); }

// Provides a visible form with a 100 by 20 label at its top left corner for Attach() to replace.
// Bars created on the heap pass to the form as their parent; bars on the test's stack are
// destroyed before the form and remove themselves from it.
class BusyProgressCtrlTest : public testing::Test {
 protected:
  void SetUp() override {
    form.resize(200, 100);
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    placeholder = new QLabel(&form);
    placeholder->setObjectName(QStringLiteral("1052"));
    placeholder->setFixedSize(100, 20);
    layout->addWidget(placeholder);
    layout->addStretch();
    form.show();
    ASSERT_TRUE(waitFor([&] { return form.isVisible(); }));
    QCoreApplication::processEvents();
  }
  // Renders the bar itself, so pixel coordinates in the tests count from the bar's own corner, not
  // the form's.
  QImage image(CKCBusyProgressCtrl& bar) { return bar.grab().toImage(); }

  QWidget form;
  // Turns null by itself when the label is destroyed, which lets a test check that without
  // touching a dangling pointer.
  QPointer<QLabel> placeholder;
};

}  // namespace

TEST_F(BusyProgressCtrlTest, StartsWithItsDefaults) {
  CKCBusyProgressCtrl bar(12, 3);
  EXPECT_EQ(bar.m_nBlocks, 12);
  EXPECT_EQ(bar.m_nPos, 3);
  EXPECT_EQ(bar.m_nStep, 1);
  EXPECT_EQ(bar.m_nGap, 1);
  EXPECT_EQ(bar.m_nInterval, 100);
  EXPECT_EQ(bar.m_nMode, BPC_MODE_BUSY);
  EXPECT_EQ(bar.m_nLower, 0);
  EXPECT_EQ(bar.m_nUpper, 100);
  EXPECT_EQ(bar.m_nDirection, BPC_DIRECTION_BOUNCE);
  EXPECT_EQ(bar.m_nStyle, BPC_STYLE_SINGLE);
  EXPECT_EQ(bar.m_nSubSteps, 5);
  // 12 blocks times 5 sub-steps, filled in from the start although the single style does not step
  // by it.
  EXPECT_EQ(bar.m_nTotalSubSteps, 60);
  EXPECT_FALSE(bar.m_bVertical);
  EXPECT_TRUE(bar.m_bUseSysBackground);
  EXPECT_EQ(bar.m_crBackground, platform::toColorRef(bar.palette().color(QPalette::Button)));
  // COLORREF order again: blue 0xDC, green 0xBE, red 0xA0.
  EXPECT_EQ(bar.m_crBlock, 0xDCBEA0u);
  EXPECT_EQ(bar.m_crBlockBorder, 0x875A32u);
  EXPECT_EQ(bar.m_crActive, 0xFFDCBEu);
  EXPECT_EQ(bar.m_crActiveBorder, 0x875A32u);
  EXPECT_FALSE(bar.IsAnimating());
}

TEST_F(BusyProgressCtrlTest, AttachedBarTakesThePlaceholdersPlace) {
  auto* bar = new CKCBusyProgressCtrl(10, 0);
  bar->Attach(placeholder);
  EXPECT_EQ(bar->parentWidget(), &form);
  EXPECT_EQ(bar->objectName(), QStringLiteral("1052"));
  EXPECT_EQ(form.layout()->indexOf(bar), 0);
  EXPECT_EQ(bar->size(), QSize(100, 20));
  EXPECT_DOUBLE_EQ(bar->m_dBlockWidth, 9.0);  // (100 - 10) / 10
  // Deferred deletions otherwise wait for an event loop that this test does not run, so they are
  // delivered by hand before the label is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(placeholder.isNull());
  EXPECT_TRUE(bar->isVisible());
}

// As the device panels use it: a level indicator.
TEST_F(BusyProgressCtrlTest, LevelIndicatorPaintsActiveAndPartialBlocks) {
  auto* bar = new CKCBusyProgressCtrl(20, 0);
  bar->Attach(placeholder);
  bar->End(BPC_MODE_PROGRESS);
  bar->m_nGap = 0;
  bar->m_nBlocks = 10;
  bar->m_nLower = 0;
  bar->m_nUpper = 100;
  bar->m_crActive = kRed;
  // The fields above are written directly, so the sizes still come from Attach() with 20 blocks
  // and a gap of 1, (100 - 20) / 20 = 4 pixels. The recalculation makes them 10 wide, which the
  // pixel positions below rely on.
  bar->RecalcLayout();
  bar->m_nPos = 45;
  bar->update();
  const QImage picture = image(*bar);
  for (int block = 0; block < 4; ++block) {
    // Samples the middle of a block, clear of its border: 5, 15, 25 and 35.
    EXPECT_EQ(picture.pixel(block * 10 + 5, 10), Rgb(kRed)) << block;
  }
  EXPECT_EQ(picture.pixel(0, 10), Rgb(bar->m_crActiveBorder));
  EXPECT_EQ(picture.pixel(43, 10), Rgb(kRed));              // partial: x 41..45
  EXPECT_EQ(picture.pixel(47, 10), Rgb(bar->m_crBlock));    // rest of block 4
  EXPECT_EQ(picture.pixel(40, 10), Rgb(bar->m_crBlockBorder));
  EXPECT_EQ(picture.pixel(75, 10), Rgb(bar->m_crBlock));
}

TEST_F(BusyProgressCtrlTest, NegativeValueFillsLeftOfTheMiddle) {
  CKCBusyProgressCtrl bar(10, 0);
  bar.Create(QRect(0, 0, 100, 20), &form, 1);
  bar.End(BPC_MODE_PROGRESS);
  bar.SetGap(0);
  bar.SetActiveColor(kRed);
  bar.SetRange(-50, 50);
  // 25 below zero is 2.5 blocks to the left of x = 50: blocks 4 and 3 full, then 5 pixels of block
  // 2 counted from its inner right edge at 28.
  bar.SetPos(-25);
  const QImage picture = image(bar);
  EXPECT_EQ(picture.pixel(35, 10), Rgb(kRed));            // blocks 3 and 4
  EXPECT_EQ(picture.pixel(45, 10), Rgb(kRed));
  EXPECT_EQ(picture.pixel(55, 10), Rgb(bar.m_crBlock));   // right of the middle
  EXPECT_EQ(picture.pixel(26, 10), Rgb(kRed));            // block 2's right half: x 24..28
  EXPECT_EQ(picture.pixel(22, 10), Rgb(bar.m_crBlock));
}

TEST_F(BusyProgressCtrlTest, BusyBarHighlightsTheBlockAtThePositionOverTheBackground) {
  CKCBusyProgressCtrl bar(10, 2);
  bar.Create(QRect(0, 0, 110, 20), &form, 4711);
  // The numeric id becomes the object name, the same form the form's placeholder uses.
  EXPECT_EQ(bar.objectName(), QStringLiteral("4711"));
  EXPECT_EQ(bar.parentWidget(), &form);
  bar.SetBkColor(kGreen);
  const QImage picture = image(bar);
  EXPECT_EQ(picture.pixel(5, 10), Rgb(bar.m_crBlock));
  EXPECT_EQ(picture.pixel(27, 10), Rgb(bar.m_crActive));  // block 2 spans 22..31
  EXPECT_EQ(picture.pixel(10, 10), Rgb(kGreen));          // the gap
  EXPECT_EQ(picture.pixel(109, 10), Rgb(kGreen));         // the gap after the last block
}

TEST_F(BusyProgressCtrlTest, ResizingKeepsTheBlockSizesUntilTheNextRecalc) {
  CKCBusyProgressCtrl bar(10, 0);
  bar.Create(QRect(0, 0, 110, 20), &form, 1);
  bar.SetBkColor(kGreen);
  bar.resize(220, 20);
  // The client rectangle follows the new size while the blocks stay 10 wide and end before x =
  // 110, so the background shows at 150.
  ASSERT_TRUE(waitFor([&] { return bar.m_rcClient.width() == 220; }));
  EXPECT_EQ(image(bar).pixel(150, 10), Rgb(kGreen));
  bar.RecalcLayout();
  // (220 - 10) / 10 = 21. Block 6 now spans 132 to 152 and covers x = 150.
  EXPECT_DOUBLE_EQ(bar.m_dBlockWidth, 21.0);
  EXPECT_EQ(image(bar).pixel(150, 10), Rgb(bar.m_crBlock));
}

TEST_F(BusyProgressCtrlTest, AnimationStepsOnTheTimerUntilEnded) {
  CKCBusyProgressCtrl bar(5, 0);
  bar.Create(QRect(0, 0, 55, 10), &form, 1);
  bar.SetInterval(5);
  bar.Start();
  EXPECT_TRUE(bar.IsAnimating());
  EXPECT_EQ(bar.m_nPos, 1);  // the first step comes at once
  // Relies on the bounce: the position must reach the last block, 4, and then return to 0 with no
  // further call from the test.
  EXPECT_TRUE(waitFor([&] { return bar.m_nPos == 4; }));
  EXPECT_TRUE(waitFor([&] { return bar.m_nPos == 0; }));  // and back
  bar.End(BPC_MODE_PROGRESS);
  EXPECT_FALSE(bar.IsAnimating());
  EXPECT_EQ(bar.m_nMode, BPC_MODE_PROGRESS);
  bar.Start();  // no animation in progress mode
  EXPECT_FALSE(bar.IsAnimating());
}

TEST_F(BusyProgressCtrlTest, StopKeepsTheMode) {
  // The bar has neither parent nor Create() here, so starting and stopping work without a laid out
  // window. Unlike BPC_END, BPC_STOP carries no mode to switch to.
  CKCBusyProgressCtrl bar(5, 0);
  bar.Start();
  bar.SendMessage(BPC_STOP);
  EXPECT_FALSE(bar.IsAnimating());
  EXPECT_EQ(bar.m_nMode, BPC_MODE_BUSY);
}

TEST_F(BusyProgressCtrlTest, MessagesByNumber) {
  // One bar receives the whole sequence, so expected values build on earlier messages; moving a
  // line changes the numbers after it.
  CKCBusyProgressCtrl bar(10, 0);
  bar.Create(QRect(0, 0, 110, 20), &form, 1);
  EXPECT_EQ(bar.SendMessage(BPC_SETBLOCKS, 5), 0);
  EXPECT_EQ(bar.m_nBlocks, 5);
  // (110 - 5 * 1) / 5 = 21; without the gap, below, 110 / 5 = 22.
  EXPECT_DOUBLE_EQ(bar.m_dBlockWidth, 21.0);
  bar.SendMessage(BPC_SETGAP, 0);
  EXPECT_DOUBLE_EQ(bar.m_dBlockWidth, 22.0);
  // The first parameter is unsigned, so a negative lower end is passed through a cast and must
  // arrive as -50 again. BPC_SETPOS does the same with -25.
  bar.SendMessage(BPC_SETRANGE, static_cast<std::uintptr_t>(-50), 50);
  EXPECT_EQ(bar.m_nLower, -50);
  EXPECT_EQ(bar.m_nUpper, 50);
  bar.SendMessage(BPC_SETPOS, static_cast<std::uintptr_t>(-25));
  EXPECT_EQ(bar.m_nPos, -25);
  bar.SendMessage(BPC_SETINTERVAL, 40);
  EXPECT_EQ(bar.m_nInterval, 40);
  bar.SendMessage(BPC_SETDIRECTION, BPC_DIRECTION_BACKWARD);
  EXPECT_EQ(bar.m_nStep, -1);
  bar.SendMessage(BPC_SETSTYLE, BPC_STYLE_GROWING);
  // Growing style with 5 blocks of 5 sub-steps gives a total of 25, and the backward direction set
  // just before makes the reset start there. With 2 sub-steps the total and position become 10,
  // one step leads to 9, and the reset returns to 10.
  EXPECT_EQ(bar.m_nPos, 25);
  bar.SendMessage(BPC_SETSUBSTEPS, 2);
  EXPECT_EQ(bar.m_nTotalSubSteps, 10);
  bar.SendMessage(BPC_STEP);
  EXPECT_EQ(bar.m_nPos, 9);
  bar.SendMessage(BPC_RESET);
  EXPECT_EQ(bar.m_nPos, 10);
  bar.SendMessage(BPC_SETBLOCKCOLOR, 1);
  bar.SendMessage(BPC_SETBLOCKBORDER, 2);
  bar.SendMessage(BPC_SETACTIVECOLOR, 3);
  bar.SendMessage(BPC_SETACTIVEBORDER, 4);
  EXPECT_EQ(std::vector<platform::COLORREF>({bar.m_crBlock, bar.m_crBlockBorder, bar.m_crActive,
                                             bar.m_crActiveBorder}),
            std::vector<platform::COLORREF>({1, 2, 3, 4}));
  // Emptied because the layout adopts a new rectangle only when it holds none. With no gap the new
  // width gives 60 / 5 = 12.
  bar.m_rcClient = QRect();
  bar.resize(60, 20);
  bar.SendMessage(BPC_RECALC);
  EXPECT_DOUBLE_EQ(bar.m_dBlockWidth, 12.0);
  bar.SendMessage(BPC_START);
  EXPECT_TRUE(bar.IsAnimating());
  bar.SendMessage(BPC_END, BPC_MODE_PROGRESS);
  EXPECT_FALSE(bar.IsAnimating());
  EXPECT_EQ(bar.m_nMode, BPC_MODE_PROGRESS);
}

TEST_F(BusyProgressCtrlTest, SystemBackgroundFollowsThePalette) {
  CKCBusyProgressCtrl bar(10, 0);
  // With the system background off, the explicit green must survive a palette change. Switching it
  // on takes the current button colour at once, and from then on a new palette is followed without
  // another message.
  bar.SendMessage(BPC_SYSBKCOLOR, 0);
  bar.SendMessage(BPC_SETBKCOLOR, kGreen);
  QPalette palette = bar.palette();
  palette.setColor(QPalette::Button, QColor(1, 2, 3));
  bar.setPalette(palette);
  EXPECT_EQ(bar.m_crBackground, kGreen);
  bar.SendMessage(BPC_SYSBKCOLOR, 1);
  EXPECT_EQ(bar.m_crBackground, platform::MakeColorRef(1, 2, 3));
  palette.setColor(QPalette::Button, QColor(4, 5, 6));
  bar.setPalette(palette);
  EXPECT_EQ(bar.m_crBackground, platform::MakeColorRef(4, 5, 6));
}
