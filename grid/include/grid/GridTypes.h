#pragma once
// Plain types the grid exchanges with its cells and its owner: cell
// addresses and ranges, the cell descriptor, colours in the stored
// blue-green-red order, text-drawing flags, state bits, notification codes
// and records.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>

class QWidget;

namespace grid {

using LRESULT = std::intptr_t;
using LPARAM = std::intptr_t;

// ---------------------------------------------------------------- colours
// Colours are stored as 0x00BBGGRR, the way documents and views give them
// (0xC2FF is orange, 255 red). toQColor/fromQColor are the only conversions.
using COLORREF = std::uint32_t;
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000u;  // "take the default cell's"

constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

QColor toQColor(COLORREF colour);
COLORREF fromQColor(const QColor& colour);

// System colours the grid draws with, read from the application palette.
enum SysColour {
  COLOR_WINDOW,
  COLOR_WINDOWTEXT,
  COLOR_BTNFACE,
  COLOR_BTNSHADOW,     // also the 3-D shadow
  COLOR_3DHIGHLIGHT,
  COLOR_3DDKSHADOW,
  COLOR_3DLIGHT,
  COLOR_HIGHLIGHT,
  COLOR_HIGHLIGHTTEXT,
  COLOR_INFOBK,
  COLOR_INFOTEXT,
};
COLORREF GetSysColor(SysColour index);

// ---------------------------------------------------------------- geometry
// A rectangle whose right and bottom edges lie just outside it when filled or
// framed (fills cover left..right-1, top..bottom-1). The grid's own cell
// rectangles keep their last pixel inside (right = x + width - 1) and are
// widened by one where they are filled, exactly as the drawing steps say.
struct CRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
  constexpr bool PtInRect(QPoint p) const {
    return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom;
  }
  constexpr void DeflateRect(int dx, int dy) { left += dx; right -= dx; top += dy; bottom -= dy; }
  constexpr void InflateRect(int dx, int dy) { DeflateRect(-dx, -dy); }
  constexpr void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  // The pixels a fill of this rectangle covers.
  QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
  static CRect fromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
  friend constexpr bool operator==(const CRect&, const CRect&) = default;
};

// ---------------------------------------------------------------- cells
class CCellID {
 public:
  int row = -1;
  int col = -1;

  constexpr CCellID() = default;
  constexpr CCellID(int nRow, int nCol) : row(nRow), col(nCol) {}
  constexpr bool IsValid() const { return row >= 0 && col >= 0; }
  friend constexpr bool operator==(const CCellID&, const CCellID&) = default;
};

class CCellRange {
 public:
  constexpr CCellRange(int minRow = -1, int minCol = -1, int maxRow = -1, int maxCol = -1)
      : m_nMinRow(minRow), m_nMinCol(minCol), m_nMaxRow(maxRow), m_nMaxCol(maxCol) {}

  constexpr bool IsValid() const {
    return m_nMinRow >= 0 && m_nMinCol >= 0 && m_nMaxRow >= 0 && m_nMaxCol >= 0 &&
           m_nMinRow <= m_nMaxRow && m_nMinCol <= m_nMaxCol;
  }
  constexpr bool InRange(int row, int col) const {
    return m_nMinRow <= row && row <= m_nMaxRow && m_nMinCol <= col && col <= m_nMaxCol;
  }
  constexpr bool InRange(const CCellID& cell) const { return InRange(cell.row, cell.col); }
  constexpr int GetMinRow() const { return m_nMinRow; }
  constexpr int GetMinCol() const { return m_nMinCol; }
  constexpr int GetMaxRow() const { return m_nMaxRow; }
  constexpr int GetMaxCol() const { return m_nMaxCol; }
  constexpr void SetMinRow(int v) { m_nMinRow = v; }
  constexpr void SetMinCol(int v) { m_nMinCol = v; }
  constexpr void SetMaxRow(int v) { m_nMaxRow = v; }
  constexpr void SetMaxCol(int v) { m_nMaxCol = v; }
  constexpr CCellID GetTopLeft() const { return {m_nMinRow, m_nMinCol}; }
  friend constexpr bool operator==(const CCellRange&, const CCellRange&) = default;

 private:
  int m_nMinRow;
  int m_nMinCol;
  int m_nMaxRow;
  int m_nMaxCol;
};

