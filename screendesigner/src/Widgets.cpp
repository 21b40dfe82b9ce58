/*
 * Holds what the widget records share: the LED picture names, assignment between records, and
 * drawing. Assignment moves a widget's content from one record to another while the target keeps
 * its own owner. Drawing goes from each Draw through one template, which reads the zoom from the
 * owner, has a PlanOf overload build the steps and hands them to PaintPlan.
 */
#include "screendesigner/Widgets.h"

#include "screendesigner/HMIDesignerDoc.h"
#include "screendesigner/WidgetDrawing.h"

#include <QPainter>

#include <tuple>

namespace screendesigner {
namespace {

// The order must match makeLedIcon, which takes the colour from index / 2 and the lit state from
// index % 2: index 3 is colour 1 (yellow) and lit, hence LED_YE_ON.
constexpr std::array<const char*, kLedCount> kLedNames = {
    "LED_GN_OFF", "LED_GN_ON", "LED_YE_OFF", "LED_YE_ON", "LED_RD_OFF", "LED_RD_ON"};

// Every record draws nothing while it is free or has no owner to take the
// zoom from.
template <class Widget>
void drawPlaced(const Widget& widget, QPainter& painter) {
  if (widget.m_nId == -1 || widget.m_pDoc == nullptr) return;
  // The zoom is read at each draw, so a new zoom applies without touching the records.
  PaintPlan(PlanOf(widget, widget.m_pDoc->m_fZoomX), painter);
}

}  // namespace

QString LedName(int index) {
  return index >= 0 && index < kLedCount ? QString::fromLatin1(kLedNames[static_cast<size_t>(index)])
                                         : QString();
}

// The reverse of LedName: an exact, case-sensitive match, with -1 for an unknown name, which
// LedName in turn maps to an empty string.
int LedIndex(const QString& name) {
  for (int i = 0; i < kLedCount; ++i) {
    if (name == QLatin1String(kLedNames[static_cast<size_t>(i)])) return i;
  }
  return -1;
}

// The copy assignments copy every field but the owner (m_pDoc), which stays
// the target's.
CWdgButton& CWdgButton::operator=(const CWdgButton& other) {
  // Fields are paired by position, so a new field must go into both lists at the same place; one
  // missing from both is silently not copied.
  std::tie(m_nId, m_nState, m_rect, m_nFontSize, m_strText, m_clrBack) =
      std::tie(other.m_nId, other.m_nState, other.m_rect, other.m_nFontSize, other.m_strText, other.m_clrBack);
  return *this;
}

CWdgTgButton& CWdgTgButton::operator=(const CWdgTgButton& other) {
  // The text and colour arrays are copied whole, both the on and the off side, whichever m_bOn
  // selects.
  std::tie(m_bOn, m_nId, m_nState, m_rect, m_nFontSize, m_astrText, m_aclrBack) =
      std::tie(other.m_bOn, other.m_nId, other.m_nState, other.m_rect, other.m_nFontSize, other.m_astrText, other.m_aclrBack);
  return *this;
}

CWdgLabel& CWdgLabel::operator=(const CWdgLabel& other) {
  std::tie(m_nId, m_rect, m_nFontSize, m_nAlign, m_strText, m_clrBack, m_clrText) =
      std::tie(other.m_nId, other.m_rect, other.m_nFontSize, other.m_nAlign, other.m_strText, other.m_clrBack, other.m_clrText);
  return *this;
}

CWdgEdit& CWdgEdit::operator=(const CWdgEdit& other) {
  std::tie(m_nId, m_nState, m_rect, m_nFontSize, m_nAlign, m_strText) =
      std::tie(other.m_nId, other.m_nState, other.m_rect, other.m_nFontSize, other.m_nAlign, other.m_strText);
  return *this;
}

CWdgCombo& CWdgCombo::operator=(const CWdgCombo& other) {
  std::tie(m_nId, m_nState, m_rect, m_nFontSize, m_nAlign, m_strText) =
      std::tie(other.m_nId, other.m_nState, other.m_rect, other.m_nFontSize, other.m_nAlign, other.m_strText);
  return *this;
}

CWdgProgress& CWdgProgress::operator=(const CWdgProgress& other) {
  // Value and maximum are copied as they are, with no clamping; a value above the maximum stays so
  // and draws a bar past the right edge.
  std::tie(m_nId, m_rect, m_nValue, m_nMax) =
      std::tie(other.m_nId, other.m_rect, other.m_nValue, other.m_nMax);
  return *this;
}

CWdgSlider& CWdgSlider::operator=(const CWdgSlider& other) {
  std::tie(m_nId, m_nState, m_rect, m_nValue, m_nMax) =
      std::tie(other.m_nId, other.m_nState, other.m_rect, other.m_nValue, other.m_nMax);
  return *this;
}

CWdgImage& CWdgImage::operator=(const CWdgImage& other) {
  // An image index of kLedCount or more is copied too; PlanOf then returns an empty plan for it.
  std::tie(m_nId, m_nImage, m_rect) =
      std::tie(other.m_nId, other.m_nImage, other.m_rect);
  return *this;
}


// Passing *this with its concrete type is what selects the matching PlanOf overload inside the
// template.
void CWdgButton::Draw(QPainter& painter) const { drawPlaced(*this, painter); }
void CWdgTgButton::Draw(QPainter& painter) const { drawPlaced(*this, painter); }
void CWdgLabel::Draw(QPainter& painter) const { drawPlaced(*this, painter); }
void CWdgEdit::Draw(QPainter& painter) const { drawPlaced(*this, painter); }
void CWdgCombo::Draw(QPainter& painter) const { drawPlaced(*this, painter); }
void CWdgProgress::Draw(QPainter& painter) const { drawPlaced(*this, painter); }
void CWdgSlider::Draw(QPainter& painter) const { drawPlaced(*this, painter); }
void CWdgImage::Draw(QPainter& painter) const { drawPlaced(*this, painter); }

}  // namespace screendesigner
