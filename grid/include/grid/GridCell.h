#pragma once
// The cells of a grid. Every cell keeps its own text, image, data word,
// state, format, colours, font and margin; a property it leaves at its
// "default" value (-1, CLR_DEFAULT, no font) comes from one of the grid's four
// default cells. Cells draw and measure themselves with a QPainter.

#include "grid/GridTypes.h"

#include <QFontMetrics>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

class QPainter;

namespace grid {

class GridCore;
class CGridCellBase;
class CGridDefaultCell;

// The class of a cell, so that a grid can be told which kind of cell to make
// and a cell can be asked what it is.
struct GridCellClass {
  const char* name;
  std::unique_ptr<CGridCellBase> (*create)();  // null for a class that cannot be made
  const GridCellClass* base;
  bool IsDerivedFrom(const GridCellClass& other) const;
};

inline constexpr unsigned CELL_DEFAULT_FORMAT = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;
inline constexpr unsigned CELL_USE_DEFAULT = 0xFFFFFFFFu;  // format and margin: the default cell's

class CGridCellBase {
 public:
  CGridCellBase() = default;
  CGridCellBase(const CGridCellBase&) = delete;
  virtual ~CGridCellBase() = default;

  static const GridCellClass& Class();
  virtual const GridCellClass& GetRuntimeClass() const = 0;
  bool IsKindOf(const GridCellClass& cls) const { return GetRuntimeClass().IsDerivedFrom(cls); }

  virtual void SetText(const QString& text) = 0;
  virtual void SetImage(int image) = 0;
  virtual void SetData(LPARAM data) = 0;
  virtual void SetState(unsigned state) { m_nState = state; }
  virtual void SetFormat(unsigned format) = 0;
  virtual void SetTextClr(COLORREF colour) = 0;
  virtual void SetBackClr(COLORREF colour) = 0;
  virtual void SetFont(const LOGFONT* font) = 0;
  virtual void SetMargin(unsigned margin) = 0;
  virtual void SetGrid(GridCore* grid) = 0;
  virtual void SetCoords(int /*row*/, int /*col*/) {}

  virtual QString GetText() const = 0;
  // The text as the cell keeps it, for reading many cells without copies;
  // null for a cell that makes its text up (GetText then). A class that
  // overrides GetText overrides this too.
  virtual const QString* StoredText() const { return nullptr; }
  virtual QString GetTipText() const { return GetText(); }
  virtual int GetImage() const = 0;
  virtual LPARAM GetData() const = 0;
  virtual unsigned GetState() const { return m_nState; }
  virtual unsigned GetFormat() const = 0;
  virtual COLORREF GetTextClr() const = 0;
  virtual COLORREF GetBackClr() const = 0;
  virtual const LOGFONT* GetFont() const = 0;
  virtual QFont GetFontObject() const = 0;
  virtual GridCore* GetGrid() const = 0;
  virtual QWidget* GetEditWnd() const = 0;
  virtual unsigned GetMargin() const = 0;
  virtual CGridDefaultCell* GetDefaultCell() const;
  virtual bool IsDefaultFont() const = 0;
  virtual bool IsEditing() const = 0;

  bool IsFocused() const { return GetState() & GVIS_FOCUSED; }
  bool IsFixed() const { return GetState() & GVIS_FIXED; }
  bool IsFixedCol() const { return GetState() & GVIS_FIXEDCOL; }
  bool IsFixedRow() const { return GetState() & GVIS_FIXEDROW; }
  bool IsSelected() const { return GetState() & GVIS_SELECTED; }
  bool IsReadOnly() const { return GetState() & GVIS_READONLY; }
  bool IsModified() const { return GetState() & GVIS_MODIFIED; }
  bool IsDropHighlighted() const { return GetState() & GVIS_DROPHILITED; }

  // Copies another cell's properties through its getters, so a format or
  // margin the source takes from its default cell becomes an explicit value.
  CGridCellBase& operator=(const CGridCellBase& other);

  virtual void Reset() { m_nState = 0; }

  virtual bool Draw(QPainter* dc, int row, int col, CRect rect, bool eraseBkgnd = true);
  virtual bool GetTextRect(CRect* rect);
  virtual bool GetTipTextRect(CRect* rect) { return GetTextRect(rect); }
  virtual QSize GetTextExtent(const QString& text, QPainter* dc = nullptr);
  virtual QSize GetCellExtent(QPainter* dc);

  // In-place editing: a cell class opens its editor over the rectangle.
  virtual bool Edit(int /*row*/, int /*col*/, CRect /*rect*/, QPoint /*point*/, unsigned /*id*/,
                    unsigned /*ch*/) {
    return false;
  }
  virtual bool ValidateEdit(const QString& /*text*/) { return true; }
  virtual void EndEdit() {}
  virtual bool PrintCell(QPainter* dc, int row, int col, CRect rect);
  virtual void OnEndEdit() {}

  virtual void OnMouseEnter() {}
  virtual void OnMouseOver() {}
  virtual void OnMouseLeave() {}
  virtual void OnClick(QPoint /*pointCellRelative*/) {}
  virtual void OnClickDown(QPoint /*pointCellRelative*/) {}
  virtual void OnRClick(QPoint /*pointCellRelative*/) {}
  virtual void OnDblClick(QPoint /*pointCellRelative*/) {}
  virtual bool OnSetCursor();

 protected:
  // Metrics of the cell's font on the device, or on the screen when the grid
  // has a window; none when neither can be had.
  std::optional<QFontMetrics> MetricsFor(QPainter* dc, const QFont& font) const;
  bool IsVerticalFont() const;

