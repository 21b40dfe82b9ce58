#pragma once
// Checks the screen fuzz targets share: every placed record holds its own
// slot and owner, and two screens place the same widgets at the same
// rectangles.

#include "screendesigner/HMIDesignerDoc.h"
#include "screendesigner/WidgetDrawing.h"

#include <cstdlib>

namespace screenfuzz {

using screendesigner::CHMIDesignerDoc;

template <class Check>
void eachKind(const CHMIDesignerDoc& a, const CHMIDesignerDoc& b, Check check) {
  check(a.m_aButtons, b.m_aButtons);
  check(a.m_aTgButtons, b.m_aTgButtons);
  check(a.m_aLabels, b.m_aLabels);
  check(a.m_aEdits, b.m_aEdits);
  check(a.m_aCombos, b.m_aCombos);
  check(a.m_aProgress, b.m_aProgress);
  check(a.m_aSliders, b.m_aSliders);
  check(a.m_aImages, b.m_aImages);
}

// Also plans the drawing of each placed record (extreme numbers included).
inline void checkPlaced(const CHMIDesignerDoc& doc) {
  eachKind(doc, doc, [&doc](const auto& records, const auto&) {
    for (size_t slot = 0; slot < records.size(); ++slot) {
      const auto& widget = records[slot];
      if (widget.m_nId == -1) continue;
      if (widget.m_nId != static_cast<int>(slot) || widget.m_pDoc != &doc) std::abort();
      (void)screendesigner::PlanOf(widget, 2.0f);
    }
  });
}

inline void checkSamePlacement(const CHMIDesignerDoc& a, const CHMIDesignerDoc& b) {
  eachKind(a, b, [](const auto& first, const auto& second) {
    for (size_t slot = 0; slot < first.size(); ++slot) {
      if (first[slot].m_nId != second[slot].m_nId) std::abort();
      if (first[slot].m_nId != -1 && !(first[slot].m_rect == second[slot].m_rect)) std::abort();
    }
  });
}

}  // namespace screenfuzz
