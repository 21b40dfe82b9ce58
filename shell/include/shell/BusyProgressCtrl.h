#pragma once
// A bar of separate rectangular blocks. Busy mode: a highlighted block (or a
// growing run of them) moves along the bar to show that something is going
// on. Progress mode: a static bar graph, the share of a value within a range
// shown as a run of highlighted blocks, the last one partly filled.
//
// Users set the public fields directly and repaint, or go through the
// methods / numbered messages below.

#include "platform/Colors.h"

#include <QRect>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <vector>

class QPainter;

// Modes.
inline constexpr int BPC_MODE_BUSY = 1;
inline constexpr int BPC_MODE_PROGRESS = 2;

// Busy animation directions.
inline constexpr int BPC_DIRECTION_BOUNCE = 1;
inline constexpr int BPC_DIRECTION_FORWARD = 2;   // wraps to the first block
inline constexpr int BPC_DIRECTION_BACKWARD = 4;  // wraps to the last block

// Busy styles.
inline constexpr int BPC_STYLE_SINGLE = 1;   // one highlighted block
inline constexpr int BPC_STYLE_GROWING = 2;  // a growing run of highlighted blocks

// Messages (every handler returns 0).
inline constexpr unsigned BPC_SETBLOCKS = 0x401;       // wParam count
inline constexpr unsigned BPC_SETPOS = 0x402;          // wParam position
inline constexpr unsigned BPC_SETGAP = 0x403;          // wParam pixels
inline constexpr unsigned BPC_SETINTERVAL = 0x404;     // wParam ms
inline constexpr unsigned BPC_SETRANGE = 0x405;        // wParam lower, lParam upper
inline constexpr unsigned BPC_END = 0x406;             // wParam mode
inline constexpr unsigned BPC_START = 0x407;
inline constexpr unsigned BPC_STOP = 0x408;
inline constexpr unsigned BPC_STEP = 0x409;
inline constexpr unsigned BPC_SETDIRECTION = 0x40A;    // wParam 1, 2 or 4
inline constexpr unsigned BPC_SETSTYLE = 0x40B;        // wParam 1 or 2
inline constexpr unsigned BPC_SETSUBSTEPS = 0x40C;     // wParam count
inline constexpr unsigned BPC_SETBKCOLOR = 0x40D;      // wParam colour
inline constexpr unsigned BPC_SETBLOCKCOLOR = 0x40E;   // wParam colour
inline constexpr unsigned BPC_SETBLOCKBORDER = 0x40F;  // wParam colour
inline constexpr unsigned BPC_SETACTIVECOLOR = 0x410;  // wParam colour
inline constexpr unsigned BPC_SETACTIVEBORDER = 0x411; // wParam colour
inline constexpr unsigned BPC_RECALC = 0x412;
inline constexpr unsigned BPC_RESET = 0x413;
inline constexpr unsigned BPC_SYSBKCOLOR = 0x414;      // wParam flag

namespace shell {

// How one block is drawn.
struct BlockPaint {
  QRect rect;
  bool active = false;
  // Partly filled part: 0 none; > 0 that many pixels from the left (from the
  // bottom when vertical); < 0 from the right (from the top).
  int partial = 0;

  bool operator==(const BlockPaint&) const = default;
};

// The control's state and everything computed from it, without a window:
// layout, animation stepping and which blocks are highlighted.
class BusyProgressModel {
 public:
  BusyProgressModel(int blocks, int position);

  // Block sizes from the client rectangle (taken from the window's when it
  // is still empty), the gap and the block count.
  void LayoutBlocks(const QRect& windowClient);

  // The position at which busy mode wraps or turns: the block count (single
  // block), the total sub-steps (growing run), else 0.
  int Limit() const;

  // One animation step: the direction's turn or wrap in busy mode, then in
  // every mode the position moves by the step.
  void StepPosition();
  // Back to the start of the animation (busy mode) or to 0.
  void ResetPosition();
  // Leaves the current mode for the given one (only from busy or progress
  // mode); progress mode counts upwards.
  void ChangeMode(int mode);
  void ChangeBlockCount(int blocks);
  void ChangeDirection(int direction);
  void ChangeStyle(int style);
  void ChangeSubSteps(int subSteps);

