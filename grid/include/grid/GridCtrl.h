#pragma once
// The grid window: a scroll area that shows a GridCore. It paints through
// the core, keeps the scroll bars in step with the core's scroll state,
// passes size, font and colour changes on, shows title tips for cut-off
// texts, and turns the mouse, the wheel and the keyboard into selection,
// resizing, editing and drag and drop of cell text.

#include "grid/GridCore.h"
#include "grid/GridDropTarget.h"
#include "grid/TitleTip.h"
#include "platform/docview/Commands.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>

#include <memory>

class QMimeData;
class QPrinter;

namespace grid {

class CGridCtrl : public QAbstractScrollArea, public GridCore, public platform::CommandTarget {
  Q_OBJECT
 public:
  static constexpr int kScrollTimerId = 0x201;

  explicit CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0, QWidget* parent = nullptr);
  ~CGridCtrl() override;

  // Places the grid in its parent with its control id: every row gets the
  // normal default cell's height and every column its width.
  bool Create(const CRect& rect, QWidget* parent, int id,
              unsigned style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP);

  bool HasWindow() const override { return true; }
  QWidget* GetWindow() const override { return const_cast<CGridCtrl*>(this); }
  QWidget* GetClientWindow() const override { return viewport(); }
  IGridOwner* GetOwnerSink() const override;

  CTitleTip& GetTitleTip() { return m_tip; }
  CGridDropTarget& GetDropTarget() { return m_dropTarget; }
  // Shows the title tip for the cell under a client point whose text is cut.
  void ShowTitleTipAt(QPoint point);

  // Drag and drop of cell text.
  virtual void OnBeginDrag();
  virtual int OnDragEnter(const QMimeData* data, unsigned keyState, QPoint point);
  virtual int OnDragOver(const QMimeData* data, unsigned keyState, QPoint point);
  virtual void OnDragLeave();
  virtual bool OnDrop(const QMimeData* data, int dropEffect, QPoint point);
  // An image of the focus cell; null without one.
  virtual std::unique_ptr<CImageList> CreateDragImage(QSize* size);

  // Selection by the mouse on the headings.
  virtual void OnFixedColumnClick(CCellID& cell);
  virtual void OnFixedRowClick(CCellID& cell);
  bool MouseOverColumnResizeArea(QPoint point);
  bool MouseOverRowResizeArea(QPoint point);

  // Prints the grid on a printer (or into a PDF file) page by page; false
  // when the printer cannot be drawn on.
  bool PrintOn(QPrinter& printer);
  // Shows the pages in the print preview dialog.
  void PrintPreview(QWidget* parent = nullptr);

 protected:
  // Runs the drag of the selection; the effect it ended with.
  virtual int DoDragDrop(std::unique_ptr<QMimeData> data);

  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

  void InvalidateRect(const CRect* rect) override;
  void ScrollStateChanged() override;
  void HideTitleTip() override { m_tip.Hide(); }
  int ScrollBarExtent() const override;
  void FontChanged(const QFont& font) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  QString PrintTitle() const override;

 private:
  void OnScrollBarAction(int bar, int action);
  void OnSize();
  void RegisterEditCommands();
  void OnLButtonDown(QPoint point, KeyModifiers modifiers);
  void OnLButtonUp(QPoint point);
  void OnLButtonDblClk(QPoint point);
  void OnRButtonUp(QPoint point);
  void OnMouseMove(QPoint point, bool leftDown);
  void OnAutoScroll();
  // Starts dragging a divider: false when there is nothing to size.
  bool BeginSizing(QPoint point, bool columns);
  void EndSizing(QPoint point);
  // The column (row) left of (above) a divider at a point, past hidden ones.
  int DividerIndexAt(QPoint point, bool columns);
  void SetSizingCursor(int mode);
  void StopScrollTimer();
  bool InTextArea(const CCellID& cell, QPoint point);
  void SetSizingLine(int position);

  CTitleTip m_tip;
  CGridDropTarget m_dropTarget;
  QBasicTimer m_scrollTimer;
  int m_nSizedIndex = -1;        // the column or row a divider drag sizes
  int m_nSizedOrigin = 0;        // its left (top) edge in client pixels
  int m_nSizingLine = -1;        // where the divider drag's line is drawn
  std::vector<CCellID> m_dragSource;  // the cells a running drag carries
  bool m_bDropOnSelf = false;
  bool m_syncingBars = false;
  bool m_inSize = false;
  bool m_settingFont = false;
};

}  // namespace grid
