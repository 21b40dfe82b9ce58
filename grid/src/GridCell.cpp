/*
 * Draws, measures, prints and edits a cell, and takes what the cell leaves open from one of its
 * grid's default cells. CGridCellBase does the work through getters; CGridCell stores the values,
 * with a 16-bit mark for a format or margin that follows the default and an extras block made on
 * demand for the rest. CGridDefaultCell measures its font to get its margin and cell size. Without
 * a grid there is no default cell, so drawing returns false and measuring gives an empty size.
 * Draw and PrintCell take rectangles whose right and bottom pixels still belong to the cell.
 */
#include "grid/GridCell.h"

#include "Gdi.h"
#include "grid/GridCore.h"
#include "grid/InPlaceEdit.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPaintDevice>
#include <QWidget>

namespace grid {

// Classes are compared by address, so each class needs a single static record. A class counts as
// derived from itself.
bool GridCellClass::IsDerivedFrom(const GridCellClass& other) const {
  for (const GridCellClass* cls = this; cls != nullptr; cls = cls->base) {
    if (cls == &other) return true;
  }
  return false;
}

namespace {

bool isPrinting(const QPainter* dc) {
  return dc->device() != nullptr && dc->device()->devType() == QInternal::Printer;
}

COLORREF darkenedForTwoColours(COLORREF colour) {
  // The weights are those of the channels' brightness. RGB(200, 100, 100) becomes RGB(60, 59, 11),
  // dark enough to print as text.
  return RGB(static_cast<int>(GetRValue(colour) * 0.30), static_cast<int>(GetGValue(colour) * 0.59),
             static_cast<int>(GetBValue(colour) * 0.11));
}

}  // namespace

// ------------------------------------------------------------------ base

const GridCellClass& CGridCellBase::Class() {
  // Without a create function the base class cannot be instantiated, and its null base ends the
  // walk in IsDerivedFrom.
  static const GridCellClass cls{"CGridCellBase", nullptr, nullptr};
  return cls;
}

CGridDefaultCell* CGridCellBase::GetDefaultCell() const {
  GridCore* grid = GetGrid();
  if (grid == nullptr) return nullptr;
  // The fixed bits of the state choose the default cell, so a cell's state has to be right before
  // anything is inherited.
  const unsigned state = GetState();
  return grid->GetDefaultCell(state & GVIS_FIXEDROW, state & GVIS_FIXEDCOL);
}

CGridCellBase& CGridCellBase::operator=(const CGridCellBase& other) {
  if (this == &other) return *this;
  SetGrid(other.GetGrid());
  SetText(other.GetText());
  SetImage(other.GetImage());
  SetData(other.GetData());
  SetState(other.GetState());
  SetFormat(other.GetFormat());
  SetTextClr(other.GetTextClr());
  SetBackClr(other.GetBackClr());
  SetMargin(other.GetMargin());
  // A null font keeps the copy following the default cell's font; passing the inherited font would
  // freeze it as the copy's own.
  SetFont(other.IsDefaultFont() ? nullptr : other.GetFont());
  return *this;
}

// A painter's device gives the metrics for its own resolution. Without one, screen metrics are
// used if the grid can measure; an empty result makes the callers fall back to the default cell's
// size.
std::optional<QFontMetrics> CGridCellBase::MetricsFor(QPainter* dc, const QFont& font) const {
  if (dc != nullptr && dc->device() != nullptr) return QFontMetrics(font, dc->device());
  const GridCore* grid = GetGrid();
  if (grid != nullptr && grid->CanMeasure()) return QFontMetrics(font);
  return std::nullopt;
}

bool CGridCellBase::IsVerticalFont() const {
  const LOGFONT* font = GetFont();
  // Escapement counts tenths of a degree, so these are quarter turns. Both directions count as
  // vertical and are drawn the same way.
  return font != nullptr && (font->lfEscapement == 900 || font->lfEscapement == -900);
}

bool CGridCellBase::Draw(QPainter* dc, int row, int col, CRect rect, bool eraseBkgnd) {
  GridCore* grid = GetGrid();
  if (grid == nullptr || dc == nullptr || rect.Width() <= 0 || rect.Height() <= 0) return false;
  const CGridDefaultCell* def = GetDefaultCell();
  if (def == nullptr) return false;
  dc->save();

  COLORREF textClr = GetTextClr() == CLR_DEFAULT ? def->GetTextClr() : GetTextClr();
  COLORREF backClr = def->GetBackClr();
  // The grid's background pass has painted the default cell's colour here, so a colour of the
  // cell's own has to be filled even if the caller asked for no erasing.
  if (GetBackClr() != CLR_DEFAULT) {
    backClr = GetBackClr();
    eraseBkgnd = true;
  }
  const bool gridLines = grid->m_nGridLineMode != GRID_LINES_NONE;

  if (IsFocused() || IsDropHighlighted()) {
    if (IsSelected()) {
      backClr = GetSysColor(COLOR_HIGHLIGHT);
      textClr = GetSysColor(COLOR_HIGHLIGHTTEXT);
      eraseBkgnd = true;
    }
    // The fill needs exclusive edges. For pixels 10 to 29 the edge becomes 30; with grid lines it
    // goes back to 29 before the frame is drawn, so the frame ends at pixel 28 and leaves 29 to
    // the line. Both paths restore the inclusive edges afterwards.
    rect.right++;
    rect.bottom++;
    if (eraseBkgnd) gdi::FillSolidRect(*dc, rect, backClr);
    if (gridLines) {
      rect.right--;
      rect.bottom--;
    }
    if (grid->m_bFocusFrame) gdi::FrameRect(*dc, rect, textClr);
    if (!gridLines) {
      rect.right--;
      rect.bottom--;
    }
  } else if (IsSelected()) {
    gdi::FillSolidRect(*dc, {rect.left, rect.top, rect.right + 1, rect.bottom + 1}, GetSysColor(COLOR_HIGHLIGHT));
    textClr = GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else if (eraseBkgnd) {
    gdi::FillSolidRect(*dc, {rect.left, rect.top, rect.right + 1, rect.bottom + 1}, backClr);
  }

  if (IsFixed() && gridLines) {
    const CCellID focus = grid->GetFocusCell();
    if (grid->m_bMarkFocusHeadings && grid->IsValid(focus) && (focus.row == row || focus.col == col)) {
      rect.right++;
      rect.bottom++;
      gdi::DrawSunkenInnerEdge(*dc, rect);
    } else {
      gdi::DrawRaisedFrame(*dc, rect);
    }
    rect.DeflateRect(1, 1);
  }

  // On a printer the painter keeps the font it came with.
  if (!isPrinting(dc)) dc->setFont(GetFontObject());

  const int margin = static_cast<int>(GetMargin());
  rect.DeflateRect(margin, margin);
  // From here on the edges are exclusive again, as the fit tests and the sort mark below expect.
  rect.right++;
  rect.bottom++;

  const CImageList* images = grid->m_pImages;
  if (images != nullptr && images->Knows(GetImage())) {
    const QPixmap& image = images->images.at(GetImage());
    // An image that does not fit whole is not drawn, yet GetTextRect still moves the text past its
    // width.
    if (rect.left + image.width() <= rect.right && rect.top + image.height() <= rect.bottom) {
      dc->drawPixmap(rect.left, rect.top, image);
    }
  }

  if (row == 0 && col == grid->GetSortColumn()) {
    // The sort mark is 4 pixels smaller than the font's height, 13 for a height of 17, or 4 less
    // than the cell's where that is too low. If it is as wide as the remaining room or wider, it
    // is left out.
    int size = dc->fontMetrics().height() - 4;
    if (size >= rect.Height()) size = rect.Height() - 4;
    const bool vertical = IsVerticalFont();
    if (rect.left + size < rect.right) {
      const int top = rect.bottom - 2 - size;
      const int left = vertical ? (rect.left + rect.right - size) / 2 : rect.right - size;
      const int half = size / 2;
      const bool up = grid->GetSortAscending();
      auto triangle = [&](COLORREF colour, int shift) {
        const int x = left + shift;
        const int y = top + shift;
        QPolygon polygon;
        if (up)
          polygon << QPoint(x, y + size) << QPoint(x + half, y) << QPoint(x + size, y + size) << QPoint(x, y + size);
        else
          polygon << QPoint(x, y) << QPoint(x + half, y + size) << QPoint(x + size, y) << QPoint(x, y);
        dc->setPen(QPen(toQColor(colour), 0));
        dc->drawPolyline(polygon);
      };
      // The light copy, shifted by one pixel, goes first so that the dark one lies on top and gets
      // a highlighted edge.
      triangle(GetSysColor(COLOR_3DHIGHLIGHT), 1);
      triangle(GetSysColor(COLOR_BTNSHADOW), 0);
      // Horizontal text gives up the mark's width and does not run under it. In a vertical cell
      // the mark sits centred at the bottom and the text keeps its room.
      if (!vertical) rect.right -= size;
    }
  }

  GetTextRect(&rect);
  rect.right++;
  rect.bottom++;
  // Set late because the sort mark leaves its own pen on the painter.
  dc->setPen(toQColor(textClr));
  gdi::DrawText(*dc, GetText(), rect, GetFormat() | DT_NOPREFIX | DT_EDITCONTROL, IsVerticalFont());
  dc->restore();
  return true;
}

bool CGridCellBase::GetTextRect(CRect* rect) {
  const GridCore* grid = GetGrid();
  const CImageList* images = grid != nullptr ? grid->m_pImages : nullptr;
  // Only the left edge moves: an image 16 wide with a margin of 3 shifts the text by 20.
  if (images != nullptr && images->Knows(GetImage())) {
    rect->left += images->images.at(GetImage()).width() + 1 + static_cast<int>(GetMargin());
  }
  return true;
}

QSize CGridCellBase::GetTextExtent(const QString& text, QPainter* dc) {
  const CGridDefaultCell* def = GetDefaultCell();
  if (def == nullptr) return {};
  std::optional<QFontMetrics> metrics;
  // Empty text leaves the metrics unset, so it measures as the default cell's size.
  if (!text.isEmpty()) metrics = MetricsFor(dc, GetFontObject());
  if (!metrics) return {def->GetWidth(), def->GetHeight()};

  // Measuring changes the cell: a margin above 4, inherited ones included, is stored as 4. The
  // grid copies this back from its temporary cells in KeepMeasuredMargin.
  if (GetMargin() > 4) SetMargin(4);
  const int margin = static_cast<int>(GetMargin());
  const unsigned format = GetFormat();
  QSize size;
  if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
    int widest = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
      line.remove(QLatin1Char('\r'));
      widest = std::max(widest, metrics->horizontalAdvance(line));
    }
    // One pixel more than the widest line leaves the text to break at its own line breaks alone.
    size = gdi::CalcTextRect(*metrics, text, widest + 1, format);
  } else {
    size = gdi::TextExtent(*metrics, text);
  }
  size += QSize(2 * margin, 2 * margin);
  // The text was measured lying down; standing up, width and height change places and the length
  // gets extra margin.
  if (IsVerticalFont()) {
    size.transpose();
    size.rheight() += 4 * margin;
  }
  return size;
}

