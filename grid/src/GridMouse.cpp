// The grid window's mouse, wheel and keyboard: selecting, resizing rows and
// columns by their dividers, scrolling while dragging past an edge, opening
// editors, dragging cell text, and printing through a printer.
#include "Keys.h"
#include "grid/GridCtrl.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>

#include <algorithm>

namespace grid {

namespace {

KeyModifiers modifiersOf(Qt::KeyboardModifiers held) {
  return {held.testFlag(Qt::ShiftModifier), held.testFlag(Qt::ControlModifier)};
}

}  // namespace

// ====================================================================== hit tests

bool CGridCtrl::MouseOverColumnResizeArea(QPoint point) {
  // Columns are sized in the heading rows only, so a point below them never counts.
  if (point.y() >= GetFixedRowHeight()) return false;
  const CCellID cell = GetCellFromPt(point);
  QPoint origin;
  if (!GetCellOrigin(cell.row, cell.col, &origin)) return false;
  const int right = origin.x() + GetColumnWidth(cell.col);
  // Near a left edge the divider belongs to the column before, hence not for column 0. With a grab
  // of 3 and a column from 100 to 150, x from 100 to 102 and from 148 on count.
  return (point.x() - origin.x() < m_nDividerGrab && cell.col != 0) || right - point.x() < m_nDividerGrab;
}

bool CGridCtrl::MouseOverRowResizeArea(QPoint point) {
  if (point.x() >= GetFixedColumnWidth()) return false;
  const CCellID cell = GetCellFromPt(point);
  QPoint origin;
  if (!GetCellOrigin(cell.row, cell.col, &origin)) return false;
  const int bottom = origin.y() + GetRowHeight(cell.row);
  return (point.y() - origin.y() < m_nDividerGrab && cell.row != 0) || bottom - point.y() < m_nDividerGrab;
}

bool CGridCtrl::InTextArea(const CCellID& id, QPoint point) {
  CGridCellBase* cell = CellView(id.row, id.col);
  CRect rect;
  if (cell == nullptr || !GetCellRect(id, &rect)) return false;
  if (!cell->GetTextRect(&rect)) return false;
  return point.x() >= rect.left && point.x() <= rect.right && point.y() >= rect.top && point.y() <= rect.bottom;
}

// Gives the column or row that a drag at this point would size, or -1 for none. BeginSizing and
// the double click share it, so both act on the same divider.
int CGridCtrl::DividerIndexAt(QPoint point, bool columns) {
  const CCellID cell = GetCellFromPt(point);
  int index = columns ? cell.col : cell.row;
  const int count = columns ? GetColumnCount() : GetRowCount();
  if (index < 0) {
    // Past the last column (row): its far edge may still be in reach.
    CRect visible;
    GetVisibleNonFixedCellRange(&visible);
    const int edge = columns ? visible.right : visible.bottom;
    const int at = columns ? point.x() : point.y();
    if (count == 0 || std::abs(at - edge) >= m_nDividerGrab) return -1;
    index = count - 1;
  } else {
    QPoint origin;
    if (!GetCellOrigin(std::max(cell.row, 0), std::max(cell.col, 0), &origin)) return -1;
    const int start = columns ? origin.x() : origin.y();
    // Just after a start edge the divider of the one before is meant: with a grab of 3 and column
    // 4 starting at 200, x 201 gives 3 and x 203 gives 4.
    if ((columns ? point.x() : point.y()) - start < m_nDividerGrab && index > 0) --index;
  }
  // A hidden column has size 0, so its divider lies at its neighbour's edge. Where reopening is
  // on, it is returned and can be dragged open; otherwise the search goes back to the nearest
  // shown one, and to -1 if there is none.
  const bool reopen = columns ? m_bReopenHiddenCols : m_bReopenHiddenRows;
  if (!reopen) {
    while (index >= 0 && (columns ? GetColumnWidth(index) : GetRowHeight(index)) == 0) --index;
  }
  return index;
}

// ====================================================================== dividers

void CGridCtrl::SetSizingCursor(int mode) {
  if (mode == MOUSE_OVER_COLUMN_DIVIDER || mode == MOUSE_SIZING_COLUMN)
    viewport()->setCursor(Qt::SplitHCursor);
  else if (mode == MOUSE_OVER_ROW_DIVIDER || mode == MOUSE_SIZING_ROW)
    viewport()->setCursor(Qt::SplitVCursor);
  else
    viewport()->setCursor(Qt::ArrowCursor);
}

void CGridCtrl::SetSizingLine(int position) {
  // -1 means no line. The whole viewport is painted again, which also removes the line from its
  // old place.
  m_nSizingLine = position;
  viewport()->update();
}

bool CGridCtrl::BeginSizing(QPoint point, bool columns) {
  const int index = DividerIndexAt(point, columns);
  QPoint origin;
  if (index < 0 || !GetCellOrigin(columns ? 0 : index, columns ? index : 0, &origin)) return false;
  m_nSizedIndex = index;
  m_nSizedOrigin = columns ? origin.x() : origin.y();
  m_nMouseMode = columns ? MOUSE_SIZING_COLUMN : MOUSE_SIZING_ROW;
  SetSizingLine(columns ? point.x() : point.y());
  return true;
}

// Applies the drag that BeginSizing started; until now only the line has moved. Must run while
// m_nMouseMode still tells columns from rows, so the caller resets the mode afterwards.
void CGridCtrl::EndSizing(QPoint point) {
  const bool columns = m_nMouseMode == MOUSE_SIZING_COLUMN;
  SetSizingLine(-1);
  if (point == m_ptLeftDown || point == QPoint(0, 0) || m_nSizedIndex < 0) return;
  // With an origin of 120, a release at 180 gives 60; one at 100 would give -20 and becomes 0,
  // which hides the column, where hiding is allowed, else 1.
  const int smallest = (columns ? m_bDragHideCols : m_bDragHideRows) ? 0 : 1;
  const int size = std::max((columns ? point.x() : point.y()) - m_nSizedOrigin, smallest);
  if (columns)
    SetColumnWidth(m_nSizedIndex, size);
  else
    SetRowHeight(m_nSizedIndex, size);
  ResetScrollBars();
  Refresh();
}

// ====================================================================== buttons

void CGridCtrl::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton) OnLButtonDown(point, modifiersOf(event->modifiers()));
  else if (event->button() == Qt::RightButton) m_bRightDown = true;
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton) OnLButtonUp(point);
  else if (event->button() == Qt::RightButton) OnRButtonUp(point);
}

