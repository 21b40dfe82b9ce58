// The cells: where their properties come from, how they draw, measure and
// print themselves.
#include "TestGrid.h"
#include "grid/GridCellCombo.h"
#include "grid/GridCellMultiLine.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace grid;
using gridtest::TestGrid;

namespace {

// A COLORREF keeps red in its lowest byte, so kBlue is 0xFF0000 as a number. That is why these
// values go through toQColor before they are compared with image pixels, which keep blue lowest.
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A new QImage holds undefined pixels, so the fill is needed before two blank images can compare
// equal. Format_RGB32 reads back fully opaque, which lets pixel() match QColor::rgb() exactly.
QImage blankImage(int width = 200, int height = 40) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// Draws on a fresh white image each time, so two results differ only through the cell, its grid
// and the rectangle. The result of Draw is dropped here; the test of refused drawing calls Draw
// itself.
QImage drawCell(CGridCellBase* cell, int row, int col, const CRect& rect, int width = 200, int height = 40) {
  QImage image = blankImage(width, height);
  QPainter painter(&image);
  cell->Draw(&painter, row, col, rect, true);
  return image;
}

// Counts exact matches only, so blended pixels at the edges of letters do not count. Both loops
// include their end because QRect::right() and bottom() name the last pixel inside: QRect(60, y,
// 38, 1) covers x 60 to 97 in one row. The area must lie inside the image.
int countColour(const QImage& image, const QRect& area, COLORREF colour) {
  const QRgb wanted = toQColor(colour).rgb();
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) count += image.pixel(x, y) == wanted ? 1 : 0;
  }
  return count;
}

}  // namespace

// One row of the lookup table: the state bits given to a cell, and the two arguments with which
// the grid must return the same default cell.
struct DefaultCase {
  unsigned state;
  bool wantFixedRow;
  bool wantFixedCol;
};

class CellDefaultLookup : public ::testing::TestWithParam<DefaultCase> {};

// Compares addresses, not contents, so a cell that found a different default cell with equal
// properties would still fail.
TEST_P(CellDefaultLookup, GoesByFixedRowAndColumnOnly) {
  GridCore grid;
  CGridCell cell;
  cell.SetGrid(&grid);
  cell.SetState(GetParam().state);
  EXPECT_EQ(cell.GetDefaultCell(), grid.GetDefaultCell(GetParam().wantFixedRow, GetParam().wantFixedCol));
}

// The second and the last row together show that GVIS_FIXED has no say: alone it still leads to
// the (false, false) cell, and without it the row and column bits still lead to (true, true).
INSTANTIATE_TEST_SUITE_P(Table, CellDefaultLookup,
                         ::testing::Values(DefaultCase{0, false, false},
                                           DefaultCase{GVIS_FIXED, false, false},  // FIXED alone plays no part
                                           DefaultCase{GVIS_FIXED | GVIS_FIXEDROW, true, false},
                                           DefaultCase{GVIS_FIXED | GVIS_FIXEDCOL, false, true},
                                           DefaultCase{GVIS_FIXEDROW | GVIS_FIXEDCOL, true, true}));

// Goes through three stages: a cell without a grid, the same cell attached to one, and the cell
// after a reset. Without a grid there is no default cell to ask, so the getters must answer with
// plain empty values.
TEST(GridCell, NewCellTakesWhatItLacksFromItsDefaultCell) {
  GridCore grid;
  CGridCell cell;
  EXPECT_EQ(cell.GetDefaultCell(), nullptr);
  EXPECT_EQ(cell.GetText(), QString());
  EXPECT_EQ(cell.GetImage(), -1);
  EXPECT_EQ(cell.GetData(), 0);
  EXPECT_EQ(cell.GetTextClr(), CLR_DEFAULT);
  EXPECT_TRUE(cell.IsDefaultFont());
  cell.SetGrid(&grid);
  CGridDefaultCell* def = grid.GetDefaultCell(false, false);
  // The margin is changed after the cell was attached, and the 7 still shows through the cell. An
  // inherited value is therefore looked up when it is asked for, not taken over in SetGrid.
  def->SetMargin(7);
  EXPECT_EQ(cell.GetFormat(), CELL_DEFAULT_FORMAT);
  EXPECT_EQ(cell.GetMargin(), 7u);
  EXPECT_EQ(cell.GetFont(), def->GetFont());
  LOGFONT own{QFont(QStringLiteral("DejaVu Sans Mono"), 14), 0};
  cell.SetFont(&own);
  EXPECT_FALSE(cell.IsDefaultFont());
  EXPECT_EQ(cell.GetFontObject().family(), QStringLiteral("DejaVu Sans Mono"));
  // Reset drops the cell's own font and its grid as well, so the cell must be given a grid again
  // before it can inherit anything.
  cell.Reset();
  EXPECT_TRUE(cell.IsDefaultFont());
  EXPECT_EQ(cell.GetGrid(), nullptr);
}

