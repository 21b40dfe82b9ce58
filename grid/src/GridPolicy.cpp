#include "grid/GridPolicy.h"

#include "grid/GridCellMultiLine.h"
#include "grid/GridCore.h"

namespace grid {

namespace {

// An empty cell with its format and a margin of 4, as an edit sets it (the
// cell is marked modified); straight on the cell, since a program of many
// rows prepares every one of them.
void prepareCell(GridCore& grid, int row, int col, unsigned format) {
  if (!grid.SetItemText(row, col, QString())) return;
  CGridCellBase* cell = grid.GetCell(row, col);
  cell->SetFormat(format);
  cell->SetMargin(4);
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
