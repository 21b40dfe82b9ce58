#pragma once
// Everything a grid is apart from its window: rows, columns and cells, the
// default cells, sizes, selection and focus, the geometry that maps cells to
// client pixels, the scroll arithmetic, automatic sizing and the drawing of
// the visible cells onto any QPainter. CGridCtrl puts it on the screen; tests
// and benchmarks use it directly, with a client area of their choosing.

#include "grid/CellSlot.h"
#include "grid/GridCell.h"
#include "grid/GridPolicy.h"
#include "grid/GridTypes.h"
#include "grid/SizeAxis.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <vector>

class QMimeData;
class QPainter;

namespace grid {

// One print job as the printing steps see it: the page being printed, the
// area to draw on, the pages the user asked for and the last page there is.
struct CPrintInfo {
  static constexpr unsigned kNoToPage = 0xFFFF;
  unsigned m_nCurPage = 1;
  unsigned m_nFromPage = 1;
  unsigned m_nToPage = kNoToPage;
  unsigned m_nMaxPage = kNoToPage;
  CRect m_rectDraw;
};

// Compares two cells for sorting: negative when the first sorts first.
using PFNLVCOMPARE = int (*)(const CGridCellBase* first, const CGridCellBase* second, LPARAM data);

// Standard edit commands.
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_SELECT_ALL = 57642;
// The control id of every in-place editor.
inline constexpr int IDC_INPLACE_CONTROL = 8;
// The character that ends a clipboard line whose last cell is multi-line.
inline constexpr char16_t kMultiLineRowEnd = 0x03;

class GridCore {
 public:
  // Supplies the cells of a grid in virtual mode.
  using CellCallback = std::function<bool(GV_DISPINFO* info, LPARAM arg)>;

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
  // The window the cells' editors open in (client coordinates).
  virtual QWidget* GetClientWindow() const { return GetWindow(); }
  // The view's rules: the one set here, else the owner's, else the defaults.
  void SetPolicy(const GridPolicy* policy) { m_pPolicy = policy; }
  const GridPolicy& GetPolicy() const;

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
  // The rows from fromRow on are numbered in a column: each cell's text is
  // its row plus offset, with the format, marked modified (as SetItem with
  // text and format would); the numbers are kept without strings.
  void NumberRows(int col, int fromRow, std::int64_t offset, unsigned format);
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
  int GetSelectedCount() const;
  // The selected cells, in no particular order.
  std::vector<CCellID> GetSelectedCells() const;
  void SelectAllCells();
  void SelectCells(CCellID cell, bool forceRepaint = true, bool select = true);
  void SelectRows(CCellID cell, bool forceRepaint = true, bool select = true);
  void SelectColumns(CCellID cell, bool forceRepaint = true, bool select = true);
  // Applies the mouse mode to a cell: everything, columns, rows or cells.
  void OnSelecting(const CCellID& cell);
  int GetMouseMode() const { return m_nMouseMode; }
  CCellID GetAnchorCell() const { return m_cellAnchor; }

  // ------------------------------------------------------------ keyboard
  // A key went down; false when the grid leaves it to the window.
  virtual bool OnKeyDown(unsigned key, KeyModifiers modifiers);
  // A character was typed (TypedChar, or VK_RETURN, VK_BACK, VK_TAB).
  void OnChar(unsigned ch, KeyModifiers modifiers);

  // ------------------------------------------------------------ editing
  virtual void OnEditCell(int row, int col, QPoint point, unsigned ch);
  virtual void OnEndEditCell(int row, int col, const QString& text);
  virtual bool ValidateEdit(int row, int col, const QString& text);
  // Writes a text into a cell as an edit would, with the owner's veto and
  // validation; false when nothing changed.
  bool ValidateAndModifyCellContents(int row, int col, const QString& text);
  // The end-of-edit notification of an in-place editor.
  LRESULT OnEndInPlaceEdit(GV_DISPINFO* info);
  // The modifiers held with the key that ended an edit (Shift+Tab goes back).
  void SetEndEditModifiers(KeyModifiers modifiers) { m_endEditModifiers = modifiers; }
  // The most characters the view lets a cell take (-1: no limit).
  int MaxTextLength(int row, int col) const { return GetPolicy().MaxTextLength(row, col); }

  // ------------------------------------------------------------ clipboard
  // The clipboard text of the selection; none when nothing is selected.
  virtual std::optional<QString> CopyTextFromGrid();
  virtual void CutSelectedText();
  // Writes clipboard text into the grid from a cell on.
  virtual bool PasteTextToGrid(CCellID cell, const QString& text, bool select = true);
  bool PasteTextToGrid(CCellID cell, const QMimeData* data, bool select = true);
  virtual void OnEditCut();
  virtual void OnEditCopy();
  virtual void OnEditPaste();
  virtual void OnEditSelectAll();
  bool CanCopy() const;
  bool CanCut() const;
  bool CanPaste() const;
  bool CanSelectAll() const { return m_bSelectable; }
  // The cells the last paste or drop wrote, in order.
  const std::vector<CCellID>& LastPastedCells() const { return m_lastPasted; }
  // The rows the last paste or drop inserted, each as its index when it came.
  const std::vector<int>& LastInsertedRows() const { return m_lastInserted; }

