#pragma once
// The grid window: a scroll area that shows a GridCore. It paints through
// the core, keeps the scroll bars in step with the core's scroll state,
// passes size, font and colour changes on, shows title tips for cut-off
// texts and forwards drag events to the grid's drop handlers.

#include "grid/GridCore.h"
#include "grid/GridDropTarget.h"
#include "grid/TitleTip.h"

#include <QAbstractScrollArea>

namespace grid {

class CGridCtrl : public QAbstractScrollArea, public GridCore {
  Q_OBJECT
 public:
  explicit CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0, QWidget* parent = nullptr);
  ~CGridCtrl() override;

  // Places the grid in its parent with its control id: every row gets the
  // normal default cell's height and every column its width.
  bool Create(const CRect& rect, QWidget* parent, int id,
              unsigned style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP);

  bool HasWindow() const override { return true; }
  QWidget* GetWindow() const override { return const_cast<CGridCtrl*>(this); }
  IGridOwner* GetOwnerSink() const override;

  CTitleTip& GetTitleTip() { return m_tip; }
  CGridDropTarget& GetDropTarget() { return m_dropTarget; }
  // Shows the title tip for the cell under a client point whose text is cut.
  void ShowTitleTipAt(QPoint point);

  // What a drag over the grid may do; the grid accepts no drop unless its
  // editing handles them.
  virtual int OnDragEnter(const QMimeData* data, unsigned keyState, QPoint point);
  virtual int OnDragOver(const QMimeData* data, unsigned keyState, QPoint point);
  virtual void OnDragLeave();
  virtual bool OnDrop(const QMimeData* data, int dropEffect, QPoint point);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void changeEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

  void InvalidateRect(const CRect* rect) override;
  void ScrollStateChanged() override;
  void HideTitleTip() override { m_tip.Hide(); }
  int ScrollBarExtent() const override;
  void FontChanged(const QFont& font) override;

 private:
  void OnScrollBarAction(int bar, int action);
  void OnSize();

  CTitleTip m_tip;
  CGridDropTarget m_dropTarget;
  bool m_syncingBars = false;
  bool m_inSize = false;
  bool m_settingFont = false;
};

}  // namespace grid