// The setters of a default cell accept the call and change nothing: after SetState(GVIS_SELECTED)
// the state is still GVIS_READONLY alone, and after SetData(5) the data is still 0.
TEST(GridCell, DefaultCellIsReadOnlyAndIgnoresDataAndState) {
  CGridDefaultCell def;
  def.SetState(GVIS_SELECTED);
  def.SetData(5);
  EXPECT_EQ(def.GetState(), GVIS_READONLY);
  EXPECT_EQ(def.GetData(), 0);
  EXPECT_EQ(def.GetFormat(), CELL_DEFAULT_FORMAT);
  EXPECT_GT(def.GetWidth(), def.GetMargin());
}

TEST(GridCell, DefaultCellWithoutAScreenHasFixedMeasures) {
  CGridDefaultCell def;
  // A null argument stands for the missing screen. The three numbers below do not depend on a
  // font, so they hold on every machine.
  def.MeasureFont(nullptr);
  EXPECT_EQ(def.GetMargin(), 3u);
  EXPECT_EQ(def.GetWidth(), 40);
  EXPECT_EQ(def.GetHeight(), 16);
}

TEST(GridCell, DefaultCellMeasuresItsFont) {
  CGridDefaultCell def;
  LOGFONT big{QFont(QStringLiteral("DejaVu Sans"), 30), 0};
  LOGFONT small{QFont(QStringLiteral("DejaVu Sans"), 8), 0};
  def.SetFont(&small);
  const int smallHeight = def.GetHeight();
  const QFontMetrics metrics(small.font);
  // The multiplication must come before the integer division: a font height of 15 gives 45 / 2 =
  // 22, while 15 * (3 / 2) would stay at 15.
  EXPECT_EQ(smallHeight, metrics.height() * 3 / 2);
  // The margin of a default cell is the width of one blank in its font, so it changes with the
  // font like the height does.
  EXPECT_EQ(def.GetMargin(), static_cast<unsigned>(metrics.horizontalAdvance(QLatin1Char(' '))));
  def.SetFont(&big);
  EXPECT_GT(def.GetHeight(), smallHeight);
  def.SetFont(nullptr);  // nothing happens
  // The size is still that of the font set before the null pointer, so the null neither cleared
  // the font nor put a standard one in its place.
  EXPECT_EQ(def.GetFontObject().pointSize(), 30);
}

TEST(GridCell, CopyingMakesInheritedValuesExplicit) {
  GridCore grid(2, 2);
  CGridCellBase* source = grid.GetCell(1, 1);
  source->SetText(QStringLiteral("text"));
  // CELL_USE_DEFAULT makes the source inherit margin and format, so the copy has something to
  // resolve. The default margin of 6 is set afterwards and is what the source reports when it is
  // copied.
  source->SetMargin(CELL_USE_DEFAULT);
  source->SetFormat(CELL_USE_DEFAULT);
  grid.GetDefaultCell(false, false)->SetMargin(6);
  CGridCellCombo copy;
  // The cast selects the assignment of the base class. The combo class has an assignment operator
  // of its own that hides it and would not take a CGridCellBase.
  static_cast<CGridCellBase&>(copy) = *source;
  EXPECT_EQ(copy.GetText(), QStringLiteral("text"));
  EXPECT_EQ(copy.GetGrid(), &grid);
  // Changing the default after the copy tells the two cases apart: a copy that still inherited
  // would now report 2, one that stored the value reports 6.
  grid.GetDefaultCell(false, false)->SetMargin(2);
  EXPECT_EQ(copy.GetMargin(), 6u);  // kept as its own now
  EXPECT_EQ(copy.GetFormat(), CELL_DEFAULT_FORMAT);
}

