#pragma once
// The tip that shows a cell's whole text over the cell when the text is cut
// off. It never gets in the way: the first mouse press, key press, a move out
// of the cell or the loss of the application's focus hides it, and presses
// and keys reach the window below as if the tip were not there.

#include "grid/GridTypes.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace grid {

class CTitleTip : public QWidget {
  Q_OBJECT
 public:
  CTitleTip();
  ~CTitleTip() override;

  // The window whose client coordinates Show takes (the grid's client area).
  virtual bool Create(QWidget* parentWnd);
  bool IsCreated() const { return m_bCreated; }
  QWidget* GetParentWnd() const { return m_pParentWnd; }

  // Shows text over the title rectangle (parent client coordinates) when it
  // does not fit there; the tip stays while the mouse is inside the hover
  // rectangle (the title rectangle without one).
  void Show(CRect rectTitle, const QString& text, int xoffset = 0, const CRect* hoverRect = nullptr,
            const LOGFONT* font = nullptr, COLORREF textClr = CLR_DEFAULT, COLORREF backClr = CLR_DEFAULT);
  void Hide();
  bool IsShown() const { return isVisible(); }
  QString GetShownText() const { return m_text; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The window under a screen point, the tip itself counting as its parent.
  QWidget* WindowBelow(QPoint globalPos) const;
  void ForwardPress(QMouseEvent* event);

  QPointer<QWidget> m_pParentWnd;
  QRect m_rectHover;  // screen coordinates
  std::optional<qint64> m_lastLeftPress;
  int m_dblClickMs;
  bool m_bCreated = false;
  QString m_text;
  QFont m_font;
  COLORREF m_crText = CLR_DEFAULT;
  COLORREF m_crBack = CLR_DEFAULT;
  QPointer<QWidget> m_releaseTarget;  // the window that got the forwarded press
};

}  // namespace grid