// Qt sends this instead of a second press, and the override does not forward it: OnLButtonDown
// runs once for a double click, OnLButtonUp twice.
void CGridCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnLButtonDblClk(event->position().toPoint());
}

void CGridCtrl::mouseMoveEvent(QMouseEvent* event) {
  OnMouseMove(event->position().toPoint(), event->buttons().testFlag(Qt::LeftButton));
}

// Decides by place, selection and modifiers what the press begins and records that in
// m_nMouseMode; OnMouseMove and OnLButtonUp carry the chosen mode on. The order of the tests
// matters, as later ones see the focus and selection that earlier steps have left.
void CGridCtrl::OnLButtonDown(QPoint point, KeyModifiers modifiers) {
  setFocus(Qt::MouseFocusReason);
  m_ptLeftDown = point;
  m_bLeftDown = true;
  m_cellLeftDown = GetCellFromPt(point);
  if (!IsValid(m_cellLeftDown)) return;
  // The anchor is the fixed end of a range: a click without Shift moves it, Shift keeps it, and
  // the focus cell stands in when there is none yet.
  if (!modifiers.shift)
    m_cellAnchor = m_cellLeftDown;
  else if (!IsValid(m_cellAnchor))
    m_cellAnchor = m_cellFocus;

  EndEditing();
  if (CGridCellBase* cell = GetCell(m_cellLeftDown.row, m_cellLeftDown.col)) {
    cell->OnClickDown(GetPointClicked(m_cellLeftDown.row, m_cellLeftDown.col, point));
  }
  // A click on the text of the cell that already has the focus asks for an editor, opened on
  // release. This must be tested before SetFocusCell below, after which a newly clicked cell would
  // match too.
  if (!modifiers.ctrl && m_cellLeftDown == m_cellFocus && IsCellEditable(m_cellFocus) &&
      InTextArea(m_cellLeftDown, point)) {
    m_nMouseMode = MOUSE_PREPARE_EDIT;
    return;
  }

  const bool fixed = m_cellLeftDown.row < GetFixedRowCount() || m_cellLeftDown.col < GetFixedColumnCount();
  if (IsCellSelected(m_cellLeftDown)) {
    SetFocusCell(m_cellLeftDown);
    // Ctrl on a selected cell works on that cell, or with Shift on all from the anchor, and
    // returns before a drag or a new selection can begin.
    if (modifiers.ctrl) {
      const CCellID from = modifiers.shift ? m_cellAnchor : m_cellLeftDown;
      const int minRow = std::min(from.row, m_cellLeftDown.row);
      const int maxRow = std::max(from.row, m_cellLeftDown.row);
      if (m_bWholeRows)
        SetSelectedRange(minRow, GetFixedColumnCount(), maxRow, GetColumnCount() - 1, true, false);
      else
        SetSelectedRange(minRow, std::min(from.col, m_cellLeftDown.col), maxRow,
                         std::max(from.col, m_cellLeftDown.col), true, false);
      return;
    }
    // The selection is left as it is, since the press may start a drag of it; if the mouse never
    // moves, OnLButtonUp clears it.
    if (m_bDragDrop) m_nMouseMode = MOUSE_PREPARE_DRAG;
  } else if (m_nMouseMode != MOUSE_OVER_COLUMN_DIVIDER && m_nMouseMode != MOUSE_OVER_ROW_DIVIDER) {
    SetFocusCell(fixed ? CCellID() : m_cellLeftDown);
  }

  // The press can come without a move before it, so the divider test of OnMouseMove is made here
  // as well.
  if (m_nMouseMode == MOUSE_IDLE) {
    if (m_bColSizing && MouseOverColumnResizeArea(point)) {
      m_nMouseMode = MOUSE_OVER_COLUMN_DIVIDER;
    } else if (m_bRowSizing && MouseOverRowResizeArea(point)) {
      m_nMouseMode = MOUSE_OVER_ROW_DIVIDER;
    }
    SetSizingCursor(m_nMouseMode);
  }

  if (m_nMouseMode == MOUSE_OVER_COLUMN_DIVIDER || m_nMouseMode == MOUSE_OVER_ROW_DIVIDER) {
    if (!BeginSizing(point, m_nMouseMode == MOUSE_OVER_COLUMN_DIVIDER)) m_nMouseMode = MOUSE_IDLE;
  } else if (m_nMouseMode != MOUSE_PREPARE_DRAG) {
    SendMessageToParent(m_cellLeftDown.row, m_cellLeftDown.col, GVN_SELCHANGING);
    // With Ctrl the present selection is put aside before OnSelecting changes it; otherwise
    // nothing is kept.
    KeptSelection().clear();
    if (modifiers.ctrl) KeptSelection() = Selection();
    // Rows are asked first, so the corner cell where both headings meet goes to OnFixedRowClick.
    if (m_cellLeftDown.row < GetFixedRowCount()) {
      OnFixedRowClick(m_cellLeftDown);
    } else if (m_cellLeftDown.col < GetFixedColumnCount()) {
      OnFixedColumnClick(m_cellLeftDown);
    } else {
      m_nMouseMode = m_bWholeRows ? MOUSE_SELECT_ROWS : MOUSE_SELECT_CELLS;
      OnSelecting(m_cellLeftDown);
      // Runs only for selections begun in a data cell, so the ones begun in headings do not scroll
      // by themselves.
      m_scrollTimer.start(m_nScrollTimerMs, this);
    }
  }
  m_ptLastMouse = point;
}