QSize CGridCellBase::GetCellExtent(QPainter* dc) {
  const QSize text = GetTextExtent(GetText(), dc);
  // Read after GetTextExtent, which may have lowered it.
  const int margin = static_cast<int>(GetMargin());
  QSize image(0, 0);
  const GridCore* grid = GetGrid();
  const CImageList* images = grid != nullptr ? grid->m_pImages : nullptr;
  if (images != nullptr && images->Knows(GetImage())) {
    image = images->images.at(GetImage()).size();
    // The gap beside the image is added if there is more than margins to show. Text of 50 by 20,
    // an image of 16 by 16 and a margin of 3 give 70 by 23, the final pixel each way included.
    if (text.width() > 2 * margin) image.rwidth() += margin;
    image.rheight() += 2 * margin;
  }
  QSize size(text.width() + image.width() + 1, std::max(text.height(), image.height()) + 1);
  if (IsFixed()) size += QSize(1, 1);
  return size;
}

// A fixed cell prints its background in any case, other cells just where their own colour differs
// from the default. The cell's own text colour is used together with a printed background; on bare
// paper the default text colour stands in, darkened for a device of two colours.
PrintColours ChoosePrintColours(const CGridCellBase& cell, bool printColours, int deviceColours) {
  PrintColours colours;
  const CGridDefaultCell* def = cell.GetDefaultCell();
  if (!printColours || def == nullptr) return colours;  // black text, no background
  const COLORREF ownBack = cell.GetBackClr();
  if (cell.IsFixed()) {
    colours.hasBackground = true;
    colours.background = ownBack != CLR_DEFAULT ? ownBack : def->GetBackClr();
  } else if (ownBack != CLR_DEFAULT && ownBack != def->GetBackClr()) {
    colours.hasBackground = true;
    colours.background = ownBack;
  }
  const COLORREF ownText = cell.GetTextClr();
  colours.text = colours.hasBackground && ownText != CLR_DEFAULT ? ownText : def->GetTextClr();
  if (!colours.hasBackground && deviceColours == 2) colours.text = darkenedForTwoColours(colours.text);
  return colours;
}