TEST(GridCell, EmptyRectangleDrawsNothing) {
  TestGrid grid(2, 2);
  CGridCellBase* cell = grid.GetCell(1, 1);
  cell->SetText(QStringLiteral("never"));
  cell->SetBackClr(kGreen);
  // The rectangles have no width, no height and a right edge left of the left one. Although drawn
  // cells include their last pixel, equal edges such as 10 and 10 count as empty, not as one
  // pixel.
  for (const CRect& rect : {CRect{10, 10, 10, 30}, CRect{10, 10, 90, 10}, CRect{10, 10, 5, 30}}) {
    QImage image = blankImage();
    QPainter painter(&image);
    EXPECT_FALSE(cell->Draw(&painter, 1, 1, rect, true));
    // The painter must let go of the image before the image is compared, so that everything drawn
    // has arrived in it.
    painter.end();
    EXPECT_EQ(image, blankImage());
  }
  QImage image = blankImage();
  QPainter painter(&image);
  // Two more refusals on a rectangle that is large enough: a cell without a grid and a missing
  // painter. Draw reports both by returning false.
  CGridCell orphan;
  EXPECT_FALSE(orphan.Draw(&painter, 1, 1, CRect{0, 0, 50, 20}, true));
  EXPECT_FALSE(cell->Draw(nullptr, 1, 1, CRect{0, 0, 50, 20}, true));
}

// Taken as a shortcut prefix, a single ampersand would leave no glyph at all. Some pixels of pure
// text colour therefore prove that the character itself was drawn.
TEST(GridCell, AmpersandIsDrawnAsACharacter) {
  TestGrid grid(2, 2);
  CGridCellBase* cell = grid.GetCell(1, 1);
  cell->SetText(QStringLiteral("&"));
  cell->SetTextClr(kBlue);
  cell->SetBackClr(kGreen);
  const QImage image = drawCell(cell, 1, 1, CRect{0, 0, 60, 25});
  EXPECT_GT(countColour(image, QRect(0, 0, 60, 25), kBlue), 0);
}

TEST(GridCell, OwnBackgroundFillsTheCellAndTextIsClipped) {
  TestGrid grid(2, 2);
  CGridCellBase* cell = grid.GetCell(1, 1);
  cell->SetText(QStringLiteral("a text far too long for this small cell to hold"));
  cell->SetBackClr(kGreen);
  cell->SetTextClr(kBlue);
  const QImage image = drawCell(cell, 1, 1, CRect{0, 0, 59, 24});
  EXPECT_EQ(image.pixel(1, 1), toQColor(kGreen).rgb());
  // The cell covers x 0 to 59. The counted area starts at 61 and, being 139 wide, ends at 199, the
  // last column of the image.
  EXPECT_EQ(countColour(image, QRect(61, 0, 139, 40), kBlue), 0);  // nothing spills out
}

// GetTextExtent has a side effect: it writes a margin above 4 back into the cell as 4. Code that
// measures a cell may thus change it, and later drawing uses the smaller margin.
TEST(GridCell, MeasuringClampsAMarginAboveFour) {
  TestGrid grid(2, 2);
  CGridCellBase* own = grid.GetCell(1, 1);
  own->SetMargin(10);
  own->GetTextExtent(QStringLiteral("abc"));
  EXPECT_EQ(own->GetMargin(), 4u);

  CGridCellBase* inherited = grid.GetCell(1, 0);
  inherited->SetMargin(CELL_USE_DEFAULT);
  grid.GetDefaultCell(false, false)->SetMargin(9);
  inherited->GetTextExtent(QStringLiteral("abc"));
  // The cell answers 4 while its default cell still says 9, so the clamped value was stored in the
  // cell itself. From here on it no longer follows the default margin.
  EXPECT_EQ(inherited->GetMargin(), 4u);
  EXPECT_EQ(grid.GetDefaultCell(false, false)->GetMargin(), 9u);

  CGridCellBase* small = grid.GetCell(0, 1);
  small->SetMargin(2);
  const QSize size = small->GetTextExtent(QStringLiteral("abc"));
  EXPECT_EQ(small->GetMargin(), 2u);
  // A margin up to 4 stays as it is and counts once on each side: the width of the text plus 2 * 2
  // = 4 pixels.
  EXPECT_EQ(size.width(), QFontMetrics(small->GetFontObject()).horizontalAdvance(QStringLiteral("abc")) + 4);
}

