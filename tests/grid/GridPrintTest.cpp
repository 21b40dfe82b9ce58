// Printing into PDF files: pages, header and footer on each page.
#include "grid/GridCtrl.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace grid;

namespace {

// Counts the header and footer calls and still lets the base class draw them. All rows are 20
// high, so that the rows on a page follow from the page height by division.
class PrintingGrid : public CGridCtrl {
 public:
  PrintingGrid(int rows, int cols) : CGridCtrl(rows, cols, 1, 1) {
    for (int r = 0; r < rows; ++r) SetRowHeight(r, 20);
    for (int c = 0; c < cols; ++c) SetColumnWidth(c, 80);
    for (int r = 1; r < rows; ++r) SetItemText(r, 1, "row " + QString::number(r));
  }
  int headers = 0;
  int footers = 0;
  int pageHeight() const { return m_nPrintPageHeight; }
  void PrintHeader(QPainter* dc, CPrintInfo* info) override {
    ++headers;
    CGridCtrl::PrintHeader(dc, info);
  }
  void PrintFooter(QPainter* dc, CPrintInfo* info) override {
    ++footers;
    CGridCtrl::PrintFooter(dc, info);
  }
};

// Counts the page objects in the raw bytes of the file, and returns -1 when it cannot be opened.
// The [^s] in the pattern keeps out the /Type /Pages nodes, which group pages and are not pages
// themselves.
int pagesIn(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray pdf = file.readAll();
  // The outer match only tells none from some. The lambda scans again from the start, so the first
  // page is counted too.
  return static_cast<int>(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")).globalMatch(QString::fromLatin1(pdf)).hasNext()
                              ? [&] {
                                  int n = 0;
                                  auto it = QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))
                                                .globalMatch(QString::fromLatin1(pdf));
                                  while (it.hasNext()) {
                                    it.next();
                                    ++n;
                                  }
                                  return n;
                                }()
                              : 0);
}

// The directory and the PDF in it go away with the job, so the file must be read while the job
// lives.
struct PdfJob {
  QTemporaryDir dir;
  // Needs dir, which therefore has to be declared first.
  QString path = dir.filePath("grid.pdf");
  QPrinter printer{QPrinter::HighResolution};
  PdfJob() {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
  }
};

// The data rows that fit on one page of this grid.
int rowsPerPage(PrintingGrid& grid) {
  PdfJob job;
  // The page height is read after printing, so this print is done only to get it.
  grid.PrintOn(job.printer);
  // The division drops a part row: a page height of 1010 gives 50 rows.
  return grid.pageHeight() / 20;
}

}  // namespace

TEST(GridPrint, AThreePageGridPrintsThreePagesWithHeaderAndFooter) {
  PrintingGrid probe(2, 3);
  const int perPage = rowsPerPage(probe);
  ASSERT_GT(perPage, 2);

  // One heading row, two full pages of data rows and one row more. With 50 rows a page, the 101
  // data rows split into 50, 50 and 1.
  PrintingGrid grid(1 + 2 * perPage + 1, 3);
  PdfJob job;
  ASSERT_TRUE(grid.PrintOn(job.printer));
  EXPECT_EQ(grid.GetPrintPageCount(), 3);
  EXPECT_EQ(pagesIn(job.path), 3);
  EXPECT_EQ(grid.headers, 3);
  EXPECT_EQ(grid.footers, 3);
}

TEST(GridPrint, AGridWithoutDataRowsPrintsOnePageWithoutFooter) {
  PrintingGrid grid(1, 3);
  PdfJob job;
  ASSERT_TRUE(grid.PrintOn(job.printer));
  EXPECT_EQ(pagesIn(job.path), 1);
  EXPECT_EQ(grid.headers, 1);
  EXPECT_EQ(grid.footers, 0);
}

TEST(GridPrint, ARowHigherThanAPageGetsAPageOfItsOwn) {
  PrintingGrid probe(2, 3);
  const int perPage = rowsPerPage(probe);
  PrintingGrid grid(4, 3);
  // Row 2 is five rows higher than a page, so rows 1, 2 and 3 each end up on a page of their own.
  grid.SetRowHeight(2, 20 * (perPage + 5));
  PdfJob job;
  ASSERT_TRUE(grid.PrintOn(job.printer));
  EXPECT_EQ(pagesIn(job.path), 3);
  EXPECT_EQ(grid.footers, 3);
}

TEST(GridPrint, APageRangeLimitsThePrintedPages) {
  PrintingGrid probe(2, 3);
  const int perPage = rowsPerPage(probe);
  // Without the range these rows would fill three pages.
  PrintingGrid grid(1 + 3 * perPage, 3);
  PdfJob job;
  job.printer.setPrintRange(QPrinter::PageRange);
  job.printer.setFromTo(1, 2);
  ASSERT_TRUE(grid.PrintOn(job.printer));
  EXPECT_EQ(pagesIn(job.path), 2);
}

namespace {

// The text of a PDF file as pdftotext reads it; empty when the tool is
// missing (scripts/setup.sh installs it).
QString pdfText(const QString& path) {
  QProcess process;
  process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  // This also returns false when the program could not be started.
  if (!process.waitForFinished(60000)) return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

TEST(GridPrint, EveryRowHeadingPrintsOnceWhenARowEndsRightAtThePageBreak) {
  PrintingGrid probe(2, 3);
  const int perPage = rowsPerPage(probe);
  const int pageHeight = probe.pageHeight();
  ASSERT_GT(perPage, 3);

  // The first row is sized so that the rows of page 1 add up to one pixel
  // more than the page: the cells break before the last of them.
  const int rows = 1 + 3 * perPage - 4;
  PrintingGrid grid(rows, 3);
  // With a page height of 1010 and 50 rows a page, row 1 becomes 20 + 1011 % 20 = 31 high. It and
  // 49 rows of 20 make 1011, so row 50 moves to page 2. The 146 data rows then split into 49, 50
  // and 47.
  grid.SetRowHeight(1, 20 + (pageHeight + 1) % 20);
  // The padding to four digits and the closing X keep one heading from being found inside another.
  for (int r = 1; r < rows; ++r) grid.SetItemText(r, 0, QStringLiteral("H%1X").arg(r, 4, 10, QLatin1Char('0')));
  PdfJob job;
  ASSERT_TRUE(grid.PrintOn(job.printer));
  ASSERT_EQ(grid.GetPrintPageCount(), 3);

  const QString text = pdfText(job.path);
  ASSERT_FALSE(text.isEmpty()) << "pdftotext is needed (scripts/setup.sh installs poppler-utils)";
  for (int r = 1; r < rows; ++r) {
    const QString heading = QStringLiteral("H%1X").arg(r, 4, 10, QLatin1Char('0'));
    // A count of 0 means a heading was lost at a page break, and 2 that it was printed on both
    // sides of it.
    EXPECT_EQ(text.count(heading), 1) << heading.toStdString();
  }
}
