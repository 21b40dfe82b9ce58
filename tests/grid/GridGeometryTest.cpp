// Where cells lie on the client area, what is visible, how the scroll bars
// follow the content and how scrolling moves it.
#include "TestGrid.h"
#include "grid/GridCellMultiLine.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <set>

using namespace grid;
using gridtest::TestGrid;

namespace {

// 100 rows of 20 pixels and 5 columns of 100 pixels, one fixed row and
// column, in a 400 x 300 window: both scroll bars are needed.
std::unique_ptr<TestGrid> standardGrid() {
  // The counts include the fixed row and column, so 99 rows and 4 columns scroll.
  auto grid = std::make_unique<TestGrid>(100, 5, 1, 1);
  grid->SetSizes(20, 100);
  return grid;
}

// Cells that remember where they were drawn and whether they were asked to
// end an edit.
std::set<int> drawnRows;
// Both records are global because the grid creates the cells itself through their class. They
// outlive a single test, so each test resets the one it reads first.
int endEdits = 0;

class ProbeCell : public CGridCell {
 public:
  // The class record is a function-local static, so there is one object for as long as the program
  // runs. It holds the factory the grid makes cells with and a link to the base class.
  static const GridCellClass& Class() {
    static const GridCellClass cls{
        "ProbeCell", []() -> std::unique_ptr<CGridCellBase> { return std::make_unique<ProbeCell>(); },
        &CGridCell::Class()};
    return cls;
  }
  // Without this override the cell would report the class of its base.
  const GridCellClass& GetRuntimeClass() const override { return Class(); }
  bool Draw(QPainter* dc, int row, int col, CRect rect, bool erase) override {
    // The row is noted before the normal drawing, so it counts whatever the base class does with
    // it.
    drawnRows.insert(row);
    return CGridCell::Draw(dc, row, col, rect, erase);
  }
  // Counts and does nothing else, so the tests see the request without an editor being open.
  void EndEdit() override { ++endEdits; }
};

}  // namespace

// 100 rows of 20 give 2000 and 5 columns of 100 give 500. Both bars are shown and take 16 pixels
// each, which leaves 384 x 284 of the 400 x 300 window.
TEST(GridGeometry, SizesAddUp) {
  auto grid = standardGrid();
  EXPECT_EQ(grid->GetFixedRowHeight(), 20);
  EXPECT_EQ(grid->GetFixedColumnWidth(), 100);
  EXPECT_EQ(grid->GetVirtualHeight(), 2000);
  EXPECT_EQ(grid->GetVirtualWidth(), 500);
  EXPECT_EQ(grid->GetClientRect(), (CRect{0, 0, 384, 284}));
}

struct PointCase {
  int x, y;
  // False makes a hit in the fixed row or column count as no row or column there.
  bool allowFixed;
  // Row and column are found independently, and -1 stands for the one that was not hit.
  CCellID want;
};

class GridCellFromPoint : public ::testing::TestWithParam<PointCase> {};

TEST_P(GridCellFromPoint, MapsPixelsToCells) {
  auto grid = standardGrid();
  const PointCase& c = GetParam();
  EXPECT_EQ(grid->GetCellFromPt(QPoint(c.x, c.y), c.allowFixed), c.want);
}

// The point (520, 50) lies beyond the 500 pixels of columns but still in row 50 / 20 = 2. The
// points on either side of a cell border check that a cell owns its first pixel and not the first
// one of its neighbour.
INSTANTIATE_TEST_SUITE_P(
    Table, GridCellFromPoint,
    ::testing::Values(PointCase{5, 5, true, {0, 0}},          // the corner
                      PointCase{50, 30, true, {1, 0}},        // inside the fixed column
                      PointCase{50, 30, false, {1, -1}},      // ... only when fixed cells count
                      PointCase{150, 5, false, {-1, 1}},      // inside the fixed row
                      PointCase{150, 30, true, {1, 1}},
                      PointCase{199, 39, true, {1, 1}},       // last pixel of a cell
                      PointCase{200, 40, true, {2, 2}},       // first pixel of the next
                      PointCase{450, 1990, true, {99, 4}},    // beyond the client, still cells
                      PointCase{520, 50, true, {2, -1}},      // right of the last column
                      PointCase{150, 2005, true, {-1, 1}},    // below the last row
                      PointCase{-1, -1, true, {-1, -1}}));

