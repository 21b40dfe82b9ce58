// Printing page by page: a header with the window's and the program's names,
// the fixed rows and columns on every page, the cells of the page's rows and
// columns, and a footer with the page number and the date.
#include "Gdi.h"
#include "grid/GridCore.h"
#include "platform/StringTable.h"

#include <QDateTime>
#include <QLocale>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace grid {

namespace {

constexpr unsigned kPageOfPages = 62000;  // "Page %d of %d"
constexpr unsigned kAppTitle = 57344;

// The first index of every page when sizes are laid one after another on
// pages of the given extent; an item larger than a page gets a page of its
// own. There is always one page.
template <class SizeOf>
std::vector<int> PageStarts(int first, int end, int pageExtent, SizeOf sizeOf) {
  // Starting with the first index means an empty range still yields one page.
  std::vector<int> starts{first};
  int sum = 0;
  for (int index = first; index < end; ++index) {
    const int size = sizeOf(index);
    // Testing for a sum above zero keeps an oversized item from leaving an empty page before it.
    // With first 0, an extent of 100 and sizes 60, 30, 50, 120 and 10, the starts are 0, 2, 3 and
    // 4: item 2 would bring the sum to 140, item 3 exceeds a page by itself, and item 4 no longer
    // fits behind it.
    if (sum > 0 && sum + size > pageExtent) {
      starts.push_back(index);
      sum = size;
    } else {
      sum += size;
    }
  }
  return starts;
}

// Replaces the painter's world transform instead of adding to it, so each position counts from the
// corner of the logical page, whatever was placed before.
void placeAt(QPainter* dc, int x, int y) { dc->setWorldTransform(QTransform::fromTranslate(x, y)); }

void line(QPainter* dc, int x1, int y1, int x2, int y2) { dc->drawLine(x1, y1, x2, y2); }

// The first search finds the place for the page number. Once that is replaced, the same search
// finds the place for the total, so page 2 of 5 in the fallback text becomes "2 / 5". A text with
// fewer placeholders just shows fewer numbers.
QString pageOfPages(int page, int pages) {
  QString text = platform::LoadResString(kPageOfPages);
  if (text.isEmpty()) text = QStringLiteral("%d / %d");
  const qsizetype first = text.indexOf(QStringLiteral("%d"));
  if (first >= 0) text.replace(first, 2, QString::number(page));
  const qsizetype second = text.indexOf(QStringLiteral("%d"));
  if (second >= 0) text.replace(second, 2, QString::number(pages));
  return text;
}

}  // namespace