  // Every block's rectangle and look, block 0 first.
  std::vector<BlockPaint> Blocks() const;

  // Fields, public as users write them directly.
  int m_nBlocks;
  int m_nStep = 1;
  int m_nPos;
  QRect m_rcClient;
  int m_nGap = 1;
  double m_dBlockHeight = 0;
  double m_dBlockWidth = 0;
  int m_nInterval = 100;  // ms between two animation steps
  int m_nMode = BPC_MODE_BUSY;
  int m_nLower = 0;
  int m_nUpper = 100;
  bool m_bUseSysBackground = true;
  int m_nDirection = BPC_DIRECTION_BOUNCE;
  int m_nStyle = BPC_STYLE_SINGLE;
  int m_nSubSteps = 5;
  int m_nTotalSubSteps;
  bool m_bVertical = false;
  platform::COLORREF m_crBackground = 0;  // the button face while the flag is set
  platform::COLORREF m_crBlock = 0xDCBEA0;
  platform::COLORREF m_crBlockBorder = 0x875A32;
  platform::COLORREF m_crActive = 0xFFDCBE;
  platform::COLORREF m_crActiveBorder = 0x875A32;

 private:
  std::vector<QRect> BlockRects() const;
  void MarkRun(std::vector<BlockPaint>& blocks, std::int64_t zeroBlock, std::int64_t numerator,
               std::int64_t denominator) const;
};

// The part of a block that a partial fill covers: inside the block's
// one-pixel border, never beyond it.
QRect PartialFillRect(const QRect& block, int amount, bool vertical);

}  // namespace shell

class CKCBusyProgressCtrl : public QWidget, public shell::BusyProgressModel {
  Q_OBJECT
 public:
  CKCBusyProgressCtrl(int blocks, int position, QWidget* parent = nullptr);

  // A child window of the parent at the rectangle; the id becomes its
  // objectName.
  void Create(const QRect& rect, QWidget* parent, int id);
  // Takes the place of an existing control (a placeholder in a form): its
  // parent, geometry, objectName, visibility and place in a layout. The
  // placeholder is deleted later. Its size limits and size policy come
  // along, so a layout gives the bar the placeholder's room.
  void Attach(QWidget* placeholder);

  void RecalcLayout();
  // Busy mode only: (re)starts the animation.
  void Start();
  // Stops the animation, then changes to the mode (1 or 2 only from 1 or 2).
  void End(int mode);
  // Stops the animation, mode unchanged.
  void Stop();
  bool IsAnimating() const { return m_animation.isActive(); }
  void Step();
  void Reset();

  void SetBlocks(int blocks);
  void SetPos(int position);
  void SetGap(int gap);
  void SetInterval(int ms);
  void SetRange(int lower, int upper);
  void SetDirection(int direction);
  void SetStyle(int style);
  void SetSubSteps(int subSteps);
  void SetBkColor(platform::COLORREF colour);
  void SetBlockColor(platform::COLORREF colour);
  void SetBlockBorder(platform::COLORREF colour);
  void SetActiveColor(platform::COLORREF colour);
  void SetActiveBorder(platform::COLORREF colour);
  void UseSysBkColor(bool use);

  // The messages above by number.
  std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

 protected:
  virtual void DrawBackground(QPainter& painter, const QRect& rect);
  // In the pen and brush the caller selected (block border and fill).
  virtual void DrawBlock(QPainter& painter, const QRect& rect);
  virtual void DrawActiveBlock(QPainter& painter, const QRect& rect);
  virtual void DrawPartialBlock(QPainter& painter, const QRect& rect, int amount);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void SetColour(platform::COLORREF& field, platform::COLORREF colour);

  QTimer m_animation;  // runs on the UI thread: no lock needed
};
