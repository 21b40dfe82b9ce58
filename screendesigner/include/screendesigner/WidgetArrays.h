#pragma once
// Reaching the widget array of a kind, and the slot operations the designer
// view, the property grid and the clipboard share.

#include "screendesigner/HMIDesignerDoc.h"

#include <utility>

namespace screendesigner {

// Calls f with the document's array of the kind; false for a kind outside
// 1-8 (f is not called).
template <class Doc, class F>
bool WithKindArray(Doc& doc, int kind, F&& f) {
  switch (kind) {
    case kKindButton: f(doc.m_aButtons); return true;
    case kKindTgButton: f(doc.m_aTgButtons); return true;
    case kKindLabel: f(doc.m_aLabels); return true;
    case kKindEdit: f(doc.m_aEdits); return true;
    case kKindCombo: f(doc.m_aCombos); return true;
    case kKindProgress: f(doc.m_aProgress); return true;
    case kKindSlider: f(doc.m_aSliders); return true;
    case kKindImage: f(doc.m_aImages); return true;
    default: return false;
  }
}

// Calls f with the record of kind at slot; false when there is none.
template <class Doc, class F>
bool WithRecord(Doc& doc, int kind, int slot, F&& f) {
  bool found = false;
  WithKindArray(doc, kind, [&](auto& records) {
    if (slot < 0 || slot >= static_cast<int>(records.size())) return;
    found = true;
    f(records[static_cast<std::size_t>(slot)]);
  });
  return found;
}

// The first free slot of the kind, or -1 when every slot is in use.
int FirstFreeSlot(const CHMIDesignerDoc& doc, int kind);
// Whether the slot of the kind holds a placed widget.
bool IsPlaced(const CHMIDesignerDoc& doc, int kind, int slot);
// Whether any slot of any kind holds a placed widget.
bool HasPlacedWidget(const CHMIDesignerDoc& doc);

// A widget on the screen: its kind and slot.
struct WidgetRef {
  int kind = -1;
  int slot = -1;
  bool IsValid() const { return kind >= kFirstKind && kind <= kLastKind && slot >= 0; }
  bool operator==(const WidgetRef&) const = default;
};

// The widget under a design point: for slot 0 upward, button and toggle
// button (slots below 32), then label, edit field, drop-down, progress bar,
// slider and image; the first hit wins, so a lower slot beats the kind
// order. Rectangles are compared on the surface at the zoom.
WidgetRef HitWidget(const CHMIDesignerDoc& doc, QPoint surfacePoint, float zoom);

}  // namespace screendesigner
