// Dragging cell text: moves and copies within one grid and between grids,
// program rows a drop inserts, and drops that are refused. The drag's own
// loop is replaced by one that drops where the test says.
#include "GridWidgetTestSupport.h"
#include "grid/GridCellMultiLine.h"

#include <QMimeData>

#include <gtest/gtest.h>

using namespace grid;
using namespace gridtest;

namespace {

// The override runs a whole drag in one call: enter, over, then leave or drop on the target grid.
// Nothing waits for mouse events, so the result is there as soon as the press-and-move that
// started the drag returns.
class DraggingGrid : public CGridCtrl {
 public:
  DraggingGrid() : CGridCtrl(8, 3, 1, 1) {}
  // Null means the grid drops on itself. The pointer is not owned and must stay valid for the
  // whole drag.
  CGridCtrl* target = nullptr;
  // In the client coordinates of the grid that receives the drop, not of the one dragged from.
  QPoint dropAt;
  unsigned keyState = 0;
  // Keeps the last answer of OnDragOver. A drop that then fails changes the return value of
  // DoDragDrop but not this field.
  int effect = DROPEFFECT_NONE;

 protected:
  int DoDragDrop(std::unique_ptr<QMimeData> data) override {
    CGridCtrl* to = target != nullptr ? target : this;
    effect = to->OnDragEnter(data.get(), keyState, dropAt);
    // The answer to the enter call is overwritten, so the one given here decides whether a drop
    // follows.
    effect = to->OnDragOver(data.get(), keyState, dropAt);
    // A refused drag ends with OnDragLeave in place of OnDrop, so the target still gets a closing
    // call.
    if (effect == DROPEFFECT_NONE) {
      to->OnDragLeave();
      return effect;
    }
    // The return value tells the dragging grid what became of its data; a failed drop is reported
    // as no effect.
    return to->OnDrop(data.get(), effect, dropAt) ? effect : DROPEFFECT_NONE;
  }
};

// Two grids side by side in one shown window. They are members as well as child widgets: members
// are destroyed before the QWidget base, so each leaves the child list before the base would
// delete its children.
struct DragView : QWidget {
  DragView() {
    resize(800, 400);
    for (DraggingGrid* grid : {&source, &other}) {
      grid->setParent(this);
      grid->Create(CRect{grid == &source ? 0 : 400, 0, grid == &source ? 380 : 780, 300}, this, 100);
      // Eight rows of 20 and three columns of 80 take 240 x 160 pixels and fit in each grid, so
      // the cells used here can be reached without scrolling.
      for (int r = 0; r < grid->GetRowCount(); ++r) grid->SetRowHeight(r, 20);
      for (int c = 0; c < grid->GetColumnCount(); ++c) grid->SetColumnWidth(c, 80);
      grid->m_bDragDrop = true;
    }
    show();
  }
  // The result is in the grid's own client coordinates. With the sizes above, cell (4, 1) covers
  // 80 to 159 across and 80 to 99 down, which gives (119, 89). The result of GetCellRect is not
  // looked at, so the cell must be in view.
  QPoint centreOf(CGridCtrl& grid, int row, int col) {
    CRect rect;
    grid.GetCellRect(row, col, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
  // Presses on a selected cell and moves: the drag starts.
  void dragFrom(DraggingGrid& grid, int row, int col) {
    press(grid.viewport(), centreOf(grid, row, col));
    // Five pixels off the centre still lies inside a cell 20 pixels high, so the drag starts from
    // the cell that was pressed.
    moveHeld(grid.viewport(), centreOf(grid, row, col) + QPoint(5, 5));
    release(grid.viewport(), centreOf(grid, row, col) + QPoint(5, 5));
  }
  DraggingGrid source;
  DraggingGrid other;
};

// Makes a drop insert rows instead of overwriting cells, as a program listing needs.
class ProgramRows : public GridPolicy {
 public:
  bool PasteInsertsRows() const override { return true; }
  bool RenumbersRowHeadings() const override { return true; }
};

}  // namespace

TEST(GridDragDrop, AMoveWithinOneGridMovesTheText) {
  DragView view;
  view.source.SetItemText(1, 1, "a");
  view.source.SetItemText(2, 1, "b");
  // Two cells are dragged by the upper one; its text lands on the drop cell and the other one goes
  // below it.
  view.source.SetSelectedRange(1, 1, 2, 1);
  view.source.dropAt = view.centreOf(view.source, 4, 1);
  view.dragFrom(view.source, 1, 1);
  EXPECT_EQ(view.source.effect, DROPEFFECT_MOVE);
  EXPECT_EQ(view.source.GetItemText(4, 1), "a");
  EXPECT_EQ(view.source.GetItemText(5, 1), "b");
  EXPECT_EQ(view.source.GetItemText(1, 1), "");
  EXPECT_EQ(view.source.GetItemText(2, 1), "");
  EXPECT_EQ(view.source.GetMouseMode(), MOUSE_IDLE);
}

// Rows 1 and 2 go to rows 2 and 3, so row 2 is both source and destination. Emptying the source
// must not wipe the "a" just dropped there, and "b" must be carried from before the overwrite.
TEST(GridDragDrop, AMoveOntoItselfShiftsTheText) {
  DragView view;
  view.source.SetItemText(1, 1, "a");
  view.source.SetItemText(2, 1, "b");
  view.source.SetSelectedRange(1, 1, 2, 1);
  view.source.dropAt = view.centreOf(view.source, 2, 1);
  view.dragFrom(view.source, 1, 1);
  EXPECT_EQ(view.source.GetItemText(1, 1), "");
  EXPECT_EQ(view.source.GetItemText(2, 1), "a");
  EXPECT_EQ(view.source.GetItemText(3, 1), "b");
}

TEST(GridDragDrop, MovedProgramRowsLeaveTheirOldRowsEmptyWhereverTheyWent) {
  DragView view;
  ProgramRows policy;
  view.source.SetPolicy(&policy);
  for (int r = 1; r < 4; ++r) {
    view.source.SetCellType(r, 2, CellClassOf<CGridCellMultiLine>());
    view.source.SetItemText(r, 1, "cmd" + QString::number(r));
    view.source.SetItemText(r, 2, "note" + QString::number(r));
  }
  view.source.SetSelectedRange(3, 1, 3, 2);
  // Row 3 is dropped on row 1. The inserted row pushes the old rows 1 to 3 down to 2 to 4, so the
  // source now lies in row 4. Emptying row 3 by its old number would delete cmd2 and leave cmd3
  // twice.
  view.source.dropAt = view.centreOf(view.source, 1, 1);
  view.dragFrom(view.source, 3, 1);
  EXPECT_EQ(view.source.GetItemText(1, 1), "cmd3");
  EXPECT_EQ(view.source.GetItemText(1, 2), "note3");
  EXPECT_EQ(view.source.GetItemText(2, 1), "cmd1");
  EXPECT_EQ(view.source.GetItemText(3, 1), "cmd2");
  EXPECT_EQ(view.source.GetItemText(4, 1), "");  // where cmd3 was
  EXPECT_EQ(view.source.GetItemText(4, 2), "");
}

TEST(GridDragDrop, BetweenGridsAMoveEmptiesTheSourceAndCtrlCopies) {
  DragView view;
  view.source.target = &view.other;
  view.source.SetItemText(1, 1, "x");
  view.source.SetSelectedRange(1, 1, 1, 1);
  view.source.dropAt = view.centreOf(view.other, 2, 2);
  // With Ctrl held the same gesture copies, so "x" is still in the source for the second drag,
  // which moves it.
  view.source.keyState = MK_CONTROL;
  view.dragFrom(view.source, 1, 1);
  EXPECT_EQ(view.source.effect, DROPEFFECT_COPY);
  EXPECT_EQ(view.other.GetItemText(2, 2), "x");
  EXPECT_EQ(view.source.GetItemText(1, 1), "x");

  view.source.SetSelectedRange(1, 1, 1, 1);
  view.source.keyState = 0;
  view.source.dropAt = view.centreOf(view.other, 3, 2);
  view.dragFrom(view.source, 1, 1);
  EXPECT_EQ(view.other.GetItemText(3, 2), "x");
  EXPECT_EQ(view.source.GetItemText(1, 1), "");
}

TEST(GridDragDrop, ReadOnlyCellsAndLockedGridsTakeNoDrop) {
  DragView view;
  QMimeData text;
  text.setText("t");
  const QPoint at = view.centreOf(view.other, 1, 1);
  // The flag is added to the present state so that the cell's other state bits are kept.
  view.other.SetItemState(1, 1, view.other.GetItemState(1, 1) | GVIS_READONLY);
  EXPECT_EQ(view.other.OnDragEnter(&text, 0, at), DROPEFFECT_NONE);
  EXPECT_EQ(view.other.OnDragOver(&text, 0, at), DROPEFFECT_NONE);
  // OnDrop is called although the drag was refused before, so it has to check the cell itself.
  EXPECT_FALSE(view.other.OnDrop(&text, DROPEFFECT_MOVE, at));
  view.other.m_bDragDrop = false;
  // Cell (2, 1) is writable, which leaves the switched-off flag as the reason for the refusal.
  EXPECT_EQ(view.other.OnDragEnter(&text, 0, view.centreOf(view.other, 2, 1)), DROPEFFECT_NONE);
  QMimeData noText;
  // Dragging is allowed again, so only the missing text can cause the next refusal.
  view.other.m_bDragDrop = true;
  EXPECT_EQ(view.other.OnDragEnter(&noText, 0, view.centreOf(view.other, 2, 1)), DROPEFFECT_NONE);
}

TEST(GridDragDrop, TheCellUnderADragIsHighlighted) {
  DragView view;
  QMimeData text;
  text.setText("t");
  EXPECT_EQ(view.other.OnDragEnter(&text, 0, view.centreOf(view.other, 1, 1)), DROPEFFECT_MOVE);
  EXPECT_TRUE(view.other.GetItemState(1, 1) & GVIS_DROPHILITED);
  // Moving to another cell takes the mark off the former one, and the key state is read anew on
  // each call: Ctrl pressed halfway turns the move into a copy.
  EXPECT_EQ(view.other.OnDragOver(&text, MK_CONTROL, view.centreOf(view.other, 2, 1)), DROPEFFECT_COPY);
  EXPECT_FALSE(view.other.GetItemState(1, 1) & GVIS_DROPHILITED);
  EXPECT_TRUE(view.other.GetItemState(2, 1) & GVIS_DROPHILITED);
  view.other.OnDragLeave();
  EXPECT_FALSE(view.other.GetItemState(2, 1) & GVIS_DROPHILITED);
}