  // ------------------------------------------------------------ sorting
  bool SortItems(int col, bool ascending, LPARAM data = 0);
  bool SortItems(PFNLVCOMPARE compare, int col, bool ascending, LPARAM data = 0);
  bool SortItems(PFNLVCOMPARE compare, int col, bool ascending, LPARAM data, int low, int high);
  // The rows low..high in their sorted order.
  std::vector<int> SortedOrder(PFNLVCOMPARE compare, int col, bool ascending, LPARAM data, int low, int high) const;
  // Ordinal comparison of the two texts by character code.
  static int CompareCellText(const CGridCellBase* first, const CGridCellBase* second, LPARAM data);
  // A click on a heading: ascending, or descending when the column was just
  // sorted ascending.
  void SortByHeading(int col);
  PFNLVCOMPARE m_pfnSortCompare = nullptr;

  // ------------------------------------------------------------ printing
  virtual void OnBeginPrinting(QPainter* dc, CPrintInfo* info);
  virtual void OnPrint(QPainter* dc, CPrintInfo* info);
  virtual void OnEndPrinting(QPainter* dc, CPrintInfo* info);
  virtual void PrintRowCells(int firstCol, int endCol, int row, CRect& rect, QPainter* dc, bool& firstColumn);
  virtual void PrintColumnHeadings(QPainter* dc, CPrintInfo* info);
  virtual void PrintHeader(QPainter* dc, CPrintInfo* info);
  virtual void PrintFooter(QPainter* dc, CPrintInfo* info);
  virtual void PrintRowHeadings(QPainter* dc, CPrintInfo* info);
  int GetPrintPageCount() const { return m_nPageCount; }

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
  // The grid's window shows a wait cursor while a long selection runs.
  virtual void BeginWaitCursor() {}
  virtual void EndWaitCursor() {}
  // The title the printed header shows in its centre.
  virtual QString PrintTitle() const { return {}; }
  // The font changed (the window passes it on to what it shows).
  virtual void FontChanged(const QFont& /*font*/) {}

  void ReadSysColours();
  // Every row as high and every column as wide as the normal default cell.
  void ResetSizesToDefaultCell();
  void InvalidateBelowFixedRows();
  void ScrollBy(int bar, int request, int trackPos);
  // The cell as drawing, measuring and printing read it: its object when it
  // has one, else a stand-in of its class loaded with its text, state,
  // format and margin, valid until the next stand-in of that class and bank
  // (two banks for comparing two cells). Null without a cell.
  CGridCellBase* CellView(int row, int col, int bank = 0) const;
  // A stand-in whose margin measuring held to 4 hands it back to its slot,
  // or to its whole numbered tail when every cell of it is measured alike.
  void KeepMeasuredMargin(int row, int col, const CGridCellBase* view, bool wholeTail = false);
  // The class of a cell; null without a cell.
  const GridCellClass* ClassOf(int row, int col) const;
  static std::uint64_t SelectionKey(int row, int col);
  // Every selected cell, the selected range's too.
  std::unordered_map<std::uint64_t, CCellID> Selection() const;
  std::unordered_map<std::uint64_t, CCellID>& KeptSelection() { return m_keptSelection; }

  // Draws one pass of cells: rows [rowFrom, rowTo] starting at y, columns
  // [colFrom, colTo] starting at x, skipping what lies outside the clip box.
  void DrawCells(QPainter* dc, const CRect& clipBox, int rowFrom, int rowTo, int top, int colFrom,
                 int colTo, int left, bool clipRows, bool clipCols);
  void DrawGridLines(QPainter* dc, const CRect& visRect, const CCellRange& visible);
  QSize MeasureCell(CGridCellBase* cell, int col);
  // Row heights without shaping text that needs none (AutoSizeRow/Rows).
  struct PlainFontMetrics;
  PlainFontMetrics* MetricsOfDefaultCell(const CGridDefaultCell* def, std::vector<PlainFontMetrics>& known) const;
  int CellHeight(CGridCellBase* cell, int col, std::vector<PlainFontMetrics>& known);
  // wholeTails: per column, whether every row of its numbered tail is
  // measured in this pass (AutoSizeRows).
  int RowHeightOf(int row, std::vector<PlainFontMetrics>& known, const std::vector<char>* wholeTails = nullptr);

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
  KeyModifiers m_endEditModifiers;

  // Printing state, from OnBeginPrinting to OnEndPrinting.
  std::optional<QFont> m_printFont;
  QSize m_szPrintChar;
  int m_nPrintPageHeight = 0;
  QSize m_szLogicalPage;
  QSize m_szPaper;
  int m_nPrintPageWidth = 0;
  int m_nPrintFirstCol = 0;
  int m_nPrintRow = 0;
  int m_nPageCount = 0;
  int m_nPagesAcross = 0;