TEST(GridGeometry, OriginsFollowTheScrollPosition) {
  auto grid = standardGrid();
  // 40 pixels hide rows 1 and 2, so row 3 comes right below the fixed row. Row 5 is two rows
  // further down, at 20 + 2 * 20 = 60.
  grid->SetScrollPos32(SB_VERT, 40);
  EXPECT_EQ(grid->GetTopleftNonFixedCell(), CCellID(3, 1));
  QPoint origin;
  ASSERT_TRUE(grid->GetCellOrigin(5, 2, &origin));
  EXPECT_EQ(origin, QPoint(200, 60));
  EXPECT_FALSE(grid->GetCellOrigin(2, 2, &origin));  // scrolled away
  ASSERT_TRUE(grid->GetCellOrigin(0, 2, &origin));   // fixed rows stay
  EXPECT_EQ(origin, QPoint(200, 0));
  CRect rect;
  ASSERT_TRUE(grid->GetCellRect(5, 2, &rect));
  // Right and bottom are the last pixels inside the cell: 200 + 100 - 1 and 60 + 20 - 1.
  EXPECT_EQ(rect, (CRect{200, 60, 299, 79}));
  // The point is relative to the cell's origin, 210 - 200 and 65 - 60; a cell that is scrolled
  // away gives (0, 0).
  EXPECT_EQ(grid->GetPointClicked(5, 2, QPoint(210, 65)), QPoint(10, 5));
  EXPECT_EQ(grid->GetPointClicked(2, 2, QPoint(210, 65)), QPoint(0, 0));
  // A position inside a row rounds up to the next row start.
  grid->SetScrollPos32(SB_VERT, 45);
  EXPECT_EQ(grid->GetTopleftNonFixedCell().row, 4);
}

TEST(GridGeometry, VisibleRangeEndsAtTheClientEdge) {
  auto grid = standardGrid();
  CRect rect;
  // Cells cut off by the edge count as visible. Row 14 starts at 280 and column 3 at 300, both
  // inside 384 x 284, while row 15 starts at 300 and column 4 at 400.
  EXPECT_EQ(grid->GetVisibleNonFixedCellRange(&rect), CCellRange(1, 1, 14, 3));
  EXPECT_EQ(rect, (CRect{0, 0, 384, 284}));
  EXPECT_TRUE(grid->IsCellVisible(14, 3));
  EXPECT_FALSE(grid->IsCellVisible(15, 1));
  EXPECT_FALSE(grid->IsCellVisible(1, 4));
  EXPECT_TRUE(grid->IsCellVisible(-1, 1));  // a negative fixed row counts as visible

  // 60 x 200 pixels of cells need no bars, so the rectangle ends with the cells.
  TestGrid small(3, 2, 1, 1);
  small.SetSizes(20, 100);
  EXPECT_EQ(small.GetVisibleNonFixedCellRange(&rect), CCellRange(1, 1, 2, 1));
  EXPECT_EQ(rect, (CRect{0, 0, 200, 60}));  // the cells end before the client does
}

struct BarsCase {
  // Rows and columns include the fixed ones; the single fixed row is set in the test body.
  int rows, cols, fixedCols, colWidth;
  // A range is the last pixel of the scrolled content and a page is the part of the client it has
  // to itself. Both are 0 for a bar that is not shown.
  int wantBars, wantVRange, wantVPage, wantHRange, wantHPage;
};

class GridScrollBars : public ::testing::TestWithParam<BarsCase> {};

TEST_P(GridScrollBars, FollowTheContent) {
  const BarsCase& c = GetParam();
  TestGrid grid(c.rows, c.cols, 1, c.fixedCols);
  grid.SetSizes(20, c.colWidth);
  EXPECT_EQ(grid.GetScrollBarState(), c.wantBars);
  EXPECT_EQ(grid.GetScrollRange(SB_VERT), c.wantVRange);
  EXPECT_EQ(grid.GetScrollPage(SB_VERT), c.wantVPage);
  EXPECT_EQ(grid.GetScrollRange(SB_HORZ), c.wantHRange);
  EXPECT_EQ(grid.GetScrollPage(SB_HORZ), c.wantHPage);
}