void CGridCtrl::OnFixedColumnClick(CCellID& cell) {
  if (!IsValid(cell) || !m_bRowHeaderSelection) return;
  m_nMouseMode = cell.row < GetFixedRowCount() ? MOUSE_SELECT_ALL : MOUSE_SELECT_ROWS;
  OnSelecting(cell);
}

void CGridCtrl::OnFixedRowClick(CCellID& cell) {
  if (!IsValid(cell)) return;
  if (m_bHeaderSort) SortByHeading(cell.col);
  if (!m_bColumnHeaderSelection) return;
  m_nMouseMode = cell.col < GetFixedColumnCount() ? MOUSE_SELECT_ALL : MOUSE_SELECT_COLUMNS;
  OnSelecting(cell);
}

void CGridCtrl::OnMouseMove(QPoint point, bool leftDown) {
  const bool inside = viewport()->rect().contains(point);
  // Kept up to date even outside the viewport, because OnAutoScroll reads the direction and place
  // from it.
  m_ptLastMouse = point;
  if (!inside && m_nMouseMode != MOUSE_DRAGGING) return;

  if (leftDown && m_nMouseMode != MOUSE_IDLE && IsValid(m_cellLeftDown)) {
    switch (m_nMouseMode) {
      case MOUSE_SELECT_ALL:
      case MOUSE_SELECT_COLUMNS:
      case MOUSE_SELECT_ROWS:
      case MOUSE_SELECT_CELLS: {
        const CCellID cell = GetCellFromPt(point);
        if (!IsValid(cell) || cell == GetFocusCell()) break;
        OnSelecting(cell);
        const bool fixed = cell.row < GetFixedRowCount() || cell.col < GetFixedColumnCount();
        // Cell selection dragged into a heading leaves the focus on the last data cell.
        if (!(m_nMouseMode == MOUSE_SELECT_CELLS && fixed)) SetFocusCell(cell);
        break;
      }
      case MOUSE_SIZING_COLUMN: SetSizingLine(point.x()); break;
      case MOUSE_SIZING_ROW: SetSizingLine(point.y()); break;
      case MOUSE_PREPARE_EDIT:
      case MOUSE_PREPARE_DRAG:
        // One pixel of movement turns a prepared edit or drag into a drag. If dragging is off,
        // OnBeginDrag returns at once and the release is then handled as a prepared drag.
        if (point != m_ptLeftDown) {
          m_nMouseMode = MOUSE_PREPARE_DRAG;
          OnBeginDrag();
        }
        break;
      default: break;
    }
    return;
  }

  if (m_bColSizing && MouseOverColumnResizeArea(point)) {
    if (m_nMouseMode != MOUSE_OVER_COLUMN_DIVIDER) SetSizingCursor(MOUSE_OVER_COLUMN_DIVIDER);
    m_nMouseMode = MOUSE_OVER_COLUMN_DIVIDER;
  } else if (m_bRowSizing && MouseOverRowResizeArea(point)) {
    if (m_nMouseMode != MOUSE_OVER_ROW_DIVIDER) SetSizingCursor(MOUSE_OVER_ROW_DIVIDER);
    m_nMouseMode = MOUSE_OVER_ROW_DIVIDER;
  } else if (m_nMouseMode != MOUSE_IDLE) {
    SetSizingCursor(MOUSE_IDLE);
    m_nMouseMode = MOUSE_IDLE;
  }
  if (m_nMouseMode == MOUSE_IDLE && !m_bRightDown) ShowTitleTipAt(point);
}

