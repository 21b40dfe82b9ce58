#pragma once
// Qt key events in the grid's terms: virtual-key codes, modifiers and the
// character a key types.

#include "grid/GridTypes.h"

#include <QKeyEvent>

namespace grid::keys {

// The virtual-key code of a key; 0 for keys the grid has no code for.
inline unsigned VirtualKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_F2: return VK_F2;
    default: break;
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<unsigned>(qtKey);
  return 0;
}

inline KeyModifiers ModifiersOf(const QKeyEvent* event) {
  const Qt::KeyboardModifiers held = event->modifiers();
  return {held.testFlag(Qt::ShiftModifier) || event->key() == Qt::Key_Backtab, held.testFlag(Qt::ControlModifier)};
}

// The character a key event types, as the edit start takes it: Enter,
// Backspace and Tab by their codes, printable text as a typed character, 0
// for nothing.
inline unsigned TypedCharacter(const QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Escape: return VK_ESCAPE;
    default: break;
  }
  const QString text = event->text();
  if (text.isEmpty()) return 0;
  const char32_t code = text.toUcs4().value(0);
  if (code < 0x20 || code == 0x7F) return 0;
  return TypedChar(code);
}

}  // namespace grid::keys
