/*
 * Draws a combo box's drop-down button, either with a Qt style behind theme-handle calls or by
 * hand in a classic raised look. OpenThemeData gives the handle that DrawThemeBackground and
 * CloseThemeData take. The handle points into the helper itself, so it must not outlive the
 * helper, and a second open refills the same record.
 */
#include "grid/ThemeHelper.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace grid {

namespace {

const QStyle* applicationStyle() {
  // Widget styles need a QApplication; without one the style is null and OpenThemeData returns no
  // handle.
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr ? QApplication::style() : nullptr;
}

}  // namespace

CThemeHelper::CThemeHelper() : m_style(applicationStyle()) {}

CThemeHelper::CThemeHelper(const QStyle* style) : m_style(style) {}

HTHEME CThemeHelper::OpenThemeData(const QWidget* window, const QString& classList) {
  if (m_style == nullptr || classList.compare(QLatin1String("Combobox"), Qt::CaseInsensitive) != 0) return nullptr;
  m_open = ThemeData{m_style, window};
  m_isOpen = true;
  return &m_open;
}

HRESULT CThemeHelper::DrawThemeBackground(HTHEME theme, QPainter* dc, int partId, int stateId, const CRect& rect,
                                          const CRect* clipRect) {
  if (theme == nullptr || theme->style == nullptr || dc == nullptr || partId != CP_DROPDOWNBUTTON) return E_FAIL;
  if (rect.IsRectEmpty()) return E_FAIL;
  dc->save();
  // Intersecting keeps a clip the caller has already set, and restore() brings it back.
  if (clipRect != nullptr) dc->setClipRect(clipRect->toQRect(), Qt::IntersectClip);
  QStyleOptionComboBox option;
  option.rect = rect.toQRect();
  option.state = QStyle::State_Enabled;
  if (stateId == CBXS_HOT) option.state |= QStyle::State_MouseOver;
  if (theme->window != nullptr) option.palette = theme->window->palette();
  // Only the arrow part is requested, without frame or edit field.
  option.subControls = QStyle::SC_ComboBoxArrow;
  option.editable = false;
  option.frame = false;
  theme->style->drawComplexControl(QStyle::CC_ComboBox, &option, dc, theme->window);
  dc->restore();
  return S_OK;
}

HRESULT CThemeHelper::CloseThemeData(HTHEME theme) {
  // Only this helper's own open handle can be closed; a second close fails.
  if (theme == nullptr || !m_isOpen || theme != &m_open) return E_FAIL;
  m_isOpen = false;
  return S_OK;
}

void DrawClassicDropDownButton(QPainter* dc, const CRect& rect) {
  if (dc == nullptr || rect.IsRectEmpty()) return;
  const QRect box = rect.toQRect();
  dc->save();
  dc->fillRect(box, toQColor(GetSysColor(COLOR_BTNFACE)));
  // Raised edge: light top and left, dark bottom and right.
  const QColor light = toQColor(GetSysColor(COLOR_3DHIGHLIGHT));
  const QColor dark = toQColor(GetSysColor(COLOR_3DDKSHADOW));
  dc->fillRect(QRect(box.left(), box.top(), box.width(), 1), light);
  dc->fillRect(QRect(box.left(), box.top(), 1, box.height()), light);
  // QRect::bottom() and right() are the last pixels inside the box. The dark edges come last and
  // so take the two shared corners.
  dc->fillRect(QRect(box.left(), box.bottom(), box.width(), 1), dark);
  dc->fillRect(QRect(box.right(), box.top(), 1, box.height()), dark);
  // Down arrow in the middle.
  const int size = std::max(2, std::min(box.width(), box.height()) / 3);
  const QPoint centre = box.center();
  QPolygon arrow;
  arrow << QPoint(centre.x() - size, centre.y() - size / 2) << QPoint(centre.x() + size, centre.y() - size / 2)
        << QPoint(centre.x(), centre.y() + size / 2 + 1);
  dc->setPen(Qt::NoPen);
  dc->setBrush(toQColor(GetSysColor(COLOR_WINDOWTEXT)));
  dc->drawPolygon(arrow);
  dc->restore();
}

}  // namespace grid