void CGridCtrl::StopScrollTimer() { m_scrollTimer.stop(); }

void CGridCtrl::OnLButtonUp(QPoint point) {
  m_bLeftDown = false;
  StopScrollTimer();
  const CCellID focus = GetFocusCell();
  const QPoint relative = IsValid(focus) ? GetPointClicked(focus.row, focus.col, point) : QPoint(0, 0);
  CGridCellBase* focusCell = GetCell(focus.row, focus.col);
  switch (m_nMouseMode) {
    case MOUSE_PREPARE_EDIT:
      OnEditCell(focus.row, focus.col, relative, VK_LBUTTON);
      break;
    // The button came up without a drag, so this was a click into the selection: it is reported,
    // then the selection is cleared.
    case MOUSE_PREPARE_DRAG:
      if (focusCell != nullptr) focusCell->OnClick(relative);
      SendMessageToParent(m_cellLeftDown.row, m_cellLeftDown.col, NM_CLICK);
      SendMessageToParent(m_cellLeftDown.row, m_cellLeftDown.col, GVN_SELCHANGING);
      ResetSelectedRange();
      SendMessageToParent(GetFocusCell().row, GetFocusCell().col, GVN_SELCHANGED);
      break;
    case MOUSE_SIZING_COLUMN:
    case MOUSE_SIZING_ROW:
      EndSizing(point);
      break;
    default:
      SendMessageToParent(focus.row, focus.col, GVN_SELCHANGED);
      if (focusCell != nullptr) focusCell->OnClick(relative);
      SendMessageToParent(m_cellLeftDown.row, m_cellLeftDown.col, NM_CLICK);
      break;
  }
  m_nMouseMode = MOUSE_IDLE;
  SetSizingCursor(MOUSE_IDLE);
  // Bound to the grid as context, the call is dropped if the grid is deleted first; the owner is
  // looked up only when it runs.
  if (IsValid(m_cellLeftDown)) {
    // Told after the click is over, as a posted command would be.
    QTimer::singleShot(0, this, [this] {
      if (IGridOwner* owner = GetOwnerSink()) owner->OnGridCommand(GetDlgCtrlID());
    });
  }
}

