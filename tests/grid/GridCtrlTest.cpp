// The grid on a real window (offscreen): creation, a large grid that shows,
// scrolls and fits its rows, what it paints, notifications, fonts, colours
// and the drop target.
#include "grid/GridCellMultiLine.h"
#include "grid/GridCtrl.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QImage>
#include <QMimeData>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace grid;

namespace {

constexpr COLORREF kHeading = RGB(200, 200, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// A view that owns a grid and hears its notifications.
class OwnerView : public QWidget, public IGridOwner {
 public:
  OwnerView() { resize(700, 500); }
  // Keeps only the latest notice. The answer starts as -1, a refusal, so a test that checks a
  // returned -1 knows that it came from this view.
  LRESULT OnGridNotify(int controlId, NMHDR* header) override {
    lastId = controlId;
    lastCode = header->code;
    return answer;
  }
  int lastId = 0;
  int lastCode = 0;
  LRESULT answer = -1;
};

// The window system activates a window some time after the request, hence the wait. An ASSERT
// needs a void function and leaves only this helper, so the calling test goes on even if
// activation failed.
void activate(QWidget& window) {
  window.show();
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(testsupport::waitFor([&] { return window.isActiveWindow(); }));
}

QRgb rgbOf(COLORREF colour) { return toQColor(colour).rgb(); }

// A pixel of the viewport in a grab of the whole grid.
QRgb viewportPixel(CGridCtrl& grid, const QImage& image, QPoint point) {
  // Cell rectangles are in viewport coordinates, while the grab shows the whole widget in device
  // pixels. The point is therefore moved by the viewport's offset and then scaled.
  const QPoint at = grid.viewport()->mapTo(&grid, point) * image.devicePixelRatio();
  return image.pixel(at);
}

}  // namespace

TEST(GridCtrl, CreateGivesEveryRowAndColumnTheDefaultSize) {
  OwnerView view;
  auto* grid = new CGridCtrl(5, 3, 1, 1);
  // Sizes given before Create do not last: row 2 with 99 and column 1 with 7 must both come out at
  // the default size. Sizes have to be set after Create, as the later tests do.
  grid->SetRowHeight(2, 99);
  grid->SetColumnWidth(1, 7);
  ASSERT_TRUE(grid->Create(CRect{0, 0, 300, 200}, &view, 100));
  const CGridDefaultCell* def = grid->GetDefaultCell(false, false);
  for (int r = 0; r < 5; ++r) EXPECT_EQ(grid->GetRowHeight(r), def->GetHeight());
  for (int c = 0; c < 3; ++c) EXPECT_EQ(grid->GetColumnWidth(c), def->GetWidth());
  EXPECT_EQ(grid->GetDlgCtrlID(), 100);
  EXPECT_EQ(grid->objectName(), QStringLiteral("100"));
  // The view is now the Qt parent and deletes the grid, which is why the test creates it with new
  // and never deletes it.
  EXPECT_EQ(grid->parentWidget(), &view);
  EXPECT_EQ(grid->geometry(), QRect(0, 0, 300, 200));
}

TEST(GridCtrl, MadeWithoutCountsHasNoRowsOrColumns) {
  CGridCtrl grid;
  EXPECT_EQ(grid.GetRowCount(), 0);
  EXPECT_EQ(grid.GetColumnCount(), 0);
  EXPECT_EQ(grid.GetFixedRowCount(), 0);
  EXPECT_EQ(grid.GetFixedColumnCount(), 0);
}

TEST(GridCtrl, NotificationsReachTheParentView) {
  OwnerView view;
  auto* grid = new CGridCtrl(3, 3, 1, 1);
  grid->Create(CRect{0, 0, 200, 100}, &view, 100);
  EXPECT_EQ(grid->SendMessageToParent(1, 1, GVN_BEGINLABELEDIT), -1);  // the view refuses
  EXPECT_EQ(view.lastId, 100);
  EXPECT_EQ(view.lastCode, GVN_BEGINLABELEDIT);

  CGridCtrl orphan(3, 3);
  EXPECT_EQ(orphan.SendMessageToParent(1, 1, GVN_ENDLABELEDIT), 0);  // no owner, no parent
  QWidget plainParent;
  orphan.setParent(&plainParent);
  EXPECT_EQ(orphan.SendMessageToParent(1, 1, GVN_ENDLABELEDIT), 0);  // a parent that does not listen
  // The parent must be taken away before the test ends. plainParent was declared last and is
  // destroyed first, and it would delete its child, which lives on the stack.
  orphan.setParent(nullptr);
}

TEST(GridCtrl, TenThousandRowsShowScrollAndFitTheirText) {
  OwnerView view;
  auto* grid = new CGridCtrl;
  grid->Create(CRect{0, 0, 600, 400}, &view, 100);
  // One heading row and 10000 program rows, so the last valid row index is 10000 and the loop
  // below runs up to and including it.
  grid->SetRowCount(10001);
  grid->SetColumnCount(3);
  grid->SetFixedRowCount(1);
  grid->SetFixedColumnCount(1);
  grid->SetItemText(0, 1, QStringLiteral("Program"));
  grid->SetItemText(0, 2, QStringLiteral("Comment"));
  for (int r = 1; r <= 10000; ++r) {
    grid->SetItemText(r, 0, QString::number(r));
    grid->SetItemText(r, 1, QStringLiteral("G1 X%1 F2000").arg(r));
  }
  grid->SetColumnWidth(0, 60);
  grid->SetColumnWidth(1, 200);
  grid->SetColumnWidth(2, 250);
  grid->SetCellType(3, 2, CellClassOf<CGridCellMultiLine>());
  GV_ITEM item;
  item.row = 3;
  item.col = 2;
  // The mask names the fields of the item that SetItem should use: text, format and margin.
  item.mask = GVIF_TEXT | GVIF_FORMAT | GVIF_MARGIN;
  item.strText = QStringLiteral("first comment line\r\nsecond comment line");
  item.nFormat = DT_WORDBREAK | DT_VCENTER;
  item.nMargin = 4;
  grid->SetItem(&item);
  view.show();

  grid->AutoSizeRows();
  // Row 4 has one line of text and row 3 a comment of two. The 8 pixels ask for a clear
  // difference, not just a rounding one.
  EXPECT_GT(grid->GetRowHeight(3), grid->GetRowHeight(4) + 8);  // two lines
  ASSERT_TRUE(grid->AutoSizeColumn(1));
  EXPECT_GT(grid->GetColumnWidth(1), 0);
  EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
  EXPECT_EQ(grid->verticalScrollBar()->maximum(), grid->GetScrollLimit(SB_VERT));

  // Paging through the bar moves the grid and the bar together.
  grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_GT(grid->GetScrollPos32(SB_VERT), 0);
  EXPECT_EQ(grid->verticalScrollBar()->value(), grid->GetScrollPos32(SB_VERT));
  // Row 0 is fixed, so row 1 is the first that can scroll. A top row above 1 shows that the cells
  // moved and not just the stored position.
  EXPECT_GT(grid->GetTopleftNonFixedCell().row, 1);
  grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  const CCellRange visible = grid->GetVisibleNonFixedCellRange();
  EXPECT_EQ(visible.GetMaxRow(), 10000);
  EXPECT_TRUE(grid->IsCellVisible(10000, 1));
  // A bar set directly (as the wheel does) moves the grid too.
  grid->verticalScrollBar()->setValue(0);
  EXPECT_EQ(grid->GetTopleftNonFixedCell().row, 1);
  const QImage image = grid->grab().toImage();
  EXPECT_FALSE(image.isNull());
}

TEST(GridCtrl, PaintsFixedCellsFocusFrameAndMultiLineText) {
  OwnerView view;
  auto* grid = new CGridCtrl(8, 3, 1, 1);
  grid->Create(CRect{0, 0, 500, 300}, &view, 100);
  for (bool fixedRow : {false, true}) {
    for (bool fixedCol : {false, true}) {
      CGridDefaultCell* def = grid->GetDefaultCell(fixedRow, fixedCol);
      // Only the (false, false) default cell becomes white; the fixed row, the fixed column and
      // their corner share the heading colour.
      def->SetBackClr(fixedRow || fixedCol ? kHeading : kWhite);
      def->SetTextClr(RGB(0, 0, 0));
    }
  }
  grid->m_crGridLines = RGB(192, 192, 192);
  grid->SetColumnWidth(0, 50);
  grid->SetColumnWidth(1, 150);
  grid->SetColumnWidth(2, 200);
  // The focus cell is left empty so that no letter can cover the pixels probed later. Its text
  // colour then shows only in the frame.
  grid->SetItemText(5, 1, QString());
  grid->GetCell(5, 1)->SetTextClr(kBlue);
  grid->SetFocusCell(5, 1);
  grid->SetCellType(3, 2, CellClassOf<CGridCellMultiLine>());
  grid->GetCell(3, 2)->SetFormat(DT_WORDBREAK | DT_VCENTER);
  grid->GetCell(3, 2)->SetTextClr(kRed);
  grid->SetItemText(3, 2, QStringLiteral("upper line\r\nlower line"));
  view.show();
  grid->AutoSizeRows();
  ASSERT_TRUE(testsupport::waitFor([&] { return grid->isVisible(); }));

  const QImage image = grid->grab().toImage();
  CRect rect;

  // Fixed row and fixed column in their own colour with a raised frame.
  ASSERT_TRUE(grid->GetCellRect(0, 2, &rect));
  EXPECT_EQ(viewportPixel(*grid, image, QPoint(rect.right - 3, rect.bottom - 2)), rgbOf(kHeading));
  // rect.right is the last column inside the cell and carries the dark edge, while the point three
  // pixels further in shows the plain heading colour.
  EXPECT_EQ(viewportPixel(*grid, image, QPoint(rect.right, rect.bottom - 2)), rgbOf(GetSysColor(COLOR_3DDKSHADOW)));
  ASSERT_TRUE(grid->GetCellRect(6, 0, &rect));
  EXPECT_EQ(viewportPixel(*grid, image, QPoint(rect.right - 3, rect.bottom - 2)), rgbOf(kHeading));
  // The focus heading is drawn sunken, not raised.
  ASSERT_TRUE(grid->GetCellRect(5, 0, &rect));
  EXPECT_NE(viewportPixel(*grid, image, QPoint(rect.right, rect.bottom - 2)), rgbOf(GetSysColor(COLOR_3DDKSHADOW)));

  // The focus cell: white inside, framed in its text colour, grid lines around.
  ASSERT_TRUE(grid->GetCellRect(5, 1, &rect));
  EXPECT_EQ(viewportPixel(*grid, image, QPoint(rect.left, rect.top + 3)), rgbOf(kBlue));
  // The frame ends one pixel before rect.right, which belongs to the grid line; the probe at
  // rect.right below must find the line's grey.
  EXPECT_EQ(viewportPixel(*grid, image, QPoint(rect.right - 1, rect.top + 3)), rgbOf(kBlue));
  EXPECT_EQ(viewportPixel(*grid, image, QPoint(rect.left + 5, rect.top + 3)), rgbOf(kWhite));
  EXPECT_EQ(viewportPixel(*grid, image, QPoint(rect.right, rect.top + 3)), rgbOf(RGB(192, 192, 192)));
  // A plain cell next to it has no frame.
  ASSERT_TRUE(grid->GetCellRect(6, 1, &rect));
  EXPECT_EQ(viewportPixel(*grid, image, QPoint(rect.left, rect.top + 3)), rgbOf(kWhite));

  // The multi-line cell shows two bands of red text with a gap between them.
  ASSERT_TRUE(grid->GetCellRect(3, 2, &rect));
  std::vector<bool> redRows;
  for (int y = rect.top; y <= rect.bottom; ++y) {
    bool red = false;
    for (int x = rect.left; x < rect.right && !red; ++x) {
      const QColor c(viewportPixel(*grid, image, QPoint(x, y)));
      // The limits are loose on purpose, because smoothed letters mix red with the white
      // background. One such pixel marks the whole pixel row.
      red = c.red() > 150 && c.green() < 120 && c.blue() < 120;
    }
    redRows.push_back(red);
  }
  int bands = 0;
  // Counts the starts of bands: a red row whose predecessor is not red. The rows 0 1 1 0 1 would
  // give 2.
  for (size_t i = 0; i < redRows.size(); ++i) bands += redRows[i] && (i == 0 || !redRows[i - 1]) ? 1 : 0;
  EXPECT_EQ(bands, 2);

  // Right of the last column lies the window background.
  const CRect client = grid->GetClientRect();
  // The columns take 50 + 150 + 200 = 400 of the 500 pixels, so a point two pixels from the right
  // edge lies beyond the last cell.
  EXPECT_EQ(viewportPixel(*grid, image, QPoint(client.right - 2, 10)), rgbOf(grid->m_crBackground));
}

TEST(GridCtrl, FontReachesTheDefaultCellsAndTheWindow) {
  CGridCtrl grid(3, 3, 1, 1);
  const QFont font(QStringLiteral("DejaVu Sans Mono"), 15);
  grid.SetFont(font);
  // SetFont must reach all four default cells, since fixed and normal cells take their font from
  // different ones.
  for (bool fixedRow : {false, true}) {
    for (bool fixedCol : {false, true}) {
      EXPECT_EQ(grid.GetDefaultCell(fixedRow, fixedCol)->GetFontObject().pointSize(), 15);
    }
  }
  EXPECT_EQ(grid.font().pointSize(), 15);
  EXPECT_EQ(grid.GetFont().family(), QStringLiteral("DejaVu Sans Mono"));
  grid.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));  // the window's font is the grid's font
  EXPECT_EQ(grid.GetDefaultCell(false, false)->GetFontObject().pointSize(), 11);
}

