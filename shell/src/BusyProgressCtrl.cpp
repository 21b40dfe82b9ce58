/*
 * Shows a bar of blocks that either animates while work runs or displays a value within a range.
 * BusyProgressModel keeps position, style, direction and block sizes and turns them into
 * rectangles marked active or partly filled; the widget adds the timer, the colours, a message
 * interface and the painting. A timer tick goes through Step to StepPosition and requests a
 * repaint, and paintEvent then asks Blocks for the current picture. Block sizes are computed in
 * LayoutBlocks alone, so whoever changes the block count or the gap has to call RecalcLayout
 * before the sizes follow.
 */
#include "shell/BusyProgressCtrl.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace shell {

namespace {

// Cuts toward zero, so 3.9 gives 3 and -3.9 gives -3: a partial fill is never longer than its
// share.
int Truncate(double value) { return static_cast<int>(std::trunc(value)); }

// A rectangle given by its edges, right and bottom lying just outside it.
QRect FromEdges(int left, int top, int right, int bottom) {
  return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

}  // namespace

// The growing run starts with five sub-steps a block, so 10 blocks give a total of 50 until one of
// the Change methods computes it anew.
BusyProgressModel::BusyProgressModel(int blocks, int position)
    : m_nBlocks(blocks), m_nPos(position), m_nTotalSubSteps(blocks * 5) {}

void BusyProgressModel::LayoutBlocks(const QRect& windowClient) {
  // The window's rectangle is taken only while none is stored; after that resizeEvent keeps
  // m_rcClient up to date.
  if (m_rcClient.isEmpty()) m_rcClient = windowClient;
  const double width = m_rcClient.width();
  const double height = m_rcClient.height();
  // No blocks, no sizes (rather than a division by zero); blocks wider than
  // what is left after the gaps shrink to nothing.
  const double count = m_nBlocks;
  const double length = m_bVertical ? height : width;
  // One gap is counted for every block, the last included: 100 pixels, 10 blocks and a gap of 2
  // give (100 - 20) / 10 = 8 pixels a block.
  const double blockLength = m_nBlocks > 0 ? std::max(0.0, (length - m_nGap * count) / count) : 0.0;
  m_dBlockWidth = m_bVertical ? width : blockLength;
  m_dBlockHeight = m_bVertical ? blockLength : height;
}

// The end of the run in the unit of the position: blocks in the single style, sub-steps in the
// growing one.
int BusyProgressModel::Limit() const {
  if (m_nStyle == BPC_STYLE_SINGLE) return m_nBlocks;
  if (m_nStyle == BPC_STYLE_GROWING) return m_nTotalSubSteps;
  return 0;
}

// The correction comes before the step, so that adding m_nStep lands where the run should go on.
// Progress mode adds the step without any wrap or turn.
void BusyProgressModel::StepPosition() {
  if (m_nMode == BPC_MODE_BUSY) {
    const int limit = Limit();
    switch (m_nDirection) {
      case BPC_DIRECTION_BOUNCE:
        // With 5 blocks, position 4 turns the step to -1 and position 0 turns it back to 1. The
        // order of the tests matters for a limit of 1: both hold at position 0, the step ends as
        // 1, and the position alternates between 0 and 1.
        if (m_nPos >= limit - 1) m_nStep = -1;
        if (m_nPos <= 0) m_nStep = 1;
        break;
      case BPC_DIRECTION_FORWARD:
        // Also when the position lies beyond a limit that has shrunk, so the
        // animation comes back instead of running off the bar for good.
        if (m_nPos + 1 >= limit) m_nPos = -1;
        break;
      case BPC_DIRECTION_BACKWARD:
        // The step of -1 follows, so with 5 blocks position 0 becomes 5 and then 4, the last
        // block.
        if (m_nPos <= 0) m_nPos = limit;
        break;
      default:
        break;
    }
  }
  m_nPos += m_nStep;
}

void BusyProgressModel::ResetPosition() {
  const bool backward = m_nMode == BPC_MODE_BUSY && m_nDirection == BPC_DIRECTION_BACKWARD;
  // A backward run starts one past the last position, so its first step reaches the last block;
  // until then the single style shows no active block.
  m_nPos = backward ? Limit() : 0;
  m_nStep = backward ? -1 : 1;
}

void BusyProgressModel::ChangeMode(int mode) {
  if (m_nMode != BPC_MODE_BUSY && m_nMode != BPC_MODE_PROGRESS) return;
  m_nMode = mode;
  // A backward or bouncing run may have left the step at -1, while progress counts upwards.
  if (mode == BPC_MODE_PROGRESS) m_nStep = 1;
}

void BusyProgressModel::ChangeBlockCount(int blocks) {
  m_nBlocks = blocks;
  // Keeps the growing run filling exactly the bar.
  m_nTotalSubSteps = m_nSubSteps * m_nBlocks;
}

// The direction is stored in any mode, the step changes only in busy mode. Bouncing keeps the
// current step, since StepPosition turns it at the ends.
void BusyProgressModel::ChangeDirection(int direction) {
  m_nDirection = direction;
  if (m_nMode != BPC_MODE_BUSY) return;
  if (direction == BPC_DIRECTION_FORWARD) m_nStep = 1;
  if (direction == BPC_DIRECTION_BACKWARD) m_nStep = -1;
}

// Unlike the direction, the style is not stored outside busy mode. The run restarts because the
// position counts blocks in one style and sub-steps in the other.
void BusyProgressModel::ChangeStyle(int style) {
  if (m_nMode != BPC_MODE_BUSY) return;
  m_nStyle = style;
  // The total first: a backward reset starts from it.
  if (style == BPC_STYLE_GROWING) m_nTotalSubSteps = m_nSubSteps * m_nBlocks;
  ResetPosition();
}

// The value is stored in any mode, but the total follows only for a growing run; ChangeStyle
// computes it when that style is chosen later.
void BusyProgressModel::ChangeSubSteps(int subSteps) {
  m_nSubSteps = subSteps;
  if (m_nMode != BPC_MODE_BUSY) return;
  if (m_nStyle == BPC_STYLE_GROWING) m_nTotalSubSteps = m_nBlocks * m_nSubSteps;
  ResetPosition();
}

std::vector<QRect> BusyProgressModel::BlockRects() const {
  std::vector<QRect> rects;
  // A negative count gives an empty list; cast unchanged, it would ask reserve for a huge size.
  const int count = std::max(m_nBlocks, 0);
  rects.reserve(static_cast<std::size_t>(count));
  // The running edge stays a double and is cut to pixels only for the rectangle, so rounding does
  // not add up: a width of 8.5 and a gap of 2 put the left edges at 0, 10, 21 and 31.
  const double advance = m_nGap + (m_bVertical ? m_dBlockHeight : m_dBlockWidth);
  if (m_bVertical) {
    const int left = m_rcClient.left();
    const int right = left + Truncate(m_dBlockWidth);
    // Vertical bars count from the bottom up. The height is added because QRect::bottom() lies one
    // pixel inside this edge.
    double bottom = m_rcClient.top() + m_rcClient.height();
    for (int i = 0; i < count; ++i, bottom -= advance) {
      rects.push_back(FromEdges(left, Truncate(bottom - m_dBlockHeight), right, Truncate(bottom)));
    }
  } else {
    const int top = m_rcClient.top();
    const int bottom = top + Truncate(m_dBlockHeight);
    double x = m_rcClient.left();
    for (int i = 0; i < count; ++i, x += advance) {
      rects.push_back(FromEdges(Truncate(x), top, Truncate(x + m_dBlockWidth), bottom));
    }
  }
  return rects;
}

// Highlights numerator / denominator blocks counted from the zero block: to
// the right (up) for a positive share, to the left (down) for a negative one,
// the rest as a partial fill of the next block. Whole blocks and the rest are
// counted in integers, so a share of exactly 3.3 blocks never turns into
// 3.29999. Blocks outside the bar are left out.
void BusyProgressModel::MarkRun(std::vector<BlockPaint>& blocks, std::int64_t zeroBlock,
                                std::int64_t numerator, std::int64_t denominator) const {
  if (denominator == 0) return;
  // Division cuts toward zero and the rest takes the numerator's sign, so -33 / 10 gives -3 whole
  // blocks and a rest of -3.
  const std::int64_t whole = numerator / denominator;
  const std::int64_t rest = numerator % denominator;
  const double length = m_bVertical ? m_dBlockHeight : m_dBlockWidth;
  // The sign is kept: PartialFillRect reads a negative amount as a fill from the right or top
  // edge.
  const int partial =
      Truncate(static_cast<double>(rest) * length / static_cast<double>(denominator));
  const bool upwards = numerator == 0 || (numerator > 0) == (denominator > 0);
  const std::int64_t first = upwards ? zeroBlock : zeroBlock + whole;
  const std::int64_t last = upwards ? zeroBlock + whole - 1 : zeroBlock - 1;
  const auto count = static_cast<std::int64_t>(blocks.size());
  for (std::int64_t i = std::max<std::int64_t>(first, 0); i <= std::min(last, count - 1); ++i) {
    blocks[static_cast<std::size_t>(i)].active = true;
  }
  const std::int64_t partialBlock = upwards ? zeroBlock + whole : zeroBlock + whole - 1;
  if (partial != 0 && partialBlock >= 0 && partialBlock < count) {
    blocks[static_cast<std::size_t>(partialBlock)].partial = partial;
  }
}

std::vector<BlockPaint> BusyProgressModel::Blocks() const {
  std::vector<BlockPaint> blocks;
  for (const QRect& rect : BlockRects()) blocks.push_back({rect, false, 0});
  const auto count = static_cast<std::int64_t>(blocks.size());
  if (m_nMode == BPC_MODE_BUSY && m_nStyle == BPC_STYLE_SINGLE) {
    // A position outside the bar activates nothing.
    if (m_nPos >= 0 && m_nPos < count) blocks[static_cast<std::size_t>(m_nPos)].active = true;
  } else if (m_nMode == BPC_MODE_BUSY && m_nStyle == BPC_STYLE_GROWING) {
    // The filled share is position / total of all blocks: 10 blocks at position 13 of 50 give 130
    // / 50, two whole blocks and 0.6 of the third.
    MarkRun(blocks, 0, count * m_nPos, m_nTotalSubSteps);
  } else if (m_nMode == BPC_MODE_PROGRESS) {
    const std::int64_t lower = m_nLower;
    // Computed in 64 bits, since the span between two ints can exceed an int. For 10 blocks and a
    // range of -50 to 50 the zero block is 10 * 50 / 100 = 5; position -33 then activates blocks 2
    // to 4 and fills 0.3 of block 1 from its right or top edge.
    const std::int64_t range = m_nUpper - lower;
    // The block where the value 0 lies: 0 for a range starting at 0, the
    // middle for a range symmetric about 0. An empty range shows nothing.
    if (range != 0) MarkRun(blocks, count * -lower / range, count * m_nPos, range);
  }
  return blocks;
}

// Fills inside the block's one-pixel border, from the left or bottom edge for a positive amount,
// from the right or top for a negative one, cut off at the inner area. In a block 10 pixels wide
// starting at 0, an amount of 4 covers pixels 1 to 4 and -4 covers 5 to 8.
QRect PartialFillRect(const QRect& block, int amount, bool vertical) {
  const QRect inner = block.adjusted(1, 1, -1, -1);
  if (amount == 0 || inner.isEmpty()) return {};
  int left = inner.left();
  int top = inner.top();
  int right = inner.left() + inner.width();    // just outside, as the edges of a block
  int bottom = inner.top() + inner.height();
  if (vertical) {
    if (amount > 0) top = std::max(top, bottom - amount);
    else bottom = std::min(bottom, top - amount);
  } else {
    if (amount > 0) right = std::min(right, left + amount);
    else left = std::max(left, right + amount);
  }
  return FromEdges(left, top, right, bottom);
}

}  // namespace shell

