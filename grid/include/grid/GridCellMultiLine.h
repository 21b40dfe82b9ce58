#pragma once
// A cell whose text wraps over several lines; rows holding one fit their
// height to the text laid out in the column's width.

#include "grid/GridCell.h"

namespace grid {

inline constexpr unsigned ES_MULTILINE = 0x0004;
inline constexpr unsigned ES_AUTOVSCROLL = 0x0040;
inline constexpr unsigned ES_WANTRETURN = 0x1000;

class CGridCellMultiLine : public CGridCell {
 public:
  static const GridCellClass& Class();
  const GridCellClass& GetRuntimeClass() const override { return Class(); }

  bool Edit(int row, int col, CRect rect, QPoint point, unsigned id, unsigned ch) override;
  void SetEditStyle(unsigned style) { m_dwEditStyle = style; }
  unsigned GetEditStyle() const { return m_dwEditStyle; }

  // Size of the cell (text and image) laid out within the given width.
  QSize GetCellExtentForWidth(int width, QPainter* dc);
  QSize GetTextExtentForWidth(int width, const QString& text, QPainter* dc);

 protected:
  unsigned m_dwEditStyle = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
};

}  // namespace grid