TEST(GridCtrl, DefaultColoursFollowTheSystemColours) {
  // The palette belongs to the whole application, so it is kept here and put back at the end for
  // the tests that follow.
  const QPalette original = QApplication::palette();
  CGridCtrl grid(3, 3, 1, 1);
  grid.GetDefaultCell(false, true)->SetBackClr(kRed);  // a colour of the grid's own
  QPalette changed = original;
  changed.setColor(QPalette::Base, QColor(250, 240, 230));
  changed.setColor(QPalette::Button, QColor(210, 220, 230));
  QApplication::setPalette(changed);
  // The grid hears of the new palette through events, so the first colour is waited for. The red
  // set by hand must survive the change; only untouched default colours follow the system.
  EXPECT_TRUE(testsupport::waitFor([&] { return grid.GetDefaultCell(false, false)->GetBackClr() == RGB(250, 240, 230); }));
  EXPECT_EQ(grid.GetDefaultCell(true, false)->GetBackClr(), RGB(210, 220, 230));
  EXPECT_EQ(grid.GetDefaultCell(false, true)->GetBackClr(), kRed);
  QApplication::setPalette(original);
}

TEST(GridDropTarget, RegistersOnceAndAnswersOnlyForItsGrid) {
  OwnerView view;
  auto* grid = new CGridCtrl(3, 3, 1, 1);
  grid->Create(CRect{0, 0, 200, 100}, &view, 100);  // its size change registers it
  CGridDropTarget& target = grid->GetDropTarget();
  EXPECT_TRUE(target.IsRegistered());
  // A target that is already registered refuses a second Register, even for the same grid. After
  // Revoke the same call succeeds again.
  EXPECT_FALSE(target.Register(grid));
  EXPECT_TRUE(grid->viewport()->acceptDrops());

  QWidget other;
  // The control key asks for a copy and no key for a move. For a widget that is not the grid's
  // viewport the answer is none, whatever the key.
  EXPECT_EQ(target.OnDragScroll(grid->viewport(), MK_CONTROL, QPoint(5, 5)), DROPEFFECT_COPY);
  EXPECT_EQ(target.OnDragScroll(grid->viewport(), 0, QPoint(5, 5)), DROPEFFECT_MOVE);
  EXPECT_EQ(target.OnDragScroll(&other, MK_CONTROL, QPoint(5, 5)), DROPEFFECT_NONE);
  QMimeData text;
  text.setText(QStringLiteral("x"));
  EXPECT_EQ(target.OnDragEnter(&other, &text, 0, QPoint(5, 5)), DROPEFFECT_NONE);
  EXPECT_FALSE(target.OnDrop(&other, &text, DROPEFFECT_MOVE, QPoint(5, 5)));

  target.Revoke();
  EXPECT_FALSE(target.IsRegistered());
  EXPECT_TRUE(target.Register(grid));

  CGridDropTarget loose;
  EXPECT_FALSE(loose.Register(nullptr));
}