// A font record: the face, size, weight and style live in the QFont; the
// escapement (tenths of a degree) makes 900 or -900 a vertical font.
struct LOGFONT {
  QFont font;
  int lfEscapement = 0;
  friend bool operator==(const LOGFONT&, const LOGFONT&) = default;
};

// Images of the cells: one pixmap per index.
struct CImageList {
  QList<QPixmap> images;
  bool Knows(int index) const { return index >= 0 && index < images.size(); }
};

// ---------------------------------------------------------------- flags
// Text-drawing flags of a cell's format.
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_BOTTOM = 0x8;
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_EXPANDTABS = 0x40;
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_CALCRECT = 0x400;
inline constexpr unsigned DT_NOPREFIX = 0x800;
inline constexpr unsigned DT_EDITCONTROL = 0x2000;
inline constexpr unsigned DT_END_ELLIPSIS = 0x8000;

// Mask bits of GV_ITEM.
inline constexpr unsigned GVIF_TEXT = 0x1;
inline constexpr unsigned GVIF_IMAGE = 0x2;
inline constexpr unsigned GVIF_PARAM = 0x4;
inline constexpr unsigned GVIF_STATE = 0x8;
inline constexpr unsigned GVIF_BKCLR = 0x10;
inline constexpr unsigned GVIF_FGCLR = 0x20;
inline constexpr unsigned GVIF_FORMAT = 0x40;
inline constexpr unsigned GVIF_FONT = 0x80;
inline constexpr unsigned GVIF_MARGIN = 0x100;

// State bits of a cell.
inline constexpr unsigned GVIS_FOCUSED = 0x01;
inline constexpr unsigned GVIS_SELECTED = 0x02;
inline constexpr unsigned GVIS_DROPHILITED = 0x04;
inline constexpr unsigned GVIS_READONLY = 0x08;
inline constexpr unsigned GVIS_FIXED = 0x10;
inline constexpr unsigned GVIS_FIXEDROW = 0x20;
inline constexpr unsigned GVIS_FIXEDCOL = 0x40;
inline constexpr unsigned GVIS_MODIFIED = 0x80;

// Grid line modes.
inline constexpr int GRID_LINES_NONE = 0;
inline constexpr int GRID_LINES_HORZ = 1;
inline constexpr int GRID_LINES_VERT = 2;
inline constexpr int GRID_LINES_BOTH = 3;

// Rows a column's automatic width covers.
inline constexpr unsigned AUTOSIZE_HEADER = 1;
inline constexpr unsigned AUTOSIZE_DATA = 2;
inline constexpr unsigned AUTOSIZE_BOTH = AUTOSIZE_HEADER | AUTOSIZE_DATA;

// Scroll bars and scroll requests.
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINELEFT = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_LINERIGHT = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGELEFT = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_PAGERIGHT = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_LEFT = 6;
inline constexpr int SB_BOTTOM = 7;
inline constexpr int SB_RIGHT = 7;
inline constexpr int SB_ENDSCROLL = 8;
// Bits of the scroll-bar state: which bars are shown.
inline constexpr int SCROLLBAR_HORZ = 1;
inline constexpr int SCROLLBAR_VERT = 2;

// Mouse modes.
inline constexpr int MOUSE_IDLE = 0;
inline constexpr int MOUSE_SELECT_ALL = 1;
inline constexpr int MOUSE_SELECT_COLUMNS = 2;
inline constexpr int MOUSE_SELECT_ROWS = 3;
inline constexpr int MOUSE_SELECT_CELLS = 4;
inline constexpr int MOUSE_OVER_ROW_DIVIDER = 6;
inline constexpr int MOUSE_SIZING_ROW = 7;
inline constexpr int MOUSE_OVER_COLUMN_DIVIDER = 8;
inline constexpr int MOUSE_SIZING_COLUMN = 9;
inline constexpr int MOUSE_PREPARE_EDIT = 10;
inline constexpr int MOUSE_PREPARE_DRAG = 11;
inline constexpr int MOUSE_DRAGGING = 12;

// Window styles a view passes to Create.
inline constexpr unsigned WS_CHILD = 0x40000000u;
inline constexpr unsigned WS_VISIBLE = 0x10000000u;
inline constexpr unsigned WS_BORDER = 0x00800000u;
inline constexpr unsigned WS_TABSTOP = 0x00010000u;

