#pragma once
// The designer's widget clipboard: one per main window, shared by every
// designer view in it. It holds the kind copied last and one prototype
// record of each kind (without owner). A paste moves the prototype itself
// 30 pixels right and down first, so repeated pastes cascade.

#include "screendesigner/WidgetArrays.h"

#include <tuple>

namespace screendesigner {

inline constexpr int kPasteOffset = 30;

class CWidgetClipboard {
 public:
  // Copies the widget into the prototype of its kind; false (nothing
  // changed) when the slot holds no widget.
  bool Copy(const CHMIDesignerDoc& doc, WidgetRef widget);
  // Pastes into the first free slot of the copied kind; the slot, or -1
  // when nothing is copied or the kind is full (nothing is pasted then).
  int Paste(CHMIDesignerDoc& doc);
  // The paste command is enabled.
  bool CanPaste() const { return m_bValid; }

  int m_nKind = -1;
  bool m_bValid = false;

 private:
  template <class F>
  void withPrototype(int kind, F&& f);

  std::tuple<CWdgButton, CWdgTgButton, CWdgLabel, CWdgEdit, CWdgCombo, CWdgProgress, CWdgSlider, CWdgImage>
      m_prototypes;
};

// The message id shown when every slot of the kind is in use.
unsigned FullMessageOf(int kind);

}  // namespace screendesigner