TEST(GridCtrl, TitleTipShowsOnlyForCutText) {
  OwnerView view;
  auto* grid = new CGridCtrl(4, 2, 1, 1);
  grid->Create(CRect{0, 0, 400, 200}, &view, 100);
  grid->SetColumnWidth(1, 80);
  grid->SetItemText(1, 1, QStringLiteral("a text much wider than its narrow cell"));
  grid->SetItemText(2, 1, QStringLiteral("ok"));
  activate(view);
  grid->setFocus();
  // Keyboard focus may arrive later than the call that asks for it, so the tip is not tried before
  // some widget has it.
  ASSERT_TRUE(testsupport::waitFor([] { return QApplication::focusWidget() != nullptr; }));

  CRect rect;
  ASSERT_TRUE(grid->GetCellRect(2, 1, &rect));
  grid->ShowTitleTipAt(QPoint(rect.left + 5, rect.top + 3));
  EXPECT_FALSE(grid->GetTitleTip().IsShown());

  ASSERT_TRUE(grid->GetCellRect(1, 1, &rect));
  grid->ShowTitleTipAt(QPoint(rect.left + 5, rect.top + 3));
  ASSERT_TRUE(grid->GetTitleTip().IsShown());
  // The tip shows the cell's text with one blank added on each side.
  EXPECT_EQ(grid->GetTitleTip().GetShownText(), QStringLiteral(" a text much wider than its narrow cell "));
  // Scrolling hides it.
  grid->OnVScroll(SB_LINEDOWN);
  EXPECT_FALSE(grid->GetTitleTip().IsShown());

  grid->m_bTipsOn = false;
  // Scrolls back to the top so that the old rectangle lies over cell (1, 1) again. The cut text
  // would then show a tip, and only m_bTipsOn can prevent it.
  grid->OnVScroll(SB_TOP);
  grid->ShowTitleTipAt(QPoint(rect.left + 5, rect.top + 3));
  EXPECT_FALSE(grid->GetTitleTip().IsShown());
}