// 99 scrolling rows of 20 are 1980 pixels, so the range is 1979. The page is 300 - 20 = 280 with
// only the vertical bar, and 284 - 20 = 264 when the horizontal bar takes its 16 pixels too. In
// the last case four fixed columns use all 400 pixels, so even the 100 rows get no bar.
INSTANTIATE_TEST_SUITE_P(
    Table, GridScrollBars,
    ::testing::Values(BarsCase{10, 2, 1, 100, 0, 0, 0, 0, 0},                       // everything fits
                      BarsCase{100, 2, 1, 100, SCROLLBAR_VERT, 1979, 280, 0, 0},    // too tall
                      BarsCase{10, 6, 1, 100, SCROLLBAR_HORZ, 0, 0, 499, 300},      // too wide
                      BarsCase{100, 5, 1, 100, SCROLLBAR_VERT | SCROLLBAR_HORZ, 1979, 264, 399, 284},
                      BarsCase{100, 5, 4, 100, 0, 0, 0, 0, 0}));                    // fixed columns fill it

TEST(GridGeometry, ScrollPositionsStopWhereTheLastRowIsShown) {
  auto grid = standardGrid();
  grid->OnVScroll(SB_BOTTOM);
  // The content less one page is 1716. That lies inside a row and is rounded up to 1720, so row 99
  // covers 260 to 279 and is shown in full.
  EXPECT_EQ(grid->GetScrollPos32(SB_VERT), 1980 - 264);
  CRect rect;
  ASSERT_TRUE(grid->GetCellRect(99, 1, &rect));
  EXPECT_LE(rect.bottom, grid->GetClientRect().bottom);
}

TEST(GridGeometry, LineDownOnTheLastPositionDoesNotRedraw) {
  auto grid = standardGrid();
  grid->OnVScroll(SB_BOTTOM);
  // The jump to the bottom has recorded a repaint of its own, which must not be counted below.
  grid->invalidated.clear();
  // The position cannot grow any further, and a repaint without movement would only cost time and
  // flicker.
  grid->OnVScroll(SB_LINEDOWN);
  EXPECT_TRUE(grid->invalidated.empty());
}

TEST(GridGeometry, ScrollingRepaintsBelowTheFixedRowsOnlyExceptJumps) {
  auto grid = standardGrid();
  grid->invalidated.clear();
  grid->OnVScroll(SB_LINEDOWN);
  ASSERT_EQ(grid->invalidated.size(), 1u);
  // The rectangle starts below the fixed row but at x = 0, because the row headings in the fixed
  // column move with their rows.
  EXPECT_EQ(grid->invalidated[0], (CRect{0, 20, 384, 284}));
  EXPECT_EQ(grid->GetScrollPos32(SB_VERT), 20);

  grid->invalidated.clear();
  grid->OnHScroll(SB_LINERIGHT);
  ASSERT_EQ(grid->invalidated.size(), 1u);
  // Sideways it is the other way round: the fixed column stays, and the column headings move
  // along.
  EXPECT_EQ(grid->invalidated[0], (CRect{100, 0, 384, 284}));

  grid->invalidated.clear();
  grid->OnVScroll(SB_TOP);
  ASSERT_EQ(grid->invalidated.size(), 1u);
  // An entry without a rectangle stands for a repaint of everything.
  EXPECT_FALSE(grid->invalidated[0].has_value());  // the whole window
}

struct ScrollCase {
  int request;
  // Matters for the two thumb requests; the other cases pass 0.
  int trackPos;
  int start;
  int want;
};

class GridVScroll : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(GridVScroll, MovesThePosition) {
  auto grid = standardGrid();
  // The start is set directly, so the one request is all that OnVScroll has to answer for.
  grid->SetScrollPos32(SB_VERT, GetParam().start);
  grid->OnVScroll(GetParam().request, GetParam().trackPos);
  EXPECT_EQ(grid->GetScrollPos32(SB_VERT), GetParam().want);
}

// A page is 284 - 20 = 264, so page up from 300 gives 36 and from 100 stops at 0. The largest
// position is 1980 - 264 = 1716, where a thumb position of 99999 ends as well. SB_ENDSCROLL leaves
// the position alone.
INSTANTIATE_TEST_SUITE_P(Table, GridVScroll,
                         ::testing::Values(ScrollCase{SB_LINEDOWN, 0, 0, 20},
                                           ScrollCase{SB_LINEUP, 0, 60, 40},
                                           ScrollCase{SB_LINEUP, 0, 0, 0},
                                           ScrollCase{SB_PAGEDOWN, 0, 0, 264},   // client less fixed rows
                                           ScrollCase{SB_PAGEUP, 0, 300, 36},
                                           ScrollCase{SB_PAGEUP, 0, 100, 0},
                                           ScrollCase{SB_THUMBTRACK, 555, 0, 555},
                                           ScrollCase{SB_THUMBPOSITION, 99999, 0, 1716},
                                           ScrollCase{SB_BOTTOM, 0, 0, 1716},
                                           ScrollCase{SB_TOP, 0, 500, 0},
                                           ScrollCase{SB_ENDSCROLL, 0, 500, 500}));