// Measures the font and the paper, chooses the logical page size and counts the pages. OnPrint
// relies on the fields set here, and it draws nothing while m_printFont is empty, so this has to
// run first.
void GridCore::OnBeginPrinting(QPainter* dc, CPrintInfo* info) {
  if (dc == nullptr || info == nullptr || dc->device() == nullptr) return;
  QPaintDevice* printer = dc->device();
  const QWidget* window = GetWindow();
  const int screenDpiX = window != nullptr ? window->logicalDpiX() : 96;
  const int screenDpiY = window != nullptr ? window->logicalDpiY() : 96;

  QFont font(QStringLiteral("Arial"));
  // The size is in logical page units, which OnPrint scales up to the paper, so the text grows and
  // shrinks with the cells.
  font.setPixelSize(10);
  font.setWeight(QFont::Normal);
  m_printFont = font;
  const QFontMetrics metrics(font, printer);
  const QString sample = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ");
  // This character size is the unit for the margins, header, footer and gaps. The lower bound of 1
  // keeps them from collapsing when the metrics give 0.
  m_szPrintChar = QSize(std::max(1, metrics.horizontalAdvance(sample) / 52), std::max(1, metrics.height()));
  const int margins = (m_nLeftMarginChars + m_nRightMarginChars) * m_szPrintChar.width();
  // At least 1 each way, because the paper width is a divisor below.
  m_szPaper = QSize(std::max(1, printer->width()), std::max(1, printer->height()));

  if (m_bPrintAsScreen) {
    // Turns paper pixels into screen pixels of the same physical size, then keeps three quarters
    // of them, so everything prints a third larger. A paper 4800 pixels wide at 600 dpi with a 96
    // dpi screen gives 768, then 576.
    m_szLogicalPage = QSize(m_szPaper.width() * screenDpiX / printer->logicalDpiX() * 3 / 4,
                            m_szPaper.height() * screenDpiY / printer->logicalDpiY() * 3 / 4);
  } else {
    // Fits the grid to the page: the logical page is as wide as all columns plus the margins, so
    // one page across is enough.
    const int width = GetVirtualWidth() + margins;
    // The height keeps the proportions of the paper; adding half the divisor rounds to the nearest
    // unit. A width of 1000 on paper of 4800 by 6800 gives 1417. The product is taken in 64 bits
    // because it can exceed an int.
    const auto height = static_cast<int>(
        (static_cast<std::int64_t>(width) * m_szPaper.height() + m_szPaper.width() / 2) / m_szPaper.width());
    m_szLogicalPage = QSize(width, height);
  }
  // What is left for the rows that scroll: the header, the footer, a gap after the one and before
  // the other, and the fixed rows repeated on every page are taken off.
  m_nPrintPageHeight = m_szLogicalPage.height() -
                       (m_nHeaderLines + m_nFooterLines + 2 * m_nGapLines) * m_szPrintChar.height() -
                       GetFixedRowHeight();
  m_nPrintPageWidth = m_szLogicalPage.width() - GetFixedColumnWidth() - margins;
  // OnPrint breaks the rows with the same function and height, so the count agrees with the pages
  // it prints. Changing either alone would lose or repeat rows.
  const int rowPages = static_cast<int>(
      PageStarts(m_nFixedRows, m_nRows, m_nPrintPageHeight, [this](int r) { return GetRowHeight(r); }).size());
  m_nPagesAcross = 1;
  if (m_bPrintAsScreen) {
    m_nPagesAcross = static_cast<int>(
        PageStarts(m_nFixedCols, m_nCols, m_nPrintPageWidth, [this](int c) { return GetColumnWidth(c); }).size());
  }
  m_nPageCount = rowPages * m_nPagesAcross;
  const auto pages = static_cast<unsigned>(m_nPageCount);
  // A requested last page counts only when it is set and lies before the real end: of 6 pages, a
  // request for 4 gives 4 and a request for 9 gives 6.
  info->m_nMaxPage = info->m_nToPage != CPrintInfo::kNoToPage && info->m_nToPage < pages ? info->m_nToPage : pages;
  info->m_nCurPage = 1;
}

// Dropping the font turns OnPrint and the heading, header and footer methods into no-ops until the
// next OnBeginPrinting.
void GridCore::OnEndPrinting(QPainter* /*dc*/, CPrintInfo* /*info*/) { m_printFont.reset(); }