TEST(GridCell, EmptyTextMeasuresAsTheDefaultCell) {
  TestGrid grid(2, 2);
  const CGridDefaultCell* def = grid.GetDefaultCell(false, false);
  EXPECT_EQ(grid.GetCell(1, 1)->GetTextExtent(QString()), QSize(def->GetWidth(), def->GetHeight()));
  // A plain GridCore cannot measure text, so even a cell with text answers with the size of its
  // default cell, just as an empty cell does in the grid above.
  GridCore windowless(2, 2);
  const CGridDefaultCell* bare = windowless.GetDefaultCell(false, false);
  EXPECT_EQ(windowless.GetCell(1, 1)->GetTextExtent(QStringLiteral("text")), QSize(bare->GetWidth(), bare->GetHeight()));
}

TEST(GridCell, FixedCellsMeasureOnePixelLarger) {
  TestGrid grid(2, 2, 1, 1);
  grid.GetCell(0, 1)->SetText(QStringLiteral("same"));
  grid.GetCell(1, 1)->SetText(QStringLiteral("same"));
  // Both cells get the same margin, small enough to escape the clamp. Otherwise a difference
  // between their default cells could hide or imitate the one pixel that is tested.
  grid.GetCell(0, 1)->SetMargin(3);
  grid.GetCell(1, 1)->SetMargin(3);
  EXPECT_EQ(grid.GetCell(0, 1)->GetCellExtent(nullptr), grid.GetCell(1, 1)->GetCellExtent(nullptr) + QSize(1, 1));
}

TEST(GridCell, MultiLineExtentGrowsAsTheWidthShrinks) {
  TestGrid grid(2, 2);
  grid.SetCellType(1, 1, CellClassOf<CGridCellMultiLine>());
  auto* cell = static_cast<CGridCellMultiLine*>(grid.GetCell(1, 1));
  cell->SetFormat(DT_WORDBREAK);
  cell->SetMargin(4);
  cell->SetText(QStringLiteral("one two three four five six seven eight nine ten"));
  // The same text is measured twice. At 80 pixels it must wrap into more lines than at 1000, which
  // makes it higher but never wider.
  const QSize narrow = cell->GetCellExtentForWidth(80, nullptr);
  const QSize wide = cell->GetCellExtentForWidth(1000, nullptr);
  EXPECT_GT(narrow.height(), wide.height());
  EXPECT_LE(narrow.width(), wide.width());
  // Each line of this text is shorter than the long text before, so at 1000 pixels only the line
  // break in it can make it higher.
  cell->SetText(QStringLiteral("line one\r\nline two"));
  EXPECT_GT(cell->GetCellExtentForWidth(1000, nullptr).height(), wide.height());  // its own breaks count
}

TEST(GridCell, FocusedCellKeepsItsBackgroundAndIsFramedInItsTextColour) {
  TestGrid grid(3, 3, 1, 1);
  CGridCellBase* cell = grid.GetCell(1, 1);
  cell->SetBackClr(kGreen);
  cell->SetTextClr(kBlue);
  cell->SetState(GVIS_FOCUSED);
  // Cell rectangles keep their last pixel inside: 60 x 20 pixels here.
  const QImage image = drawCell(cell, 1, 1, CRect{10, 5, 69, 24});
  EXPECT_EQ(image.pixel(10, 5), toQColor(kBlue).rgb());   // frame
  EXPECT_EQ(image.pixel(68, 23), toQColor(kBlue).rgb());  // frame inside the grid line
  // Two pixels in from the corner lies past the frame. The cell's own green there shows that focus
  // alone does not bring the highlight colour.
  EXPECT_EQ(image.pixel(12, 7), toQColor(kGreen).rgb());  // own background
  // With the frame turned off the corner pixel falls back to the background, although the cell
  // still has GVIS_FOCUSED.
  grid.m_bFocusFrame = false;
  const QImage unframed = drawCell(cell, 1, 1, CRect{10, 5, 69, 24});
  EXPECT_EQ(unframed.pixel(10, 5), toQColor(kGreen).rgb());
}