void CGridCtrl::OnLButtonDblClk(QPoint point) {
  const CCellID cell = GetCellFromPt(point);
  if (!IsValid(cell)) return;
  // On a divider the column or row is sized automatically, found by the same rule as for a drag.
  if (m_nMouseMode == MOUSE_OVER_COLUMN_DIVIDER || m_nMouseMode == MOUSE_OVER_ROW_DIVIDER) {
    const bool columns = m_nMouseMode == MOUSE_OVER_COLUMN_DIVIDER;
    const int index = DividerIndexAt(point, columns);
    if (index >= 0) {
      if (columns)
        AutoSizeColumn(index);
      else
        AutoSizeRow(index);
      Refresh();
    }
  } else if (m_nMouseMode == MOUSE_IDLE) {
    const bool fixed = cell.row < GetFixedRowCount() || cell.col < GetFixedColumnCount();
    if (!fixed && (IsValid(m_cellLeftDown) || m_bWholeRows) && InTextArea(cell, point)) {
      OnEditCell(cell.row, cell.col, GetPointClicked(cell.row, cell.col, point), VK_LBUTTON);
    }
  }
  if (CGridCellBase* target = GetCell(cell.row, cell.col)) target->OnDblClick(GetPointClicked(cell.row, cell.col, point));
  SendMessageToParent(cell.row, cell.col, NM_DBLCLK);
}

void CGridCtrl::OnRButtonUp(QPoint point) {
  m_bRightDown = false;
  EndEditing();
  const CCellID cell = GetCellFromPt(point);
  if (!IsValid(cell)) {
    SendMessageToParent(-1, -1, NM_RCLICK);
    return;
  }
  // Taking the focus away first makes the next call a change even for the cell that had it.
  SetFocusCell(-1, -1);
  // A heading is replaced by the nearest data cell: with one fixed row and column, a click on (0,
  // 4) puts the focus on (1, 4), while the notices below still name (0, 4).
  SetFocusCell(std::max(cell.row, GetFixedRowCount()), std::max(cell.col, GetFixedColumnCount()));
  if (CGridCellBase* target = GetCell(cell.row, cell.col)) target->OnRClick(GetPointClicked(cell.row, cell.col, point));
  SendMessageToParent(cell.row, cell.col, NM_RCLICK);
}

