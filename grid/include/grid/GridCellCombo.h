#pragma once
// A cell that offers a list of options: it shows a drop-down button while it
// can be edited, and measures wide enough for the button.

#include "grid/GridCell.h"
#include "grid/ThemeHelper.h"

#include <QStringList>

namespace grid {

inline constexpr unsigned CBS_DROPDOWN = 0x2;
inline constexpr unsigned CBS_DROPDOWNLIST = 0x3;

class CGridCellCombo : public CGridCell {
 public:
  static const GridCellClass& Class();
  const GridCellClass& GetRuntimeClass() const override { return Class(); }

  void SetOptions(const QStringList& options) { m_Strings = options; }
  const QStringList& GetOptions() const { return m_Strings; }
  void SetStyle(unsigned style) { m_dwStyle = style; }
  unsigned GetStyle() const { return m_dwStyle; }

  bool Draw(QPainter* dc, int row, int col, CRect rect, bool eraseBkgnd = true) override;
  bool Edit(int row, int col, CRect rect, QPoint point, unsigned id, unsigned ch) override;
  // The edit field of a list that has one; none for a plain drop-down list.
  QWidget* GetEditWnd() const override;
  QSize GetCellExtent(QPainter* dc) override;

 protected:
  QStringList m_Strings;
  unsigned m_dwStyle = CBS_DROPDOWNLIST;
  CThemeHelper m_themeHelper;
};

}  // namespace grid