// The cell has a background of its own, yet the highlight wins over it while it is selected. The
// probe at (3, 3) lies clear of the edge, and the cell has no text that could cover it.
TEST(GridCell, SelectedCellsAreHighlighted) {
  TestGrid grid(3, 3, 1, 1);
  CGridCellBase* cell = grid.GetCell(1, 1);
  cell->SetBackClr(kGreen);
  cell->SetState(GVIS_SELECTED);
  const QImage image = drawCell(cell, 1, 1, CRect{0, 0, 59, 19});
  EXPECT_EQ(image.pixel(3, 3), toQColor(GetSysColor(COLOR_HIGHLIGHT)).rgb());
}

TEST(GridCell, SortArrowOnlyInRowZeroOfTheSortColumnPointingTheSortWay) {
  TestGrid grid(3, 3, 1, 1);
  grid.GetDefaultCell(true, false)->SetBackClr(kGreen);
  CGridCellBase* heading = grid.GetCell(0, 1);
  const CRect rect{0, 0, 99, 29};
  // Taken before a sort column is set, this image is the measure for the rest of the test: the
  // arrow must change it, and sorting by another column must bring it back.
  const QImage plain = drawCell(heading, 0, 1, rect);
  grid.SetSortColumn(1);
  const QImage ascending = drawCell(heading, 0, 1, rect);
  EXPECT_NE(ascending, plain);
  EXPECT_EQ(drawCell(grid.GetCell(1, 1), 1, 1, rect), drawCell(grid.GetCell(1, 1), 1, 1, rect));
  grid.SetSortColumn(2);
  EXPECT_EQ(drawCell(heading, 0, 1, rect), plain);  // another column sorts

  // The widths of the arrow's top and bottom shadow lines tell its direction.
  auto edgeWidths = [](const QImage& image) {
    // Scans x 60 to 97 and leaves out the last two columns, where the heading's own edge lies. The
    // first row with shadow pixels fixes top and each later one overwrites bottom. Without an
    // arrow both stay -1, which fails either comparison below.
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < 30; ++y) {
      const int n = countColour(image, QRect(60, y, 38, 1), shadow);
      if (n > 0 && top < 0) top = n;
      if (n > 0) bottom = n;
    }
    return std::pair{top, bottom};
  };
  grid.SetSortColumn(1);
  grid.SetSortAscending(true);
  const auto [upTop, upBottom] = edgeWidths(drawCell(heading, 0, 1, rect));
  // An arrow pointing up starts with its tip and ends with its base, so its first shadow line is
  // the shorter one. Descending order turns the relation round.
  EXPECT_LT(upTop, upBottom);
  grid.SetSortAscending(false);
  const auto [downTop, downBottom] = edgeWidths(drawCell(heading, 0, 1, rect));
  EXPECT_GT(downTop, downBottom);

  // No room: no arrow.
  const CRect narrow{0, 0, 9, 29};
  // Column 1 still sorts at this point, so the sort column must be cleared before the plain image
  // is taken. Otherwise the two narrow images would be equal whether or not an arrow was drawn.
  grid.SetSortColumn(-1);
  const QImage narrowPlain = drawCell(heading, 0, 1, narrow);
  grid.SetSortColumn(1);
  EXPECT_EQ(drawCell(heading, 0, 1, narrow), narrowPlain);
}