// ====================================================================== auto-scroll, wheel

void CGridCtrl::timerEvent(QTimerEvent* event) {
  if (event->timerId() == m_scrollTimer.timerId()) {
    OnAutoScroll();
    return;
  }
  QAbstractScrollArea::timerEvent(event);
}

// Sends an arrow key without modifiers, then extends the selection to the cell at the edge. The
// vertical and horizontal tests are independent of each other, so a mouse beyond a corner scrolls
// both ways.
void CGridCtrl::OnAutoScroll() {
  const QPoint point = m_ptLastMouse;
  const CRect client = GetClientRect();
  // Clamped so that the cell is looked up inside the window: in a client 300 high, a mouse at y
  // 340 gives 299.
  const int x = std::clamp(point.x(), 0, std::max(client.right - 1, 0));
  const int y = std::clamp(point.y(), 0, std::max(client.bottom - 1, 0));
  const KeyModifiers none;
  if (point.y() >= client.bottom) {
    OnKeyDown(VK_DOWN, none);
    OnSelecting(GetCellFromPt({x, client.bottom - 1}));
  } else if (point.y() < GetFixedRowHeight()) {
    OnKeyDown(VK_UP, none);
    OnSelecting(GetCellFromPt({x, GetFixedRowHeight() + 1}));
  }
  if (point.x() >= client.right) {
    OnKeyDown(VK_RIGHT, none);
    OnSelecting(GetCellFromPt({client.right - 1, y}));
  } else if (point.x() < GetFixedColumnWidth()) {
    OnKeyDown(VK_LEFT, none);
    OnSelecting(GetCellFromPt({GetFixedColumnWidth() + 1, y}));
  }
}

void CGridCtrl::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  int requests = 0;
  int request = SB_LINEUP;
  if (m_nWheelRows == -1) {
    requests = delta / 120;
    request = requests > 0 ? SB_PAGEUP : SB_PAGEDOWN;
  } else {
    // One notch is 120. With 3 rows set, a delta of 240 gives 6 line-ups and -120 gives 3
    // line-downs; the sign picks the direction and the loop counts without it.
    requests = delta * m_nWheelRows / 120;
    request = requests > 0 ? SB_LINEUP : SB_LINEDOWN;
  }
  // Queued, so they run after this handler as posted scroll requests would.
  for (int i = 0; i < std::abs(requests); ++i) {
    QMetaObject::invokeMethod(this, [this, request] { OnVScroll(request); }, Qt::QueuedConnection);
  }
  // The base class is not called, as it would move the bar a second time.
  event->accept();
}

// ====================================================================== keyboard

bool CGridCtrl::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                     !key->modifiers().testFlag(Qt::ControlModifier);
    // QWidget::event uses Tab to change the focus before keyPressEvent would see it, so it is
    // caught here. The ShortcutOverride that comes ahead of the same key is only accepted, or the
    // key would act twice.
    if (tab && m_bTabKey) {
      if (event->type() == QEvent::KeyPress) keyPressEvent(key);
      event->accept();
      return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
      // The grid's own shortcuts win over the menu's while it has the focus.
      const unsigned vk = keys::VirtualKey(key->key());
      const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
      const bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
      if ((ctrl && (vk == 'A' || vk == 'C' || vk == 'V' || vk == 'X' || vk == VK_INSERT)) ||
          (shift && vk == VK_INSERT) || vk == VK_DELETE || vk == VK_F2) {
        // Accepting a ShortcutOverride makes Qt deliver the key as a normal KeyPress instead of
        // running a shortcut.
        event->accept();
        return true;
      }
    }
  }
  return QAbstractScrollArea::event(event);
}