// Keys, by their virtual-key codes: what started an edit, what ended one.
inline constexpr unsigned VK_LBUTTON = 1;  // an edit opened by the mouse (or F2)
inline constexpr unsigned VK_BACK = 8;
inline constexpr unsigned VK_TAB = 9;
inline constexpr unsigned VK_RETURN = 13;
inline constexpr unsigned VK_ESCAPE = 27;
inline constexpr unsigned VK_SPACE = 32;
inline constexpr unsigned VK_PRIOR = 33;
inline constexpr unsigned VK_NEXT = 34;
inline constexpr unsigned VK_END = 35;
inline constexpr unsigned VK_HOME = 36;
inline constexpr unsigned VK_LEFT = 37;
inline constexpr unsigned VK_UP = 38;
inline constexpr unsigned VK_RIGHT = 39;
inline constexpr unsigned VK_DOWN = 40;
inline constexpr unsigned VK_INSERT = 45;
inline constexpr unsigned VK_DELETE = 46;
inline constexpr unsigned VK_F2 = 113;
// A character typed to start an edit travels with this bit, so that a
// character whose code equals a key's ("!" is 33, Page Up too) is still typed
// and never taken for the key.
inline constexpr unsigned EDIT_TYPED_CHAR = 0x80000000u;
constexpr unsigned TypedChar(char32_t ch) { return EDIT_TYPED_CHAR | static_cast<unsigned>(ch); }
constexpr bool IsTypedChar(unsigned ch) { return (ch & EDIT_TYPED_CHAR) != 0; }
constexpr char32_t TypedCharCode(unsigned ch) { return static_cast<char32_t>(ch & ~EDIT_TYPED_CHAR); }
constexpr bool IsNavigationKey(unsigned key) { return key >= VK_PRIOR && key <= VK_DOWN; }

// Modifier keys held with a key or a mouse event.
struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
};

// Drop effects.
inline constexpr int DROPEFFECT_NONE = 0;
inline constexpr int DROPEFFECT_COPY = 1;
inline constexpr int DROPEFFECT_MOVE = 2;
// Key state of drag events.
inline constexpr unsigned MK_CONTROL = 0x8;

// ---------------------------------------------------------------- records
struct GV_ITEM {
  int row = 0;
  int col = 0;
  unsigned mask = 0;
  unsigned nState = 0;
  unsigned nFormat = 0;
  int iImage = 0;
  COLORREF crBkClr = 0;
  COLORREF crFgClr = 0;
  LPARAM lParam = 0;
  LOGFONT lfFont;
  unsigned nMargin = 0;
  QString strText;
};

// Notification codes sent to the owner.
inline constexpr int NM_CLICK = -2;
inline constexpr int NM_DBLCLK = -3;
inline constexpr int NM_RCLICK = -5;
inline constexpr int GVN_SELCHANGING = -100;
inline constexpr int GVN_SELCHANGED = -101;
inline constexpr int GVN_BEGINDRAG = -109;
inline constexpr int GVN_ODCACHEHINT = -113;
inline constexpr int GVN_BEGINLABELEDIT = -175;
inline constexpr int GVN_ENDLABELEDIT = -176;
inline constexpr int GVN_GETDISPINFO = -177;

// Header of every notification: sending window, its control id, the code.
struct NMHDR {
  QWidget* hwndFrom = nullptr;
  int idFrom = 0;
  int code = 0;
};
struct NM_GRIDVIEW : NMHDR {
  int iRow = -1;
  int iColumn = -1;
};
struct GV_DISPINFO : NMHDR {
  GV_ITEM item;
};
struct GV_CACHEHINT : NMHDR {
  CCellRange range;
};

class GridPolicy;

// The owner of a grid (its view) hears every notification here. The header's
// code tells the record: NM_GRIDVIEW for the cell notifications, GV_DISPINFO
// for GVN_GETDISPINFO, GV_CACHEHINT for GVN_ODCACHEHINT. A negative answer to
// GVN_BEGINLABELEDIT refuses the edit, one to GVN_ENDLABELEDIT puts the old
// text back.
class IGridOwner {
 public:
  virtual ~IGridOwner() = default;
  virtual LRESULT OnGridNotify(int controlId, NMHDR* header) = 0;
  // After a left click on a valid cell.
  virtual void OnGridCommand(int /*controlId*/) {}
  // The view's own rules for its grid; none gives the defaults of GridPolicy.
  virtual const GridPolicy* GetGridPolicy(int /*controlId*/) const { return nullptr; }
};

}  // namespace grid