 private:
  unsigned m_nState = 0;
};

// The standard cell. It is small, since a grid holds one per cell: text,
// format, margin and grid inline; what few cells have (data, image,
// colours, own font, an open editor) in a record made on first use.
class CGridCell : public CGridCellBase {
 public:
  CGridCell() = default;

  static const GridCellClass& Class();
  const GridCellClass& GetRuntimeClass() const override { return Class(); }

  void SetText(const QString& text) override { m_strText = text; }
  void SetImage(int image) override;
  void SetData(LPARAM data) override;
  void SetFormat(unsigned format) override;
  void SetTextClr(COLORREF colour) override;
  void SetBackClr(COLORREF colour) override;
  void SetFont(const LOGFONT* font) override;
  void SetMargin(unsigned margin) override;
  void SetGrid(GridCore* grid) override { m_pGrid = grid; }

  QString GetText() const override { return m_strText; }
  const QString* StoredText() const override { return &m_strText; }
  int GetImage() const override { return m_pExtras ? m_pExtras->image : -1; }
  LPARAM GetData() const override { return m_pExtras ? m_pExtras->data : 0; }
  unsigned GetFormat() const override;
  COLORREF GetTextClr() const override { return m_pExtras ? m_pExtras->textColour : CLR_DEFAULT; }
  COLORREF GetBackClr() const override { return m_pExtras ? m_pExtras->backColour : CLR_DEFAULT; }
  const LOGFONT* GetFont() const override;
  QFont GetFontObject() const override;
  GridCore* GetGrid() const override { return m_pGrid; }
  QWidget* GetEditWnd() const override { return EditWnd(); }
  unsigned GetMargin() const override;
  bool IsDefaultFont() const override { return !m_pExtras || !m_pExtras->font; }
  bool IsEditing() const override { return m_pExtras && m_pExtras->editing; }

  void Reset() override;

  // Format and margin as the cell keeps them (kUseDefault16: the default
  // cell's), so that a grid can keep a cell without its object and make the
  // object again.
  static constexpr std::uint16_t kUseDefault16 = 0xFFFF;
  static std::uint16_t Format16(unsigned format);
  static std::uint16_t Margin16(unsigned margin);
  std::uint16_t StoredFormat() const { return m_nFormat; }
  std::uint16_t StoredMargin() const { return m_nMargin; }
  void SetStored(std::uint16_t format, std::uint16_t margin) {
    m_nFormat = format;
    m_nMargin = margin;
  }

  // Opens a single-line editor (or gives an open one the typed character).
  bool Edit(int row, int col, CRect rect, QPoint point, unsigned id, unsigned ch) override;
  void EndEdit() override;
  void OnEndEdit() override;

 protected:
  // The in-place editor opened by Edit (it deletes itself when it closes):
  // editing is marked before the editor is made, which may ask.
  void BeginEditing() { Extras().editing = true; }
  void SetEditWnd(QWidget* editor) { Extras().editWnd = editor; }
  QWidget* EditWnd() const { return m_pExtras ? m_pExtras->editWnd.data() : nullptr; }
  void SetEditing(QWidget* editor) {
    BeginEditing();
    SetEditWnd(editor);
  }

  // The own font of a cell (the default cell always has one).
  const LOGFONT* OwnFont() const { return m_pExtras ? m_pExtras->font.get() : nullptr; }

 private:
  struct CellExtras {
    LPARAM data = 0;
    int image = -1;
    COLORREF textColour = CLR_DEFAULT;
    COLORREF backColour = CLR_DEFAULT;
    std::unique_ptr<LOGFONT> font;
    bool editing = false;
    QPointer<QWidget> editWnd;
  };
  CellExtras& Extras();

  // Format and margin in 16 bits each; kUseDefault16 takes the default cell's.
  std::uint16_t m_nFormat = kUseDefault16;
  std::uint16_t m_nMargin = kUseDefault16;
  QString m_strText;
  GridCore* m_pGrid = nullptr;
  std::unique_ptr<CellExtras> m_pExtras;
};

// The cell whose properties the grid's other cells fall back to. It is always
// read-only, ignores data, state and coordinates, and keeps the size a new row
// or column gets.
class CGridDefaultCell : public CGridCell {
 public:
  CGridDefaultCell();

  static const GridCellClass& Class();
  const GridCellClass& GetRuntimeClass() const override { return Class(); }

  unsigned GetState() const override { return CGridCell::GetState() | GVIS_READONLY; }
  void SetData(LPARAM) override {}
  void SetState(unsigned) override {}
  void SetCoords(int, int) override {}

  // Takes the font and measures margin, width and height with it.
  void SetFont(const LOGFONT* font) override;
  const LOGFONT* GetFont() const override { return OwnFont(); }
  QFont GetFontObject() const override { return m_Font; }

  int GetWidth() const { return m_Size.width(); }
  int GetHeight() const { return m_Size.height(); }
  void SetWidth(int width) { m_Size.setWidth(width); }
  void SetHeight(int height) { m_Size.setHeight(height); }

  // Margin, width and height for the font as measured on the screen; without
  // a screen (null) fixed values.
  void MeasureFont(const QFontMetrics* screen);

 private:
  QSize m_Size{30, 10};
  QFont m_Font;
};

// Colours a cell prints with: its background only where it has one of its
// own worth printing, on a printer of two colours its text darkened to stay
// readable; without colour printing black text and no background.
struct PrintColours {
  bool hasBackground = false;
  COLORREF background = 0;
  COLORREF text = 0;
};
PrintColours ChoosePrintColours(const CGridCellBase& cell, bool printColours, int deviceColours);

// Every cell class offers its class record through Class().
template <class Cell>
const GridCellClass& CellClassOf() {
  return Cell::Class();
}

}  // namespace grid