void CGridCtrl::keyPressEvent(QKeyEvent* event) {
  const KeyModifiers modifiers = keys::ModifiersOf(event);
  const unsigned vk = keys::VirtualKey(event->key());
  // Shift+Delete is the old keyboard form of Cut (as Ctrl+Insert is Copy and
  // Shift+Insert Paste): the cells go to the clipboard, not only away.
  if (vk == VK_DELETE && modifiers.shift && !modifiers.ctrl) {
    if (IsValid(GetFocusCell())) OnEditCut();
    event->accept();
    return;
  }
  if (vk != 0 && OnKeyDown(vk, modifiers)) {
    event->accept();
    return;
  }
  if (const unsigned ch = keys::TypedCharacter(event); ch != 0) OnChar(ch, modifiers);
  event->accept();
}

void CGridCtrl::inputMethodEvent(QInputMethodEvent* event) {
  const QString text = event->commitString();
  // Only committed text counts, one code point at a time, so a character made of two UTF-16 units
  // stays whole.
  for (const char32_t code : text.toUcs4()) {
    if (m_nMouseMode == MOUSE_IDLE) OnEditCell(GetFocusCell().row, GetFocusCell().col, QPoint(-1, -1), TypedChar(code));
  }
  event->accept();
}

// ====================================================================== drag and drop

