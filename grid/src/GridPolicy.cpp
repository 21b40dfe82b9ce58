#include "grid/GridPolicy.h"

#include "grid/GridCellMultiLine.h"
#include "grid/GridCore.h"

namespace grid {

void GridPolicy::PrepareInsertedRow(GridCore& grid, int row) const {
  GV_ITEM command;
  command.row = row;
  command.col = 1;
  command.mask = GVIF_TEXT | GVIF_FORMAT | GVIF_MARGIN;
  command.nFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;
  command.nMargin = 4;
  grid.SetItem(&command);
  GV_ITEM comment = command;
  comment.col = 2;
  comment.nFormat = DT_VCENTER | DT_WORDBREAK;
  grid.SetItem(&comment);
  grid.SetCellType(row, 2, CellClassOf<CGridCellMultiLine>());
}

const GridPolicy& DefaultGridPolicy() {
  static const GridPolicy policy;
  return policy;
}

}  // namespace grid