// The heading belongs to column 2, where the focus is then set. With m_bMarkFocusHeadings off, the
// raised image must return while the focus stays in place.
TEST(GridCell, FocusHeadingsAreDrawnSunken) {
  TestGrid grid(4, 4, 1, 1);
  CGridCellBase* heading = grid.GetCell(0, 2);
  const CRect rect{0, 0, 59, 19};
  const QImage raised = drawCell(heading, 0, 2, rect);
  grid.SetFocusCell(2, 2);
  const QImage sunken = drawCell(heading, 0, 2, rect);
  EXPECT_NE(raised, sunken);
  grid.m_bMarkFocusHeadings = false;
  EXPECT_EQ(drawCell(heading, 0, 2, rect), raised);
}

// Gives the test a way to put the combo into its editing state from a derived class, with a null
// argument and no real edit control.
class EditableCombo : public CGridCellCombo {
 public:
  void StartEditing() { SetEditing(nullptr); }
};

TEST(GridCell, ComboShowsItsButtonOnlyWhileItCanBeEdited) {
  TestGrid grid(3, 3, 1, 1);
  EditableCombo combo;
  // Neither cell is placed in the grid; they only refer to it for defaults and for m_bEditable.
  // The row and column passed to drawCell stand in for a position.
  combo.SetGrid(&grid);
  combo.SetText(QStringLiteral("8000"));
  CGridCell plain;
  plain.SetGrid(&grid);
  plain.SetText(QStringLiteral("8000"));
  const CRect rect{0, 0, 119, 29};
  const QImage withButton = drawCell(&combo, 1, 1, rect);
  const QImage plainImage = drawCell(&plain, 1, 1, rect);
  EXPECT_NE(withButton, plainImage);
  grid.m_bEditable = false;
  // In a grid that cannot be edited the combo must match a plain cell pixel by pixel, so the text
  // also gets back the room that the button took.
  EXPECT_EQ(drawCell(&combo, 1, 1, rect), plainImage);
  grid.m_bEditable = true;
  combo.StartEditing();
  CGridCell empty;
  empty.SetGrid(&grid);
  EXPECT_EQ(drawCell(&combo, 1, 1, rect), drawCell(&empty, 1, 1, rect));  // no button, no text
  // Editing only keeps the text from being drawn; the cell still holds it.
  EXPECT_EQ(combo.GetText(), QStringLiteral("8000"));
}

// Both cells hold the same text in the same row, so the difference in width comes from the cell
// type.
TEST(GridCell, ComboIsWiderByTheButton) {
  TestGrid grid(2, 2);
  grid.SetCellType(1, 1, CellClassOf<CGridCellCombo>());
  grid.SetItemText(1, 1, QStringLiteral("2400000"));
  grid.SetItemText(1, 0, QStringLiteral("2400000"));
  const QSize combo = grid.GetCell(1, 1)->GetCellExtent(nullptr);
  const QSize plain = grid.GetCell(1, 0)->GetCellExtent(nullptr);
  EXPECT_GT(combo.width(), plain.width());
  EXPECT_GE(combo.height(), plain.height());
}

// Without a style no call may crash or claim success: opening gives a null handle, and drawing or
// closing with that handle gives E_FAIL. Callers can take this as the signal to draw the button
// themselves.
TEST(ThemeHelper, FallsBackWithoutAStyle) {
  CThemeHelper none(nullptr);
  EXPECT_FALSE(none.IsAppThemed());
  EXPECT_EQ(none.OpenThemeData(nullptr, QStringLiteral("Combobox")), nullptr);
  QImage image = blankImage();
  QPainter painter(&image);
  EXPECT_EQ(none.DrawThemeBackground(nullptr, &painter, CP_DROPDOWNBUTTON, CBXS_HOT, CRect{0, 0, 16, 16}, nullptr),
            E_FAIL);
  EXPECT_EQ(none.CloseThemeData(nullptr), E_FAIL);
}

