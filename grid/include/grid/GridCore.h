#pragma once
// Everything a grid is apart from its window: rows, columns and cells, the
// default cells, sizes, selection and focus, the geometry that maps cells to
// client pixels, the scroll arithmetic, automatic sizing and the drawing of
// the visible cells onto any QPainter. CGridCtrl puts it on the screen; tests
// and benchmarks use it directly, with a client area of their choosing.

#include "grid/GridCell.h"
#include "grid/GridTypes.h"
#include "grid/SizeAxis.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;

namespace grid {

class GridCore {
 public:
  // Supplies the cells of a grid in virtual mode.
  using CellCallback = std::function<bool(GV_DISPINFO* info, LPARAM arg)>;
  using GridRow = std::vector<std::unique_ptr<CGridCellBase>>;

  explicit GridCore(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
  GridCore(const GridCore&) = delete;
  GridCore& operator=(const GridCore&) = delete;
  virtual ~GridCore();

  // ------------------------------------------------------------ window
  // Whether the grid is on a window (drawing, measuring and notifications
  // need one).
  virtual bool HasWindow() const { return false; }
  virtual QWidget* GetWindow() const { return nullptr; }
  // The client area: the window's area less the scroll bars shown.
  CRect GetClientRect() const;
  // The window's area without scroll bars; the window sets it on every resize.
  void SetWindowSize(QSize size);
  QSize GetWindowSize() const { return m_windowSize; }
  // Text can be measured: the grid is on a window and fonts are available.
  bool CanMeasure() const;
  int GetDlgCtrlID() const { return m_nID; }
  void SetDlgCtrlID(int id) { m_nID = id; }
  // The window that hears the notifications; without one the grid's parent,
  // when it is an IGridOwner.
  void SetOwner(IGridOwner* owner) { m_pOwner = owner; }
  virtual IGridOwner* GetOwnerSink() const { return m_pOwner; }

  // ------------------------------------------------------------ rows, columns
  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  int GetFixedRowCount() const { return m_nFixedRows; }
  int GetFixedColumnCount() const { return m_nFixedCols; }
  bool SetRowCount(int count);
  bool SetColumnCount(int count);
  bool SetFixedRowCount(int count);
  bool SetFixedColumnCount(int count);
  int GetRowHeight(int row) const { return m_anRowHeight.Size(row); }
  int GetColumnWidth(int col) const { return m_anColWidth.Size(col); }
  bool SetRowHeight(int row, int height);
  bool SetColumnWidth(int col, int width);
  int InsertRow(const QString& heading, int row = -1);
  bool DeleteRow(int row);
  bool DeleteAllItems();

  // ------------------------------------------------------------ cells
  CGridCellBase* GetCell(int row, int col) const;
  CGridDefaultCell* GetDefaultCell(bool fixedRow, bool fixedCol) const;
  virtual std::unique_ptr<CGridCellBase> CreateCell(int row, int col);
  virtual void DestroyCell(int row, int col);
  bool SetCellType(int row, int col, const GridCellClass& cellClass);
  // The class new cells are made of.
  void SetDefaultCellType(const GridCellClass& cellClass) { m_pCellClass = &cellClass; }
  bool GetItem(GV_ITEM* item) const;
  bool SetItem(const GV_ITEM* item);
  QString GetItemText(int row, int col) const;
  bool SetItemText(int row, int col, const QString& text);
  unsigned GetItemState(int row, int col) const;
  bool SetItemState(int row, int col, unsigned state);
  COLORREF GetItemBkColour(int row, int col) const;
  bool SetItemBkColour(int row, int col, COLORREF colour);
  void SetModified(bool modified = true, int row = -1, int col = -1);
  bool IsValid(int row, int col) const { return row >= 0 && row < m_nRows && col >= 0 && col < m_nCols; }
  bool IsValid(const CCellID& cell) const { return IsValid(cell.row, cell.col); }
  bool IsValid(const CCellRange& range) const;
  bool IsCellEditable(int row, int col) const;
  bool IsCellEditable(const CCellID& cell) const { return IsCellEditable(cell.row, cell.col); }
  bool IsItemEditing(int row, int col) const;
  bool IsCellSelected(int row, int col) const;
  bool IsCellSelected(const CCellID& cell) const { return IsCellSelected(cell.row, cell.col); }
  virtual void EndEditing();

  // Virtual mode: the grid stores no cells and asks the callback (or, without
  // one, the owner with GVN_GETDISPINFO) for each.
  void SetVirtualMode(bool virtualMode);
  bool GetVirtualMode() const { return m_bVirtual; }
  void SetCallbackFunc(CellCallback callback, LPARAM arg);

  // ------------------------------------------------------------ focus, selection
  CCellID GetFocusCell() const { return m_cellFocus; }
  CCellID SetFocusCell(int row, int col);
  CCellID SetFocusCell(CCellID cell) { return SetFocusCell(cell.row, cell.col); }
  void SetSelectedRange(const CCellRange& range, bool forceRepaint = false, bool select = true);
  void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool forceRepaint = false,
                        bool select = true) {
    SetSelectedRange(CCellRange(minRow, minCol, maxRow, maxCol), forceRepaint, select);
  }
  void ResetSelectedRange();
  CCellRange GetSelectedCellRange() const;
  int GetSelectedCount() const { return static_cast<int>(m_selection.size()); }