bool CGridCellBase::PrintCell(QPainter* dc, int /*row*/, int /*col*/, CRect rect) {
  GridCore* grid = GetGrid();
  if (grid == nullptr || dc == nullptr || rect.IsRectEmpty()) return false;
  dc->save();
  const int deviceColours = dc->device() != nullptr ? dc->device()->colorCount() : 0;
  const PrintColours colours = ChoosePrintColours(*this, grid->m_bPrintColours, deviceColours);
  if (colours.hasBackground) {
    gdi::FillSolidRect(*dc, {rect.left, rect.top, rect.right + 1, rect.bottom + 1}, colours.background);
  }
  dc->setPen(toQColor(colours.text));
  // The screen font by its pixel size, so that it scales with the page the
  // way the cell sizes do.
  QFont font = GetFontObject();
  // A font set in points reports no pixel size, so QFontInfo supplies the one in use.
  if (font.pixelSize() <= 0) font.setPixelSize(QFontInfo(font).pixelSize());
  dc->setFont(font);
  if (IsFixed() && grid->m_nGridLineMode != GRID_LINES_NONE) {
    gdi::DrawRaisedFrame(*dc, rect);
    rect.DeflateRect(1, 1);
  }
  const int margin = static_cast<int>(GetMargin());
  rect.DeflateRect(margin, 0);
  const CImageList* images = grid->m_pImages;
  if (images != nullptr && images->Knows(GetImage())) {
    const QPixmap& image = images->images.at(GetImage());
    dc->drawPixmap(rect.left, rect.top, image);
    rect.left += image.width() + margin;
  }
  if (!(GetFormat() & DT_SINGLELINE)) rect.top += 2;
  gdi::DrawText(*dc, GetText(), rect, GetFormat() | DT_NOPREFIX, IsVerticalFont());
  dc->restore();
  return true;
}