TEST(GridGeometry, ThumbMovesInsideARowDoNotRepaint) {
  auto grid = standardGrid();
  grid->SetScrollPos32(SB_VERT, 41);  // top row 4
  grid->invalidated.clear();
  // Positions 41 to 60 all round up to row 4, so the picture does not change. 61 brings row 5 to
  // the top, and that needs the one repaint.
  grid->OnVScroll(SB_THUMBTRACK, 55);  // still top row 4
  EXPECT_TRUE(grid->invalidated.empty());
  grid->OnVScroll(SB_THUMBTRACK, 61);
  EXPECT_EQ(grid->invalidated.size(), 1u);
}

TEST(GridGeometry, HiddenRowsAreNeitherScrolledOverNorDrawnNorResized) {
  TestGrid grid;
  // Set before there are any rows and columns, so that the cells made for them are probes.
  grid.SetDefaultCellType(ProbeCell::Class());
  grid.SetRowCount(50);
  grid.SetColumnCount(3);
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(1);
  grid.SetSizes(20, 100);
  // A height of 0 is what hides a row.
  grid.SetRowHeight(3, 0);

  std::vector<int> positions;
  for (int step = 0; step < 4; ++step) {
    // The third step starts with the hidden row 3 at the top. Counting it as a line would add 0
    // and leave the position at 40, and the scroll bar would seem stuck.
    grid.OnVScroll(SB_LINEDOWN);
    positions.push_back(grid.GetScrollPos32(SB_VERT));
  }
  EXPECT_EQ(positions, (std::vector<int>{20, 40, 60, 80}));  // every step one visible row

  // Back at the top, rows 2 and 4 are in view, so a missing row 3 is due to its height and not to
  // scrolling.
  grid.OnVScroll(SB_TOP);
  drawnRows.clear();
  QImage image(400, 300, QImage::Format_RGB32);
  QPainter painter(&image);
  grid.OnDraw(&painter, CRect{0, 0, 400, 300});
  EXPECT_EQ(drawnRows.count(3), 0u);
  EXPECT_EQ(drawnRows.count(2), 1u);
  EXPECT_EQ(drawnRows.count(4), 1u);

  // Fitting the rows to their text must not bring a hidden row back.
  grid.AutoSizeRows();
  EXPECT_EQ(grid.GetRowHeight(3), 0);
  EXPECT_GT(grid.GetRowHeight(2), 0);
}

TEST(GridGeometry, DrawingTouchesOnlyTheVisibleRows) {
  TestGrid grid;
  grid.SetDefaultCellType(ProbeCell::Class());
  grid.SetRowCount(10000);
  grid.SetColumnCount(3);
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(1);
  grid.SetSizes(20, 100);
  // 100000 / 20 = 5000 rows are scrolled away below the fixed row.
  grid.SetScrollPos32(SB_VERT, 100000);  // top row 5001
  drawnRows.clear();
  QImage image(400, 300, QImage::Format_RGB32);
  QPainter painter(&image);
  grid.OnDraw(&painter, CRect{0, 0, 400, 300});
  ASSERT_FALSE(drawnRows.empty());
  // The set is ordered, so the fixed row 0 comes first and then the top row. Had the drawing
  // walked through the rows above, one of them would stand here instead of 5001.
  EXPECT_EQ(*drawnRows.begin(), 0);
  EXPECT_EQ(*std::next(drawnRows.begin()), 5001);
  // The fixed row and 14 more fill the 300 pixels, so 16 leaves room for one row extra, far from
  // the 10000 there are.
  EXPECT_LE(drawnRows.size(), 16u);
}

TEST(GridGeometry, ScrollingEndsAnOpenEditFirst) {
  TestGrid grid(40, 3, 1, 1);
  grid.SetSizes(20, 100);
  grid.SetCellType(5, 1, ProbeCell::Class());
  // The probe is the focus cell, which is the one asked to end its edit. The editor lies over its
  // cell and would stay behind if the content moved first.
  grid.SetFocusCell(5, 1);
  endEdits = 0;
  grid.tipsHidden = 0;
  grid.OnVScroll(SB_LINEDOWN);
  EXPECT_EQ(endEdits, 1);
  EXPECT_EQ(grid.tipsHidden, 1);
  // Three columns of 100 fit in the window, so nothing can move sideways, and still the edit is
  // ended.
  grid.OnHScroll(SB_PAGERIGHT);
  EXPECT_EQ(endEdits, 2);
}