  // ------------------------------------------------------------ sorting marks
  int GetSortColumn() const { return m_nSortCol; }
  void SetSortColumn(int col);
  bool GetSortAscending() const { return m_bSortAscending; }
  void SetSortAscending(bool ascending) { m_bSortAscending = ascending; }

  // ------------------------------------------------------------ fonts, colours
  // The font of the four default cells (and so of every cell without its own).
  void SetFont(const QFont& font, bool redraw = true);
  QFont GetFont() const { return m_defCell.GetFontObject(); }
  // The system colours changed: default colours follow them.
  void OnSysColorChange();

  // ------------------------------------------------------------ geometry
  int GetFixedRowHeight() const { return static_cast<int>(m_anRowHeight.Prefix(m_nFixedRows)); }
  int GetFixedColumnWidth() const { return static_cast<int>(m_anColWidth.Prefix(m_nFixedCols)); }
  int GetVirtualHeight() const { return static_cast<int>(m_anRowHeight.Total()); }
  int GetVirtualWidth() const { return static_cast<int>(m_anColWidth.Total()); }
  bool GetCellOrigin(int row, int col, QPoint* point);
  bool GetCellRect(int row, int col, CRect* rect);
  bool GetCellRect(const CCellID& cell, CRect* rect) { return GetCellRect(cell.row, cell.col, rect); }
  CCellID GetCellFromPt(QPoint point, bool allowFixedCells = true);
  QPoint GetPointClicked(int row, int col, QPoint point);
  CCellID GetTopleftNonFixedCell(bool forceRecalculation = false);
  CCellRange GetVisibleNonFixedCellRange(CRect* rect = nullptr, bool forceRecalculation = false);
  bool IsCellVisible(int row, int col);
  bool IsCellVisible(const CCellID& cell) { return IsCellVisible(cell.row, cell.col); }
  void EnsureVisible(int row, int col);
  void EnsureVisible(const CCellID& cell) { EnsureVisible(cell.row, cell.col); }

  // ------------------------------------------------------------ scrolling
  void ResetScrollBars();
  int GetScrollPos32(int bar) const { return bar == SB_VERT ? m_nVScrollPos : m_nHScrollPos; }
  bool SetScrollPos32(int bar, int pos, bool redraw = true);
  // The largest position the bar can reach (range less page, plus one).
  int GetScrollLimit(int bar) const;
  int GetScrollPage(int bar) const { return bar == SB_VERT ? m_nVScrollPage : m_nHScrollPage; }
  int GetScrollRange(int bar) const { return bar == SB_VERT ? m_nVertRange : m_nHorzRange; }
  int GetScrollBarState() const { return m_nScrollBars; }
  void OnVScroll(int request, int trackPos = 0);
  void OnHScroll(int request, int trackPos = 0);

  // ------------------------------------------------------------ drawing
  bool RedrawCell(int row, int col, QPainter* dc = nullptr);
  bool RedrawCell(const CCellID& cell, QPainter* dc = nullptr) { return RedrawCell(cell.row, cell.col, dc); }
  bool InvalidateCellRect(int row, int col);
  void Refresh();
  virtual void OnDraw(QPainter* dc, const CRect& clipBox);
  void EraseBkgnd(QPainter* dc, const CRect& clipBox);
  bool AutoSizeRow(int row, bool resetScroll = true);
  void AutoSizeRows();
  bool AutoSizeColumn(int col, unsigned autoSizeStyle = 0, bool resetScroll = true);

  // ------------------------------------------------------------ notifications
  LRESULT SendMessageToParent(int row, int col, int code) const;
  LRESULT SendDisplayRequestToParent(GV_DISPINFO* info) const;
  LRESULT SendCacheHintToParent(const CCellRange& range) const;

  // ------------------------------------------------------------ settings
  COLORREF m_crBackground;
  COLORREF m_crGridLines = RGB(0xC0, 0xC0, 0xC0);
  COLORREF m_crTipBack = CLR_DEFAULT;
  COLORREF m_crTipText = CLR_DEFAULT;
  int m_nGridLineMode = GRID_LINES_BOTH;
  bool m_bEditable = true;
  bool m_bModified = false;
  bool m_bDragDrop = false;
  bool m_bWholeRows = false;
  bool m_bOneRowOnly = false;
  bool m_bOneColumnOnly = false;
  bool m_bRedrawOn = true;
  bool m_bSelectable = true;
  bool m_bRowHeaderSelection = true;
  bool m_bColumnHeaderSelection = true;
  bool m_bHeaderSort = false;
  bool m_bTabKey = true;
  bool m_bOffscreenPaint = true;
  bool m_bTipsOn = true;
  bool m_bPrintAsScreen = false;
  bool m_bReopenHiddenCols = true;
  bool m_bReopenHiddenRows = true;
  bool m_bDragHideCols = true;
  bool m_bDragHideRows = true;
  bool m_bMarkFocusHeadings = true;
  bool m_bFocusFrame = true;
  unsigned m_nAutoWidthRows = AUTOSIZE_BOTH;
  int m_nScrollTimerMs = 25;
  int m_nDividerGrab = 3;
  bool m_bRowSizing = true;
  bool m_bColSizing = true;
  int m_nWheelRows;
  bool m_bPrintColours = true;
  int m_nHeaderLines = 2;
  int m_nFooterLines = 2;
  int m_nLeftMarginChars = 4;
  int m_nRightMarginChars = 4;
  int m_nGapLines = 1;
  const CImageList* m_pImages = nullptr;  // not owned

