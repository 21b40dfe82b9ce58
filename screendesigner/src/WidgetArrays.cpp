/*
 * Searches the widget slots of a document, where an m_nId of -1 marks a free slot. Each lookup
 * passes a generic lambda to WithKindArray or WithRecord and reads the answer from a captured
 * local. That local starts as the "not found" answer, so it also stands when the lambda is not
 * run.
 */
#include "screendesigner/WidgetArrays.h"

#include "screendesigner/SnapRules.h"

namespace screendesigner {

int FirstFreeSlot(const CHMIDesignerDoc& doc, int kind) {
  int free = -1;
  WithKindArray(doc, kind, [&](const auto& records) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (records[i].m_nId == -1) {
        free = static_cast<int>(i);
        // Leaves only the lambda; the lowest free index is already in the captured variable.
        return;
      }
    }
  });
  return free;
}

bool IsPlaced(const CHMIDesignerDoc& doc, int kind, int slot) {
  bool placed = false;
  WithRecord(doc, kind, slot, [&](const auto& record) { placed = record.m_nId != -1; });
  return placed;
}

bool HasPlacedWidget(const CHMIDesignerDoc& doc) {
  for (int kind = kFirstKind; kind <= kLastKind; ++kind) {
    for (int slot = 0; slot < SlotsOfKind(kind); ++slot) {
      if (IsPlaced(doc, kind, slot)) return true;
    }
  }
  return false;
}

WidgetRef HitWidget(const CHMIDesignerDoc& doc, QPoint point, float zoom) {
  static constexpr int kOrder[] = {kKindButton, kKindTgButton, kKindLabel,    kKindEdit,
                                   kKindCombo,  kKindProgress, kKindSlider, kKindImage};
  // Slots are the outer loop, so a label in slot 0 is hit before a button in slot 1; kOrder
  // decides only within one slot.
  for (int slot = 0; slot < kMaxSlots; ++slot) {
    for (int kind : kOrder) {
      bool hit = false;
      WithRecord(doc, kind, slot, [&](const auto& record) {
        hit = record.m_nId != -1 && DesignToSurface(record.m_rect, zoom).PtInRect(point);
      });
      if (hit) return {kind, slot};
    }
  }
  return {};
}

}  // namespace screendesigner
