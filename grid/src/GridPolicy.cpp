#include "grid/GridPolicy.h"

#include "grid/GridCellMultiLine.h"
#include "grid/GridCore.h"

namespace grid {

namespace {

// An empty cell with its format and a margin of 4, as an edit sets it (the
// cell is marked modified); a program of many rows prepares every one of
// them, so no cell object is made for it.
void prepareCell(GridCore& grid, int row, int col, unsigned format) {
  GV_ITEM item;
  item.row = row;
  item.col = col;
  item.mask = GVIF_TEXT | GVIF_FORMAT | GVIF_MARGIN;
  item.nFormat = format;
  item.nMargin = 4;
  grid.SetItem(&item);
}

}  // namespace

void GridPolicy::PrepareInsertedRow(GridCore& grid, int row) const {
  prepareCell(grid, row, 1, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
  prepareCell(grid, row, 2, DT_VCENTER | DT_WORDBREAK);
  grid.SetCellType(row, 2, CellClassOf<CGridCellMultiLine>());
}

const GridPolicy& DefaultGridPolicy() {
  static const GridPolicy policy;
  return policy;
}

}  // namespace grid