  // The system colours as last read (the window colour, its text, the button
  // face and shadow).
  COLORREF GetSysWindowText() const { return m_crSysWindowText; }
  COLORREF GetSysWindow() const { return m_crSysWindow; }
  COLORREF GetSysButtonFace() const { return m_crSysButtonFace; }

 protected:
  // Marks part of the client area (or all of it, null) for repainting.
  virtual void InvalidateRect(const CRect* /*rect*/) {}
  // The scroll ranges, pages, positions or shown bars changed.
  virtual void ScrollStateChanged() {}
  virtual void HideTitleTip() {}
  // Width of a vertical scroll bar (height of a horizontal one).
  virtual int ScrollBarExtent() const;
  // The font changed (the window passes it on to what it shows).
  virtual void FontChanged(const QFont& /*font*/) {}

  void ReadSysColours();
  // Every row as high and every column as wide as the normal default cell.
  void ResetSizesToDefaultCell();
  void InvalidateBelowFixedRows();
  void ScrollBy(int bar, int request, int trackPos);
  GridRow* RowAt(int row) const;
  static std::uint64_t SelectionKey(int row, int col);
  std::unordered_map<std::uint64_t, CCellID>& Selection() { return m_selection; }
  std::unordered_map<std::uint64_t, CCellID>& KeptSelection() { return m_keptSelection; }

  // Draws one pass of cells: rows [rowFrom, rowTo] starting at y, columns
  // [colFrom, colTo] starting at x, skipping what lies outside the clip box.
  void DrawCells(QPainter* dc, const CRect& clipBox, int rowFrom, int rowTo, int top, int colFrom,
                 int colTo, int left, bool clipRows, bool clipCols);
  void DrawGridLines(QPainter* dc, const CRect& visRect, const CCellRange& visible);
  QSize MeasureCell(CGridCellBase* cell, int col);

  // Mouse and drag state, kept for the mouse, keyboard and editing handlers.
  int m_nMouseMode = MOUSE_IDLE;
  bool m_bLeftDown = false;
  bool m_bRightDown = false;
  QPoint m_ptLeftDown;
  QPoint m_ptLastMouse;
  CCellID m_cellLeftDown;
  CCellID m_cellAnchor;
  CCellID m_cellFocus;
  CCellID m_cellDragOver;
  int m_nScrollTimer = 0;

 private:
  void InitDefaultCells();
  // Cells of rows (columns) that become fixed or stop being fixed.
  void SetFixedStates(bool rows, int oldCount, int newCount);
  void ClearSelectionAndFocus();
  CGridCellBase* VirtualCell(int row, int col) const;
  void DestroyRowCells(int row);

  COLORREF m_crSysWindowText = 0;
  COLORREF m_crSysWindow = 0;
  COLORREF m_crSysButtonFace = 0;
  COLORREF m_crSysButtonShadow = 0;

  bool m_bVirtual = false;
  LPARAM m_lCallbackArg = 0;
  CellCallback m_pfnCellCallback;
  int m_nRows = 0;
  int m_nFixedRows = 0;
  int m_nCols = 0;
  int m_nFixedCols = 0;
  SizeAxis m_anRowHeight;
  SizeAxis m_anColWidth;
  int m_nVertRange = 0;
  int m_nHorzRange = 0;
  int m_nVScrollPos = 0;
  int m_nHScrollPos = 0;
  int m_nVScrollPage = 0;
  int m_nHScrollPage = 0;
  int m_nScrollBars = 0;
  const GridCellClass* m_pCellClass;
  mutable CGridDefaultCell m_defCell;
  mutable CGridDefaultCell m_defFixedColCell;
  mutable CGridDefaultCell m_defFixedRowCell;
  mutable CGridDefaultCell m_defCornerCell;
  std::vector<std::unique_ptr<GridRow>> m_rows;
  CCellID m_cellTopLeft;
  std::unordered_map<std::uint64_t, CCellID> m_selection;
  std::unordered_map<std::uint64_t, CCellID> m_keptSelection;
  bool m_bSortAscending = true;
  int m_nSortCol = -1;

  QSize m_windowSize;
  int m_nID = 0;
  IGridOwner* m_pOwner = nullptr;
  mutable std::unique_ptr<CGridCellBase> m_pVirtualCell;  // the cell virtual mode hands out
};

}  // namespace grid