TEST(GridGeometry, FixedColumnsFillingTheWidthHideBothBars) {
  TestGrid grid(200, 6, 1, 3);
  grid.SetSizes(20, 150);  // fixed columns 450 wide in a 400 window
  EXPECT_EQ(grid.GetScrollBarState(), 0);
  // The 200 rows are far too tall, yet the vertical range is 0 as well, since no scrolling cell
  // could be seen.
  EXPECT_EQ(grid.GetScrollRange(SB_VERT), 0);
}

TEST(GridGeometry, EnsureVisibleScrollsAFarCellFullyIn) {
  auto grid = standardGrid();
  // The cell is outside the client in both directions, so both positions have to change.
  grid->EnsureVisible(90, 4);
  EXPECT_TRUE(grid->IsCellVisible(90, 4));
  CRect rect;
  // IsCellVisible also accepts a cell that is cut off, so the edges are compared to prove that all
  // of it is shown.
  ASSERT_TRUE(grid->GetCellRect(90, 4, &rect));
  const CRect client = grid->GetClientRect();
  EXPECT_LE(rect.bottom, client.bottom);
  EXPECT_LE(rect.right, client.right);
  EXPECT_FALSE(grid->IsCellVisible(1, 1));
  // Going back has to undo the scrolling in both directions.
  grid->EnsureVisible(1, 1);
  EXPECT_EQ(grid->GetTopleftNonFixedCell(), CCellID(1, 1));
}

TEST(GridGeometry, MultiLineRowHeightFollowsTheColumnWidth) {
  TestGrid grid(3, 3, 1, 1);
  grid.SetSizes(20, 100);
  ASSERT_TRUE(grid.SetCellType(1, 2, CellClassOf<CGridCellMultiLine>()));
  GV_ITEM item;
  item.row = 1;
  item.col = 2;
  // The mask names the fields of the item that are to be set.
  item.mask = GVIF_TEXT | GVIF_FORMAT | GVIF_MARGIN;
  item.strText = QStringLiteral("a comment that wraps over several lines when the column is narrow");
  item.nFormat = DT_WORDBREAK | DT_VCENTER;
  item.nMargin = 4;
  grid.SetItem(&item);

  ASSERT_TRUE(grid.AutoSizeRow(1));
  const int narrow = grid.GetRowHeight(1);
  // The text and format stay the same; only the room for the lines grows. The row is fitted again
  // afterwards to take the new width into account.
  grid.SetColumnWidth(2, 2000);
  ASSERT_TRUE(grid.AutoSizeRow(1));
  const int wide = grid.GetRowHeight(1);
  EXPECT_LT(wide, narrow);
  EXPECT_GT(wide, 0);
}

TEST(GridGeometry, AutoSizeColumnCoversTheChosenRows) {
  TestGrid grid(4, 2, 1, 1);
  grid.SetItemText(0, 1, QStringLiteral("a much longer heading text than any of the data cells holds"));
  grid.SetItemText(2, 1, QStringLiteral("x"));
  // Only the data rows are measured, so the long heading does not count; AUTOSIZE_HEADER measures
  // the heading alone. With both, the wider one decides, which here is the heading.
  ASSERT_TRUE(grid.AutoSizeColumn(1, AUTOSIZE_DATA));
  const int dataOnly = grid.GetColumnWidth(1);
  ASSERT_TRUE(grid.AutoSizeColumn(1, AUTOSIZE_HEADER));
  const int headerOnly = grid.GetColumnWidth(1);
  ASSERT_TRUE(grid.AutoSizeColumn(1));  // both by default
  EXPECT_GT(headerOnly, dataOnly);
  EXPECT_EQ(grid.GetColumnWidth(1), headerOnly);
  grid.SetColumnWidth(1, 0);
  EXPECT_FALSE(grid.AutoSizeColumn(1));  // a hidden column stays hidden
  // The grid has two columns, so an index past the end is refused.
  EXPECT_FALSE(grid.AutoSizeColumn(7));

  GridCore windowless(3, 3);
  EXPECT_FALSE(windowless.AutoSizeRow(1));  // nothing to measure with
}

