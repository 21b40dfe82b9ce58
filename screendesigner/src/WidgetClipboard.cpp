/*
 * Copies one placed widget into a prototype of its kind and pastes it into the first free slot of
 * that kind. Copy fills the prototype and records the kind; Paste needs both and returns the slot
 * used. The prototype is a separate copy, so later edits to the source widget do not reach it.
 */
#include "screendesigner/WidgetClipboard.h"

#include "screendesigner/DesignerIds.h"

#include <type_traits>

namespace screendesigner {

template <class F>
void CWidgetClipboard::withPrototype(int kind, F&& f) {
  switch (kind) {
    case kKindButton: f(std::get<CWdgButton>(m_prototypes)); break;
    case kKindTgButton: f(std::get<CWdgTgButton>(m_prototypes)); break;
    case kKindLabel: f(std::get<CWdgLabel>(m_prototypes)); break;
    case kKindEdit: f(std::get<CWdgEdit>(m_prototypes)); break;
    case kKindCombo: f(std::get<CWdgCombo>(m_prototypes)); break;
    case kKindProgress: f(std::get<CWdgProgress>(m_prototypes)); break;
    case kKindSlider: f(std::get<CWdgSlider>(m_prototypes)); break;
    case kKindImage: f(std::get<CWdgImage>(m_prototypes)); break;
    default: break;
  }
}

bool CWidgetClipboard::Copy(const CHMIDesignerDoc& doc, WidgetRef widget) {
  // A failed copy leaves the earlier clipboard content usable.
  if (!IsPlaced(doc, widget.kind, widget.slot)) return false;
  withPrototype(widget.kind, [&](auto& prototype) {
    WithRecord(doc, widget.kind, widget.slot, [&](const auto& record) {
      // Both lambdas are compiled for every pairing of widget types, and this test drops the
      // assignments between different ones. At run time both sides get the same kind.
      if constexpr (std::is_same_v<std::decay_t<decltype(prototype)>, std::decay_t<decltype(record)>>) {
        prototype = record;
      }
    });
  });
  m_nKind = widget.kind;
  m_bValid = true;
  return true;
}

int CWidgetClipboard::Paste(CHMIDesignerDoc& doc) {
  if (!m_bValid) return -1;
  const int slot = FirstFreeSlot(doc, m_nKind);
  // The prototype has not been moved yet, so a paste into a full array does not shift the next
  // one.
  if (slot < 0) return -1;
  withPrototype(m_nKind, [&](auto& prototype) {
    WithRecord(doc, m_nKind, slot, [&](auto& record) {
      if constexpr (std::is_same_v<std::decay_t<decltype(prototype)>, std::decay_t<decltype(record)>>) {
        prototype.m_nId = slot;
        // The shift stays in the prototype: the second paste lands 2 * kPasteOffset from the
        // original, the third 3 * kPasteOffset.
        prototype.m_rect.OffsetRect(kPasteOffset, kPasteOffset);
        record = prototype;
        // The assignment above leaves the owner out, and a record without one draws nothing.
        record.m_pDoc = &doc;
      }
    });
  });
  return slot;
}

unsigned FullMessageOf(int kind) {
  switch (kind) {
    case kKindButton: return IDS_FULL_BUTTONS;
    case kKindTgButton: return IDS_FULL_TGBUTTONS;
    case kKindLabel: return IDS_FULL_LABELS;
    case kKindEdit: return IDS_FULL_EDITS;
    case kKindCombo: return IDS_FULL_COMBOS;
    case kKindProgress: return IDS_FULL_PROGRESS;
    case kKindSlider: return IDS_FULL_SLIDERS;
    case kKindImage: return IDS_FULL_IMAGES;
    default: return 0;
  }
}

}  // namespace screendesigner