// Prints the page numbered m_nCurPage, counted from 1. It works out the page's first row and
// column, stores them in fields for the heading and cell methods, and then moves the origin for
// each part in turn.
void GridCore::OnPrint(QPainter* dc, CPrintInfo* info) {
  if (dc == nullptr || info == nullptr || !m_printFont) return;
  dc->save();
  dc->setFont(*m_printFont);
  // Window and viewport together map the logical page onto the whole paper, so all the drawing
  // below is in logical units.
  dc->setWindow(0, 0, m_szLogicalPage.width(), m_szLogicalPage.height());
  dc->setViewport(0, 0, m_szPaper.width(), m_szPaper.height());
  // A pen of width 0 is cosmetic in Qt: it stays one device pixel wide however much the page is
  // scaled.
  dc->setPen(QPen(Qt::black, 0));
  const int charHeight = m_szPrintChar.height();
  const int margins = (m_nLeftMarginChars + m_nRightMarginChars) * m_szPrintChar.width();
  const int left = m_nLeftMarginChars * m_szPrintChar.width();
  const int textWidth = m_szLogicalPage.width() - margins;

  placeAt(dc, left, 0);
  info->m_rectDraw = CRect{0, 0, textWidth, m_nHeaderLines * charHeight};
  PrintHeader(dc, info);
  // The top of the scrolling rows; the fixed rows take the space directly above it.
  const int cellsTop = m_nHeaderLines * charHeight + m_nGapLines * charHeight + GetFixedRowHeight();

  const int across = std::max(m_nPagesAcross, 1);
  const int page = static_cast<int>(info->m_nCurPage);
  // Pages run across first and then down. With 2 across, page 3 is row page 2 and column page 1,
  // and page 4 is row page 2 and column page 2, where the remainder 0 stands for the last column
  // page.
  const int rowPage = (page + across - 1) / across;
  int colPage = page % across;
  if (colPage == 0) colPage = across;
  const std::vector<int> rowStarts =
      PageStarts(m_nFixedRows, m_nRows, m_nPrintPageHeight, [this](int r) { return GetRowHeight(r); });
  // A page beyond the last break gets m_nRows as its first row, so the row loops have nothing to
  // print.
  m_nPrintRow = rowPage - 1 < static_cast<int>(rowStarts.size()) ? rowStarts[static_cast<size_t>(rowPage - 1)] : m_nRows;
  const int pageEnd = rowPage < static_cast<int>(rowStarts.size()) ? rowStarts[static_cast<size_t>(rowPage)] : m_nRows;
  const std::vector<int> colStarts =
      PageStarts(m_nFixedCols, m_nCols, m_nPrintPageWidth, [this](int c) { return GetColumnWidth(c); });
  m_nPrintFirstCol = colPage - 1 < static_cast<int>(colStarts.size()) ? colStarts[static_cast<size_t>(colPage - 1)]
                                                                     : m_nCols;

  placeAt(dc, left, cellsTop);
  PrintRowHeadings(dc, info);
  placeAt(dc, left, cellsTop - GetFixedRowHeight());
  // The column headings start at the left edge of the fixed columns, while the body cells start to
  // the right of them. PrintRowCells compares against this width, so it is widened for this one
  // call; otherwise the headings would stop short of the columns below them. It must be put back
  // before the body is printed.
  m_nPrintPageWidth += GetFixedColumnWidth();
  PrintColumnHeadings(dc, info);
  m_nPrintPageWidth -= GetFixedColumnWidth();

  placeAt(dc, left + GetFixedColumnWidth(), cellsTop);
  CRect rect;
  // Edges are inclusive and each row starts one below the last, so -1 puts the first row at 0: two
  // rows of 20 cover 0 to 19 and 20 to 39.
  rect.bottom = -1;
  bool printedRows = false;
  for (int row = m_nPrintRow; row < pageEnd; ++row) {
    const int height = GetRowHeight(row);
    if (height <= 0) continue;
    rect.top = rect.bottom + 1;
    rect.bottom = rect.top + height - 1;
    rect.right = -1;
    bool firstColumn = false;
    PrintRowCells(m_nPrintFirstCol, m_nCols, row, rect, dc, firstColumn);
    printedRows = true;
  }

  // A page on which no row was printed gets no footer.
  if (printedRows) {
    const int footerHeight = m_nFooterLines * charHeight;
    placeAt(dc, left, m_szLogicalPage.height() - footerHeight);
    info->m_rectDraw = CRect{0, 0, textWidth, footerHeight};
    PrintFooter(dc, info);
  }
  dc->restore();
}

// Each cell draws its bottom and right edge, and only row 0 and column 0 add the top and left
// ones, so neighbours share a line. Starting one unit early joins the line to that of the
// neighbouring cell; the first row of a page has no cell directly above to join.
void GridCore::PrintGridLines(QPainter* dc, const CRect& rect, int row, int col, bool firstRowOfPage) {
  if (m_nGridLineMode == GRID_LINES_HORZ || m_nGridLineMode == GRID_LINES_BOTH) {
    line(dc, col == 0 ? rect.left : rect.left - 1, rect.bottom, rect.right, rect.bottom);
    if (row == 0) line(dc, rect.left, rect.top, rect.right, rect.top);
  }
  if (m_nGridLineMode == GRID_LINES_VERT || m_nGridLineMode == GRID_LINES_BOTH) {
    line(dc, rect.right, firstRowOfPage ? rect.top : rect.top - 1, rect.right, rect.bottom);
    if (col == 0) line(dc, rect.left, rect.top, rect.left, rect.bottom);
  }
}

// Continues from the rect.right it is given and leaves it at the last column reached, so the
// caller sets it to -1 for a new row and may chain calls. The caller also sets the top and bottom.
void GridCore::PrintRowCells(int firstCol, int endCol, int row, CRect& rect, QPainter* dc, bool& firstColumn) {
  for (int col = firstCol; col < endCol; ++col) {
    const int width = GetColumnWidth(col);
    if (width <= 0) continue;
    rect.left = rect.right + 1;
    rect.right = rect.left + width - 1;
    if (rect.right > m_nPrintPageWidth) break;
    // Without a cell object only the grid lines are drawn.
    if (CGridCellBase* cell = CellView(row, col)) cell->PrintCell(dc, row, col, rect);
    PrintGridLines(dc, rect, row, col, row == m_nPrintRow || row < m_nFixedRows);
    // The flag belongs to the caller, so over chained calls the extra line on the left is drawn
    // once, before the first column shown, whichever call reaches it.
    if (firstColumn) {
      line(dc, rect.left - 1, rect.top, rect.left - 1, rect.bottom);
      firstColumn = false;
    }
  }
}