// Rows are sized without shaping the text of one-line cells in the default
// font; the heights are the ones measuring every cell gives.
TEST(GridGeometry, RowHeightsWithoutShapingEqualMeasuredHeights) {
  // The texts cover what decides a height: fitting or wrapping, each kind of line break, empty
  // lines, tabs and characters of other scripts. A shortcut that guesses the number of lines
  // wrongly for one of them gives a different height from measuring.
  const struct {
    const char* name;
    QString text;
    unsigned format;
    unsigned margin;
  } cases[] = {
      {"empty", QString(), DT_SINGLELINE | DT_VCENTER, 4},
      {"one line", QStringLiteral("G1 X10 Y20 F2000"), DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS, 4},
      {"wide margin", QStringLiteral("text"), DT_SINGLELINE, 9},
      {"wrapping format, short text", QStringLiteral("short"), DT_WORDBREAK | DT_VCENTER, 4},
      {"wrapping format, long text", QString(300, u'w'), DT_WORDBREAK, 4},
      {"wrapping format, words", QStringLiteral("many words that wrap in a narrow column for sure"), DT_WORDBREAK, 2},
      {"line breaks", QStringLiteral("one\r\ntwo\r\nthree"), DT_WORDBREAK, 4},
      {"lone line feed", QStringLiteral("one\ntwo"), DT_WORDBREAK | DT_SINGLELINE, 4},
      {"tab", QStringLiteral("a\tb"), DT_WORDBREAK, 4},
      {"other script", QString::fromUtf8("\u65e5\u672c\u8a9e"), DT_SINGLELINE, 4},
      {"code page text", QString::fromUtf8("Grüße € „x“"), DT_WORDBREAK, 4},
      {"comment of two lines", QStringLiteral("comment of line 100000\r\nsecond line"), DT_WORDBREAK | DT_VCENTER, 4},
      {"empty line between", QStringLiteral("first\r\n\r\nthird"), DT_WORDBREAK, 4},
      {"break at the end", QStringLiteral("one\r\n"), DT_WORDBREAK, 4},
      {"lone carriage returns", QStringLiteral("a\rb\rc"), DT_WORDBREAK, 4},
      {"lines near the column width", QStringLiteral("AVAWAVAWAV To Ty Yo\r\nWWWWWWWWWWWWWWWWWWWW"), DT_WORDBREAK, 2},
      {"second line wraps", QStringLiteral("short\r\nmany words that wrap in a narrow column for sure"), DT_WORDBREAK, 4},
      {"other script on a line", QString::fromUtf8("x\r\n\u65e5\u672c"), DT_WORDBREAK, 4},
  };
  // Each text goes through a plain cell and a multi-line one, because the two are measured
  // differently.
  for (const bool multiLine : {false, true}) {
    for (const auto& c : cases) {
      TestGrid grid(3, 3, 1, 1);
      // Wrapping depends on the 150 pixel columns, so a new grid with these sizes is made for each
      // case.
      grid.SetSizes(20, 150);
      if (multiLine) {
        ASSERT_TRUE(grid.SetCellType(1, 1, CellClassOf<CGridCellMultiLine>()));
      }
      GV_ITEM item;
      item.row = 1;
      item.col = 1;
      item.mask = GVIF_TEXT | GVIF_FORMAT | GVIF_MARGIN;
      item.strText = c.text;
      item.nFormat = c.format;
      item.nMargin = c.margin;
      grid.SetItem(&item);
      grid.AutoSizeRows();
      // Kept now, because AutoSizeRow sets the height of the same row again further down.
      const int quick = grid.GetRowHeight(1);

      int measured = 0;
      // A row is as high as its tallest cell, so the fixed cell and the empty one beside the text
      // are measured too.
      for (int col = 0; col < 3; ++col) {
        CGridCellBase* cell = grid.GetCell(1, col);
        auto* wrapping = dynamic_cast<CGridCellMultiLine*>(cell);
        // A multi-line cell needs the column width to know where its lines break; other cells give
        // their extent without it.
        const QSize size = wrapping ? wrapping->GetCellExtentForWidth(grid.GetColumnWidth(col), nullptr)
                                    : cell->GetCellExtent(nullptr);
        measured = std::max(measured, size.height());
      }
      EXPECT_EQ(quick, measured) << c.name << (multiLine ? " (multi-line cell)" : "");
      // Fitting one row must agree with fitting all of them, or a row would change its height
      // depending on which call came last.
      ASSERT_TRUE(grid.AutoSizeRow(1));
      EXPECT_EQ(grid.GetRowHeight(1), measured) << c.name;
    }
  }
}