namespace {

QColor ButtonFace(const QWidget& widget) { return widget.palette().color(QPalette::Button); }

// Outline and fill exactly over the rectangle's pixels, in the painter's pen
// and brush.
void DrawRectangle(QPainter& painter, const QRect& rect) {
  if (rect.isEmpty()) return;
  // With a one-pixel pen, drawRect covers one pixel more than the given width and height.
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

}  // namespace

CKCBusyProgressCtrl::CKCBusyProgressCtrl(int blocks, int position, QWidget* parent)
    : QWidget(parent), BusyProgressModel(blocks, position) {
  m_crBackground = platform::toColorRef(ButtonFace(*this));
  connect(&m_animation, &QTimer::timeout, this, &CKCBusyProgressCtrl::Step);
}

void CKCBusyProgressCtrl::Create(const QRect& rect, QWidget* parent, int id) {
  setParent(parent);
  setGeometry(rect);
  setObjectName(QString::number(id));
  setWindowTitle(QStringLiteral("BusyProgressCtrl"));
  show();
  // Needs the geometry set above: LayoutBlocks falls back to this rectangle when no resize event
  // has stored one yet.
  RecalcLayout();
}

// Puts the control in the place of a placeholder widget, taking over its parent, geometry, size
// limits, name and layout slot, and then disposes of the placeholder.
void CKCBusyProgressCtrl::Attach(QWidget* placeholder) {
  QWidget* parent = placeholder->parentWidget();
  setParent(parent);
  setGeometry(placeholder->geometry());
  setMinimumSize(placeholder->minimumSize());
  setMaximumSize(placeholder->maximumSize());
  setSizePolicy(placeholder->sizePolicy());
  setObjectName(placeholder->objectName());
  if (parent != nullptr && parent->layout() != nullptr) {
    // replaceWidget hands the old item to the caller to delete; the placeholder widget itself
    // lives on until deleteLater.
    delete parent->layout()->replaceWidget(placeholder, this);  // the old layout item
  }
  // Has to be read before the placeholder is hidden. isHidden is the widget's own flag, whereas
  // isVisible would also be false while the parent is not shown yet.
  setVisible(!placeholder->isHidden());
  placeholder->hide();
  placeholder->deleteLater();
  RecalcLayout();
}

void CKCBusyProgressCtrl::RecalcLayout() { LayoutBlocks(rect()); }

void CKCBusyProgressCtrl::Start() {
  if (m_nMode != BPC_MODE_BUSY) return;
  Stop();
  // A zero or negative interval would step on every pass of the event loop.
  m_animation.start(std::max(m_nInterval, 1));
  // Shows the first step at once instead of after one interval.
  Step();
}

void CKCBusyProgressCtrl::End(int mode) {
  Stop();
  ChangeMode(mode);
  update();
}

void CKCBusyProgressCtrl::Stop() { m_animation.stop(); }

void CKCBusyProgressCtrl::Step() {
  StepPosition();
  update();
}

void CKCBusyProgressCtrl::Reset() {
  ResetPosition();
  update();
}

void CKCBusyProgressCtrl::SetBlocks(int blocks) {
  ChangeBlockCount(blocks);
  RecalcLayout();
  update();
}

void CKCBusyProgressCtrl::SetPos(int position) {
  m_nPos = position;
  update();
}

void CKCBusyProgressCtrl::SetGap(int gap) {
  m_nGap = gap;
  RecalcLayout();
  update();
}

// A running animation takes the new interval at once; otherwise it waits for the next Start.
void CKCBusyProgressCtrl::SetInterval(int ms) {
  m_nInterval = ms;
  if (m_animation.isActive()) m_animation.setInterval(std::max(ms, 1));
}

void CKCBusyProgressCtrl::SetRange(int lower, int upper) {
  m_nLower = lower;
  m_nUpper = upper;
  update();
}

void CKCBusyProgressCtrl::SetDirection(int direction) { ChangeDirection(direction); }

void CKCBusyProgressCtrl::SetStyle(int style) {
  ChangeStyle(style);
  update();
}

void CKCBusyProgressCtrl::SetSubSteps(int subSteps) {
  ChangeSubSteps(subSteps);
  update();
}

void CKCBusyProgressCtrl::SetColour(platform::COLORREF& field, platform::COLORREF colour) {
  field = colour;
  update();
}

void CKCBusyProgressCtrl::SetBkColor(platform::COLORREF colour) {
  SetColour(m_crBackground, colour);
}

void CKCBusyProgressCtrl::SetBlockColor(platform::COLORREF colour) { SetColour(m_crBlock, colour); }

void CKCBusyProgressCtrl::SetBlockBorder(platform::COLORREF colour) {
  SetColour(m_crBlockBorder, colour);
}

void CKCBusyProgressCtrl::SetActiveColor(platform::COLORREF colour) {
  SetColour(m_crActive, colour);
}

void CKCBusyProgressCtrl::SetActiveBorder(platform::COLORREF colour) {
  SetColour(m_crActiveBorder, colour);
}

// Switching the option off keeps the colour last taken and stops following the palette.
void CKCBusyProgressCtrl::UseSysBkColor(bool use) {
  m_bUseSysBackground = use;
  if (use) m_crBackground = platform::toColorRef(ButtonFace(*this));
  update();
}

// wParam carries the value, and BPC_SETRANGE alone also uses lParam, for the upper bound. The
// result is 0 for every message, an unknown one included.
std::intptr_t CKCBusyProgressCtrl::SendMessage(unsigned message, std::uintptr_t wParam,
                                               std::intptr_t lParam) {
  // The cast brings negative numbers back: a -1 sent as an unsigned wParam arrives as -1.
  const int value = static_cast<int>(wParam);
  const auto colour = static_cast<platform::COLORREF>(wParam);
  switch (message) {
    case BPC_SETBLOCKS: SetBlocks(value); break;
    case BPC_SETPOS: SetPos(value); break;
    case BPC_SETGAP: SetGap(value); break;
    case BPC_SETINTERVAL: SetInterval(value); break;
    case BPC_SETRANGE: SetRange(value, static_cast<int>(lParam)); break;
    case BPC_END: End(value); break;
    case BPC_START: Start(); break;
    case BPC_STOP: Stop(); break;
    case BPC_STEP: Step(); break;
    case BPC_SETDIRECTION: SetDirection(value); break;
    case BPC_SETSTYLE: SetStyle(value); break;
    case BPC_SETSUBSTEPS: SetSubSteps(value); break;
    case BPC_SETBKCOLOR: SetBkColor(colour); break;
    case BPC_SETBLOCKCOLOR: SetBlockColor(colour); break;
    case BPC_SETBLOCKBORDER: SetBlockBorder(colour); break;
    case BPC_SETACTIVECOLOR: SetActiveColor(colour); break;
    case BPC_SETACTIVEBORDER: SetActiveBorder(colour); break;
    case BPC_RECALC: RecalcLayout(); break;
    case BPC_RESET: Reset(); break;
    case BPC_SYSBKCOLOR: UseSysBkColor(wParam != 0); break;
    default: break;
  }
  return 0;
}

void CKCBusyProgressCtrl::DrawBackground(QPainter& painter, const QRect& rect) {
  painter.fillRect(rect, platform::fromColorRef(m_crBackground));
}

void CKCBusyProgressCtrl::DrawBlock(QPainter& painter, const QRect& rect) {
  DrawRectangle(painter, rect);
}

void CKCBusyProgressCtrl::DrawActiveBlock(QPainter& painter, const QRect& rect) {
  // paintEvent sets the pen and brush of the inactive blocks once for its whole loop, so they have
  // to come back after an active block.
  painter.save();
  painter.setPen(QPen(platform::fromColorRef(m_crActiveBorder), 0));
  painter.setBrush(platform::fromColorRef(m_crActive));
  DrawRectangle(painter, rect);
  painter.restore();
}

void CKCBusyProgressCtrl::DrawPartialBlock(QPainter& painter, const QRect& rect, int amount) {
  const QRect fill = shell::PartialFillRect(rect, amount, m_bVertical);
  if (!fill.isEmpty()) painter.fillRect(fill, platform::fromColorRef(m_crActive));
}

// Qt's backing store gives the double buffer: the painting goes off screen
// first and reaches the screen in one piece.
void CKCBusyProgressCtrl::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  DrawBackground(painter, rect());
  painter.setPen(QPen(platform::fromColorRef(m_crBlockBorder), 0));
  painter.setBrush(platform::fromColorRef(m_crBlock));
  for (const shell::BlockPaint& block : Blocks()) {
    if (block.active) {
      DrawActiveBlock(painter, block.rect);
    } else {
      DrawBlock(painter, block.rect);
    }
    // Comes after the block, whose brush would otherwise paint over the partial fill.
    if (block.partial != 0) DrawPartialBlock(painter, block.rect, block.partial);
  }
}

// The block sizes stay until the next RecalcLayout.
void CKCBusyProgressCtrl::resizeEvent(QResizeEvent* event) {
  m_rcClient = QRect(QPoint(0, 0), event->size());
  QWidget::resizeEvent(event);
}

void CKCBusyProgressCtrl::changeEvent(QEvent* event) {
  // SetBkColor does not clear the flag, so while it is set a palette change also replaces a colour
  // given there.
  if (event->type() == QEvent::PaletteChange && m_bUseSysBackground) {
    m_crBackground = platform::toColorRef(ButtonFace(*this));
    update();
  }
  QWidget::changeEvent(event);
}