// Each fixed row is printed in two chained runs, first the fixed columns and then the page's own
// from m_nPrintFirstCol, which OnPrint must have set.
void GridCore::PrintColumnHeadings(QPainter* dc, CPrintInfo* /*info*/) {
  if (!m_printFont) return;
  dc->setFont(*m_printFont);
  CRect rect;
  rect.bottom = -1;
  for (int row = 0; row < m_nFixedRows; ++row) {
    const int height = GetRowHeight(row);
    if (height <= 0) continue;
    rect.top = rect.bottom + 1;
    rect.bottom = rect.top + height - 1;
    rect.right = -1;
    bool firstColumn = true;
    PrintRowCells(0, m_nFixedCols, row, rect, dc, firstColumn);
    PrintRowCells(m_nPrintFirstCol, m_nCols, row, rect, dc, firstColumn);
  }
}

void GridCore::PrintRowHeadings(QPainter* dc, CPrintInfo* /*info*/) {
  if (!m_printFont) return;
  dc->setFont(*m_printFont);
  // The headings end where the page's cells end: both take their rows from
  // the same page breaks, so no heading prints on two pages.
  const std::vector<int> rowStarts =
      PageStarts(m_nFixedRows, m_nRows, m_nPrintPageHeight, [this](int r) { return GetRowHeight(r); });
  // Finds the first page start beyond the current one: with starts 1, 20 and 41, row 20 ends at
  // 41, and row 41 runs to the end of the grid.
  const auto nextStart = std::upper_bound(rowStarts.begin(), rowStarts.end(), m_nPrintRow);
  const int pageEnd = nextStart == rowStarts.end() ? m_nRows : *nextStart;
  CRect rect;
  rect.right = -1;
  for (int col = 0; col < m_nFixedCols; ++col) {
    const int width = GetColumnWidth(col);
    if (width <= 0) continue;
    rect.left = rect.right + 1;
    rect.right = rect.left + width - 1;
    rect.bottom = -1;
    for (int row = m_nPrintRow; row < pageEnd; ++row) {
      const int height = GetRowHeight(row);
      if (height <= 0) continue;
      rect.top = rect.bottom + 1;
      rect.bottom = rect.top + height - 1;
      if (CGridCellBase* cell = CellView(row, col)) cell->PrintCell(dc, row, col, rect);
      PrintGridLines(dc, rect, row, col, row == m_nPrintRow);
    }
  }
}

// Both titles share one rectangle, one centred and one at the right. The painter is saved and
// restored so that the bold font does not carry over to the cells.
void GridCore::PrintHeader(QPainter* dc, CPrintInfo* info) {
  if (!m_printFont || info == nullptr) return;
  QFont bold = *m_printFont;
  bold.setWeight(QFont::Bold);
  dc->save();
  dc->setFont(bold);
  dc->setBackgroundMode(Qt::TransparentMode);
  dc->setPen(QPen(Qt::black, 0));
  const CRect& rect = info->m_rectDraw;
  gdi::DrawText(*dc, PrintTitle(), rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  gdi::DrawText(*dc, platform::LoadResString(kAppTitle), rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  line(dc, rect.left, rect.bottom, rect.right, rect.bottom);
  dc->restore();
}

void GridCore::PrintFooter(QPainter* dc, CPrintInfo* info) {
  if (!m_printFont || info == nullptr) return;
  const CRect& rect = info->m_rectDraw;
  dc->save();
  dc->setPen(QPen(Qt::black, 0));
  line(dc, rect.left, rect.top, rect.right, rect.top);
  QFont bold = *m_printFont;
  bold.setWeight(QFont::Bold);
  dc->setFont(bold);
  dc->setBackgroundMode(Qt::TransparentMode);
  // The total is the full page count and not the last page requested, so a partial print still
  // shows how long the whole is.
  const QString pages = pageOfPages(static_cast<int>(info->m_nCurPage), m_nPageCount);
  const QString now = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
  gdi::DrawText(*dc, pages, rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  gdi::DrawText(*dc, now, rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  dc->restore();
}

}  // namespace grid
