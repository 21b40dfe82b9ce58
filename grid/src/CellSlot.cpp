/*
 * Keeps a cell's content as a text, a number or an owned cell object in shared storage, with
 * m_kind telling which one is live. The QString there is built and destroyed by hand, so each
 * change of kind must pair those steps with the switch of m_kind.
 */
#include "grid/CellSlot.h"

#include <new>
#include <utility>

namespace grid {

static_assert(sizeof(CellSlot) <= 32, "a slot is one text and a few words");

CellSlot::CellSlot(CellSlot&& other) noexcept : m_text() { TakeFrom(other); }

CellSlot& CellSlot::operator=(CellSlot&& other) noexcept {
  if (this != &other) {
    Release();
    // Release leaves no live member, and TakeFrom expects an empty text here.
    new (&m_text) QString();
    m_kind = kText;
    TakeFrom(other);
  }
  return *this;
}

void CellSlot::TakeFrom(CellSlot& other) noexcept {
  // This slot holds an empty text; the other one is left with one.
  if (other.m_kind == kText) {
    m_text = std::move(other.m_text);
  } else {
    m_text.~QString();
    if (other.m_kind == kNumber)
      m_number = other.m_number;
    else
      m_cell = other.m_cell;
    // Overwrites the source's pointer, so an object moved here has a single owner.
    new (&other.m_text) QString();
  }
  m_kind = std::exchange(other.m_kind, kText);
  m_format = other.m_format;
  m_margin = other.m_margin;
  m_state = other.m_state;
  m_class = other.m_class;
}

void CellSlot::Release() noexcept {
  if (m_kind == kText)
    m_text.~QString();
  else if (m_kind == kObject)
    delete m_cell;
}

QString CellSlot::Text() const {
  if (m_kind == kText) return m_text;
  if (m_kind == kNumber) return QString::number(m_number);
  return m_cell->GetText();
}

void CellSlot::SetText(const QString& text) {
  if (m_kind == kObject) {
    // An object stays in place and takes the text itself; the kind does not change.
    m_cell->SetText(text);
    return;
  }
  if (m_kind == kNumber) {
    // A number needs no destruction, so the text is built straight over it.
    new (&m_text) QString(text);
    m_kind = kText;
    return;
  }
  m_text = text;
}

void CellSlot::SetNumber(std::int64_t number) {
  if (m_kind == kObject) {
    m_cell->SetText(QString::number(number));
    return;
  }
  if (m_kind == kText) m_text.~QString();
  m_number = number;
  m_kind = kNumber;
}

void CellSlot::SetObject(CGridCellBase* cell) {
  // The slot owns the cell from here on; it must not be the one already held, which Release
  // deletes.
  Release();
  m_cell = cell;
  m_kind = kObject;
}

void CellSlot::Clear() {
  Release();
  new (&m_text) QString();
  m_kind = kText;
  m_format = kUseDefault16;
  m_margin = kUseDefault16;
  m_state = 0;
  m_class = kNoClass;
}

}  // namespace grid