bool CGridCellBase::OnSetCursor() {
  if (GridCore* grid = GetGrid(); grid != nullptr && grid->GetWindow() != nullptr) {
    grid->GetWindow()->setCursor(Qt::ArrowCursor);
  }
  return true;
}

// ------------------------------------------------------------------ CGridCell

const GridCellClass& CGridCell::Class() {
  static const GridCellClass cls{
      "CGridCell", []() -> std::unique_ptr<CGridCellBase> { return std::make_unique<CGridCell>(); },
      &CGridCellBase::Class()};
  return cls;
}

// Most setters call this for a value that differs from the default, so a plain cell stays small.
CGridCell::CellExtras& CGridCell::Extras() {
  if (!m_pExtras) m_pExtras = std::make_unique<CellExtras>();
  return *m_pExtras;
}

// Once the extras exist the default value is stored too; otherwise an image set earlier could not
// be taken away. The three setters below follow the same rule.
void CGridCell::SetImage(int image) {
  if (m_pExtras || image != -1) Extras().image = image;
}

void CGridCell::SetData(LPARAM data) {
  if (m_pExtras || data != 0) Extras().data = data;
}

void CGridCell::SetTextClr(COLORREF colour) {
  if (m_pExtras || colour != CLR_DEFAULT) Extras().textColour = colour;
}

void CGridCell::SetBackClr(COLORREF colour) {
  if (m_pExtras || colour != CLR_DEFAULT) Extras().backColour = colour;
}

std::uint16_t CGridCell::Format16(unsigned format) {
  // Every DT_ flag lies in the low 16 bits (no format sets them all).
  return format == CELL_USE_DEFAULT ? kUseDefault16 : static_cast<std::uint16_t>(format & 0xFFFFu);
}

// A margin of 70000 is held at 65534, one below the full 16-bit value, so it cannot be read as the
// mark for "use the default".
std::uint16_t CGridCell::Margin16(unsigned margin) {
  return margin == CELL_USE_DEFAULT ? kUseDefault16 : static_cast<std::uint16_t>(std::min(margin, 0xFFFEu));
}

void CGridCell::SetFormat(unsigned format) { m_nFormat = Format16(format); }

void CGridCell::SetMargin(unsigned margin) { m_nMargin = Margin16(margin); }

// Null drops the cell's own font and returns it to the default; otherwise the record is copied and
// the caller keeps its own.
void CGridCell::SetFont(const LOGFONT* font) {
  if (font == nullptr) {
    if (m_pExtras) m_pExtras->font.reset();
  } else {
    Extras().font = std::make_unique<LOGFONT>(*font);
  }
}