TEST(ThemeHelper, DrawsTheComboButtonInTheApplicationStyle) {
  CThemeHelper helper(QApplication::style());
  ASSERT_TRUE(helper.IsAppThemed());
  EXPECT_EQ(helper.OpenThemeData(nullptr, QStringLiteral("Button")), nullptr);
  HTHEME theme = helper.OpenThemeData(nullptr, QStringLiteral("Combobox"));
  ASSERT_NE(theme, nullptr);
  QImage image = blankImage();
  {
    // The inner block ends the painter before the image is compared below.
    QPainter painter(&image);
    EXPECT_EQ(helper.DrawThemeBackground(theme, &painter, CP_DROPDOWNBUTTON, CBXS_HOT, CRect{0, 0, 20, 20}, nullptr),
              S_OK);
    // Only the part is changed from the call above, so E_FAIL comes from the unknown part and not
    // from the handle or the rectangle.
    EXPECT_EQ(helper.DrawThemeBackground(theme, &painter, 7, CBXS_HOT, CRect{0, 0, 20, 20}, nullptr), E_FAIL);
  }
  EXPECT_NE(image, blankImage());
  EXPECT_EQ(helper.CloseThemeData(theme), S_OK);
  // Closing ends the handle's life: a second close of the same handle is refused.
  EXPECT_EQ(helper.CloseThemeData(theme), E_FAIL);
}

// One rule for printing. CLR_DEFAULT as ownBack or ownText lets the cell inherit, and
// wantBackColour is compared only if wantBack is true, which is why rows without a background
// simply hold 0 there.
struct PrintCase {
  const char* what;
  bool fixed;
  COLORREF ownBack;
  COLORREF ownText;
  bool printColours;
  int deviceColours;
  bool wantBack;
  COLORREF wantBackColour;
  COLORREF wantText;
};

class CellPrintColours : public ::testing::TestWithParam<PrintCase> {};

TEST_P(CellPrintColours, FollowTheRules) {
  const PrintCase& c = GetParam();
  GridCore grid;
  // The normal and the fixed-row default cell get the same colours, so a different result for a
  // fixed cell can come only from its state.
  for (bool fixedRow : {false, true}) {
    grid.GetDefaultCell(fixedRow, false)->SetBackClr(RGB(255, 255, 255));
    grid.GetDefaultCell(fixedRow, false)->SetTextClr(RGB(100, 200, 50));
  }
  CGridCell cell;
  cell.SetGrid(&grid);
  cell.SetState(c.fixed ? GVIS_FIXED | GVIS_FIXEDROW : 0);
  cell.SetBackClr(c.ownBack);
  cell.SetTextClr(c.ownText);
  const PrintColours colours = ChoosePrintColours(cell, c.printColours, c.deviceColours);
  EXPECT_EQ(colours.hasBackground, c.wantBack) << c.what;
  if (c.wantBack) {
    EXPECT_EQ(colours.background, c.wantBackColour) << c.what;
  }
  EXPECT_EQ(colours.text, c.wantText) << c.what;
}

// A background that equals the default's counts as none, and the cell's own text colour is then
// dropped too: RGB(1, 2, 3) prints as RGB(100, 200, 50). The number 255 is pure red as a COLORREF.
// Test names may hold only letters, digits and underscores, so the index makes the name and the
// description appears in the failure message.
INSTANTIATE_TEST_SUITE_P(
    Table, CellPrintColours,
    ::testing::Values(
        PrintCase{"plain cell: no background, default text", false, CLR_DEFAULT, CLR_DEFAULT, true, 256, false, 0,
                  RGB(100, 200, 50)},
        PrintCase{"own background", false, 0xC2FF, RGB(1, 2, 3), true, 256, true, 0xC2FF, RGB(1, 2, 3)},
        PrintCase{"background equal to the default's is not printed", false, RGB(255, 255, 255), RGB(1, 2, 3), true,
                  256, false, 0, RGB(100, 200, 50)},
        PrintCase{"fixed cells always print their background", true, CLR_DEFAULT, CLR_DEFAULT, true, 256, true,
                  RGB(255, 255, 255), RGB(100, 200, 50)},
        PrintCase{"two colours darken text without background", false, CLR_DEFAULT, CLR_DEFAULT, true, 2, false, 0,
                  RGB(30, 118, 5)},
        PrintCase{"two colours keep text on a background", false, 255, RGB(100, 200, 50), true, 2, true, 255,
                  RGB(100, 200, 50)},
        PrintCase{"no colour printing: black text", false, 255, RGB(1, 2, 3), false, 256, false, 0, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });
