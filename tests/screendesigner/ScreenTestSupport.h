#pragma once
// Placing widget records on a screen document by hand, as the designer
// view and the parser do.

#include "screendesigner/HMIDesignerDoc.h"

#include <QString>

#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace screentest {

template <class Widget>
Widget& place(screendesigner::CHMIDesignerDoc& doc, Widget& widget, int slot, screendesigner::CRect rect) {
  widget.m_nId = slot;
  widget.m_pDoc = &doc;
  widget.m_rect = rect;
  return widget;
}

// The rectangle of the examples: x 10, y 20 in the text, 100 x 40.
inline constexpr screendesigner::CRect kExampleRect{10, 25, 110, 65};

}  // namespace screentest