int CGridCtrl::DoDragDrop(std::unique_ptr<QMimeData> data) {
  auto* drag = new QDrag(this);
  // The drag takes over the data, hence release. exec returns only after the drag has ended and
  // runs events meanwhile, so this grid's own OnDrop can run inside this call.
  drag->setMimeData(data.release());
  const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  return action == Qt::MoveAction ? DROPEFFECT_MOVE : action == Qt::CopyAction ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

void CGridCtrl::OnBeginDrag() {
  if (!m_bDragDrop) return;
  const std::optional<QString> text = CopyTextFromGrid();
  if (!text) return;
  const CCellRange range = GetSelectedCellRange();
  SendMessageToParent(range.GetMinRow(), range.GetMinCol(), GVN_BEGINDRAG);
  m_nMouseMode = MOUSE_DRAGGING;
  m_bLeftDown = false;
  StopScrollTimer();
  // Being non-empty during DoDragDrop is what tells OnDrop that the text comes from this grid.
  m_dragSource = GetSelectedCells();
  m_bDropOnSelf = false;
  auto data = std::make_unique<QMimeData>();
  data->setText(*text);
  const int effect = DoDragDrop(std::move(data));
  if (effect == DROPEFFECT_MOVE) {
    std::vector<CCellID> source = m_dragSource;
    if (m_bDropOnSelf) {
      // The drop may have inserted rows: the carried cells moved down with them.
      for (const int inserted : LastInsertedRows()) {
        // Rows are taken in the order of insertion, each counted in the grid as it was then: with
        // insertions at 3 and 4, a cell in row 5 goes to 6 and then 7.
        for (CCellID& cell : source) {
          if (cell.row >= inserted) ++cell.row;
        }
      }
      const std::vector<CCellID>& written = LastPastedCells();
      // A cell that was both source and target now holds dropped text and must not be emptied.
      std::erase_if(source, [&](const CCellID& cell) {
        return std::find(written.begin(), written.end(), cell) != written.end();
      });
    }
    for (const CCellID& cell : source) ValidateAndModifyCellContents(cell.row, cell.col, QString());
  }
  m_dragSource.clear();
  m_nMouseMode = MOUSE_IDLE;
}

int CGridCtrl::OnDragEnter(const QMimeData* data, unsigned keyState, QPoint point) {
  if (!m_bDragDrop || data == nullptr || !data->hasText()) return DROPEFFECT_NONE;
  m_cellDragOver = GetCellFromPt(point, false);
  if (!IsValid(m_cellDragOver) || !IsCellEditable(m_cellDragOver)) return DROPEFFECT_NONE;
  SetItemState(m_cellDragOver.row, m_cellDragOver.col,
               GetItemState(m_cellDragOver.row, m_cellDragOver.col) | GVIS_DROPHILITED);
  RedrawCell(m_cellDragOver);
  return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

int CGridCtrl::OnDragOver(const QMimeData* data, unsigned keyState, QPoint point) {
  if (!m_bDragDrop || !m_bEditable || data == nullptr || !data->hasText()) return DROPEFFECT_NONE;
  const CCellID cell = GetCellFromPt(point, false);
  if (!IsValid(cell)) {
    OnDragLeave();
    m_cellDragOver = CCellID();
    return DROPEFFECT_NONE;
  }
  if (!IsCellEditable(cell)) return DROPEFFECT_NONE;
  if (cell != m_cellDragOver) {
    OnDragLeave();
    m_cellDragOver = cell;
    SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | GVIS_DROPHILITED);
    RedrawCell(cell);
  }
  return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

// Takes off the highlight but leaves m_cellDragOver set; OnDrop depends on that, as it calls this
// before it pastes into the cell.
void CGridCtrl::OnDragLeave() {
  if (!IsValid(m_cellDragOver)) return;
  SetItemState(m_cellDragOver.row, m_cellDragOver.col,
               GetItemState(m_cellDragOver.row, m_cellDragOver.col) & ~GVIS_DROPHILITED);
  RedrawCell(m_cellDragOver);
}

bool CGridCtrl::OnDrop(const QMimeData* data, int /*dropEffect*/, QPoint /*point*/) {
  m_nMouseMode = MOUSE_IDLE;
  if (!m_bDragDrop || !m_bEditable) return false;
  if (!IsValid(m_cellDragOver) || !IsCellEditable(m_cellDragOver)) return false;
  OnDragLeave();
  // OnBeginDrag, still waiting in DoDragDrop, reads this to know that rows may have moved.
  m_bDropOnSelf = !m_dragSource.empty();
  return PasteTextToGrid(m_cellDragOver, data, false);
}

std::unique_ptr<CImageList> CGridCtrl::CreateDragImage(QSize* size) {
  const CCellID focus = GetFocusCell();
  CRect rect;
  CGridCellBase* cell = GetCell(focus.row, focus.col);
  if (cell == nullptr || !GetCellRect(focus, &rect)) return nullptr;
  const QSize extent(rect.Width() + 1, rect.Height() + 1);
  if (size != nullptr) *size = extent;
  QPixmap image(extent);
  image.fill(toQColor(GetDefaultCell(false, false)->GetBackClr()));
  {
    // The painter must be finished before the pixmap is copied into the list, hence the inner
    // block.
    QPainter painter(&image);
    cell->Draw(&painter, focus.row, focus.col, CRect{0, 0, rect.Width(), rect.Height()}, false);
  }
  auto list = std::make_unique<CImageList>();
  list->images.push_back(image);
  return list;
}

// ====================================================================== printing

bool CGridCtrl::PrintOn(QPrinter& printer) {
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  CPrintInfo info;
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    info.m_nFromPage = static_cast<unsigned>(printer.fromPage());
    info.m_nToPage = static_cast<unsigned>(printer.toPage());
  }
  // Runs before the loop, because it can fill in info, whose page numbers the loop reads.
  OnBeginPrinting(&painter, &info);
  const unsigned first = std::max(1u, info.m_nFromPage);
  for (unsigned page = first; page <= info.m_nMaxPage; ++page) {
    if (page > first) printer.newPage();
    info.m_nCurPage = page;
    info.m_rectDraw = CRect{0, 0, printer.width(), printer.height()};
    OnPrint(&painter, &info);
  }
  OnEndPrinting(&painter, &info);
  return painter.end();
}

void CGridCtrl::PrintPreview(QWidget* parent) {
  QPrintPreviewDialog dialog(parent != nullptr ? parent : this);
  // The dialog asks again whenever its settings change, so PrintOn must be able to run several
  // times.
  connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { PrintOn(*printer); });
  dialog.exec();
}

}  // namespace grid
