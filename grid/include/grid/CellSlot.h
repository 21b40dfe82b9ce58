#pragma once
// How a grid keeps one cell. Most cells of a large grid are a text with a
// format, a margin and a few state bits: the slot keeps exactly that, or a
// row number without a string, and only a cell that needs more (data, an
// image, colours, its own font, an editor) or whose object someone asks for
// is made into an object of its class.

#include "grid/GridCell.h"

#include <QString>

#include <cstdint>

namespace grid {

class CellSlot {
 public:
  // Format and margin as a plain cell keeps them (CGridCell::Format16).
  static constexpr std::uint16_t kUseDefault16 = CGridCell::kUseDefault16;
  // The class index of a slot without a cell (a class that cannot be made).
  static constexpr std::uint8_t kNoClass = 0x3F;

  CellSlot() noexcept : m_text() {}
  CellSlot(const CellSlot&) = delete;
  CellSlot& operator=(const CellSlot&) = delete;
  CellSlot(CellSlot&& other) noexcept;
  CellSlot& operator=(CellSlot&& other) noexcept;
  ~CellSlot() { Release(); }

  // ------------------------------------------------------------ what it holds
  bool HasCell() const { return m_kind == kObject || m_class != kNoClass; }
  bool HasObject() const { return m_kind == kObject; }
  CGridCellBase* Object() const { return m_kind == kObject ? m_cell : nullptr; }
  // Index of the cell's class in the grid's class list.
  std::uint8_t ClassIndex() const { return m_class; }
  void SetClassIndex(std::uint8_t index) { m_class = index; }

  // ------------------------------------------------------------ a cell without object
  QString Text() const;
  // The text as kept, for reading many cells without copies; null for a
  // number or an object.
  const QString* StoredText() const { return m_kind == kText ? &m_text : nullptr; }
  bool IsNumber() const { return m_kind == kNumber; }
  void SetText(const QString& text);
  // The text is the decimal number, kept without a string.
  void SetNumber(std::int64_t number);
  std::uint16_t Format() const { return m_format; }
  std::uint16_t Margin() const { return m_margin; }
  void SetFormat(std::uint16_t format) { m_format = format; }
  void SetMargin(std::uint16_t margin) { m_margin = margin; }
  std::uint8_t State() const { return m_state; }
  void SetState(std::uint8_t state) { m_state = state; }

  // Hands the slot's cell to an object (the slot owns it from now on).
  void SetObject(CGridCellBase* cell);
  // The slot keeps nothing any more.
  void Clear();

 private:
  static constexpr std::uint8_t kText = 0;
  static constexpr std::uint8_t kNumber = 1;
  static constexpr std::uint8_t kObject = 2;
  void Release() noexcept;
  void TakeFrom(CellSlot& other) noexcept;

  union {
    QString m_text;
    std::int64_t m_number;
    CGridCellBase* m_cell;
  };
  std::uint16_t m_format = kUseDefault16;
  std::uint16_t m_margin = kUseDefault16;
  std::uint8_t m_state = 0;
  std::uint8_t m_kind = kText;
  std::uint8_t m_class = 0;
};

}  // namespace grid