 private:
  // Pieces of the paste.
  void InsertPastedRow(int row);
  void RenumberRowHeadings(int fromRow);
  CCellID ClampedToGrid(CCellID cell) const;
  // Starts fetching the texts of rows after row, in the columns cols.
  void PrefetchRowTexts(int row, std::span<const int> cols) const;
  // The text a length limit lets into a cell.
  QString LimitedText(int row, int col, const QString& text) const;
  // The first non-fixed row at or after (before) a row with a height.
  int NextShownRow(int row, int step) const;
  int NextShownCol(int col, int step) const;
  void PrintGridLines(QPainter* dc, const CRect& rect, int row, int col, bool firstRowOfPage);
  void InitDefaultCells();
  // Cells of rows (columns) that become fixed or stop being fixed.
  void SetFixedStates(bool rows, int oldCount, int newCount);
  void ClearSelectionAndFocus();
  bool HasSelectedRange() const;
  // The selected range's cells become single selected cells (before one of
  // them leaves the selection, or rows move).
  void MaterializeSelectedRange();
  bool SelectionTouchesRows(int low, int high) const;
  // Repaints the cells of range that are visible, except those of except.
  void InvalidateVisiblePart(const CCellRange& range, const CCellRange& visible, const CCellRange& except);
  CGridCellBase* VirtualCell(int row, int col) const;
  void DestroyRowCells(int row);
  // The slot of a cell to change (none in virtual mode or outside the
  // grid); a cell of a numbered tail gets a slot of its own first.
  CellSlot* SlotAt(int row, int col) const;
  // The slot of a cell to read: for a cell of a numbered tail the one slot
  // that stands for all of them (its text is SlotText's).
  const CellSlot* ReadSlotAt(int row, int col) const;
  QString SlotText(int row, int col, const CellSlot& slot) const;
  // Column tails: the rows of a column from some row on that are alike are
  // kept as one slot: new empty cells, or cells NumberRows numbered (the
  // number of each made from its row when read). A cell of the tail that
  // changes gets a slot of its own beside it; when many do, or rows move,
  // every cell of the tail does.
  struct ColumnTail {
    int from = -1;  // first row of the tail; -1 for none
    bool numbered = false;
    std::int64_t offset = 0;
    CellSlot like;  // text (unless numbered), class, state, format and margin of every cell of it
    std::map<int, CellSlot> changed;  // the cells with slots of their own, by row
  };
  ColumnTail* TailOf(int col) const;
  bool InTail(int row, int col) const;
  // Slots of their own for the tail's rows before row (all of them).
  void ExpandTailUpTo(int col, int row) const;
  void ExpandTail(int col) const;
  void ExpandTails() const;
  // Whether the slots of rows from..to-1 of a column could be cells of a
  // tail like this slot (their text and format aside).
  bool SlotsAlike(int col, int from, int to, const CellSlot& like) const;
  // New rows from m_nRows to count, as a tail where they can be one.
  void AppendRows(int count);
  // The slot of its own of a cell of a tail, made from the tail's when it
  // has none (or every cell of the tail gets one, when many have).
  CellSlot* ChangedTailSlot(int row, int col) const;
  // A new cell as CreateCell makes it, kept as a slot while its class is a
  // plain cell's.
  CellSlot NewSlot(int row, int col);
  // The index slots name a class by; kNoClass for a class whose cells are
  // always objects.
  std::uint8_t ClassIndexOf(const GridCellClass& cellClass);
  // The object of a slot's cell, made now when it has none.
  CGridCellBase* Materialise(CellSlot& slot, int row, int col) const;
  // The state a cell keeps (without the selected range's bit), and setting it.
  unsigned StoredState(int row, int col) const;
  void StoreState(int row, int col, unsigned state);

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
  // The cells column by column, one slot per row (none in virtual mode).
  mutable std::vector<std::vector<CellSlot>> m_cells;
  mutable std::vector<ColumnTail> m_tails;  // one per column
  // The classes the slots name by index.
  std::vector<const GridCellClass*> m_cellClasses;
  // Stand-ins of the cells without objects, per bank and class index.
  mutable std::vector<std::unique_ptr<CGridCellBase>> m_cellViews[2];
  CCellID m_cellTopLeft;
  // The selection: a rectangle kept as a range (select all, a dragged block,
  // rows, columns), plus single cells outside it. A cell of the range does
  // not carry GVIS_SELECTED itself; GetItemState and IsCellSelected add it.
  static constexpr CCellRange kNoRange{0, 0, -1, -1};
  CCellRange m_selRange = kNoRange;
  std::unordered_map<std::uint64_t, CCellID> m_selection;
  std::unordered_map<std::uint64_t, CCellID> m_keptSelection;
  bool m_bSortAscending = true;
  int m_nSortCol = -1;

  QSize m_windowSize;
  int m_nID = 0;
  IGridOwner* m_pOwner = nullptr;
  const GridPolicy* m_pPolicy = nullptr;
  std::vector<CCellID> m_lastPasted;
  std::vector<int> m_lastInserted;
  mutable std::unique_ptr<CGridCellBase> m_pVirtualCell;  // the cell virtual mode hands out
};

}  // namespace grid