unsigned CGridCell::GetFormat() const {
  // The default is looked up at each call, so a change to the default cell shows at once in the
  // cells that follow it.
  if (m_nFormat != kUseDefault16) return m_nFormat;
  const CGridDefaultCell* def = GetDefaultCell();
  return def != nullptr ? def->GetFormat() : 0;
}

unsigned CGridCell::GetMargin() const {
  if (m_nMargin != kUseDefault16) return m_nMargin;
  const CGridDefaultCell* def = GetDefaultCell();
  return def != nullptr ? def->GetMargin() : 0;
}

const LOGFONT* CGridCell::GetFont() const {
  if (const LOGFONT* own = OwnFont()) return own;
  const CGridDefaultCell* def = GetDefaultCell();
  return def != nullptr ? def->GetFont() : nullptr;
}

QFont CGridCell::GetFontObject() const {
  if (const LOGFONT* own = OwnFont()) return own->font;
  const CGridDefaultCell* def = GetDefaultCell();
  return def != nullptr ? def->GetFontObject() : QFont();
}

// The cell is cut off from its grid too, so it needs SetGrid again before it can inherit, draw or
// edit.
void CGridCell::Reset() {
  CGridCellBase::Reset();
  m_strText.clear();
  m_nFormat = kUseDefault16;
  m_nMargin = kUseDefault16;
  m_pGrid = nullptr;
  m_pExtras.reset();
}

bool CGridCell::Edit(int row, int col, CRect rect, QPoint /*point*/, unsigned id, unsigned ch) {
  if (IsEditing()) {
    // The key goes to the open editor instead of starting a second one.
    if (auto* editor = qobject_cast<CInPlaceEdit*>(EditWnd())) editor->TypeChar(ch);
    return true;
  }
  if (m_pGrid == nullptr || m_pGrid->GetClientWindow() == nullptr) return false;
  const unsigned format = GetFormat();
  const unsigned alignment = (format & DT_RIGHT) ? ES_RIGHT : (format & DT_CENTER) ? ES_CENTER : ES_LEFT;
  BeginEditing();
  SetEditWnd(new CInPlaceEdit(m_pGrid, rect, alignment, static_cast<int>(id), row, col, GetText(), ch));
  return true;
}

void CGridCell::EndEdit() {
  // An editor that does not implement InPlaceEditor, or none at all, is left alone.
  if (auto* editor = dynamic_cast<InPlaceEditor*>(EditWnd())) editor->EndEdit();
}

// The pointer is dropped here, not deleted, so the editor must be disposed of elsewhere.
void CGridCell::OnEndEdit() {
  if (!m_pExtras) return;
  m_pExtras->editing = false;
  m_pExtras->editWnd = nullptr;
}

// ------------------------------------------------------------------ default cell

const GridCellClass& CGridDefaultCell::Class() {
  static const GridCellClass cls{
      "CGridDefaultCell", []() -> std::unique_ptr<CGridCellBase> { return std::make_unique<CGridDefaultCell>(); },
      &CGridCell::Class()};
  return cls;
}

CGridDefaultCell::CGridDefaultCell() {
  CGridCell::SetFormat(CELL_DEFAULT_FORMAT);
  LOGFONT messageFont;
  // A default cell can be built before there is an application; the font record then keeps its
  // initial font.
  if (QGuiApplication::instance() != nullptr) messageFont.font = QGuiApplication::font();
  SetFont(&messageFont);
}

void CGridDefaultCell::SetFont(const LOGFONT* font) {
  // Null is ignored, so a default cell keeps a font for the others to fall back on.
  if (font == nullptr) return;
  m_Font = font->font;
  CGridCell::SetFont(font);
  if (QGuiApplication::instance() != nullptr) {
    const QFontMetrics screen(m_Font);
    MeasureFont(&screen);
  } else {
    MeasureFont(nullptr);
  }
}

void CGridDefaultCell::MeasureFont(const QFontMetrics* screen) {
  // Without an application no font can be measured, so margin and size take fixed values.
  if (screen == nullptr) {
    SetMargin(3);
    m_Size = QSize(40, 16);
    return;
  }
  // The margin is one space wide. The size is that of the sample line, with half its height added:
  // 17 becomes 25 in whole pixels.
  SetMargin(static_cast<unsigned>(screen->horizontalAdvance(QLatin1Char(' '))));
  const QSize extent = gdi::TextExtent(*screen, QStringLiteral(" XXXXXXXXXXXX "));
  m_Size = QSize(extent.width(), extent.height() * 3 / 2);
}

}  // namespace grid
