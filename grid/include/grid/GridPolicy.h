#pragma once
// The rules a view lays on the grid it shows, asked for by the grid whenever
// they matter, so the grid never needs to know which view it sits in. The
// defaults suit every grid without special rules: no length limit, a paste
// only writes into existing rows, row headings stay as they are.

namespace grid {

class GridCore;

class GridPolicy {
 public:
  virtual ~GridPolicy() = default;

  // The most characters a cell's text may have; -1 for no limit. Typing
  // keeps a longer text as it is but never lets it grow; pasted or dropped
  // fields are cut to the limit.
  virtual int MaxTextLength(int /*row*/, int /*col*/) const { return -1; }

  // Every pasted or dropped line becomes a new row (inserted above the
  // target row), except lines pasted into a multi-line cell without tabs.
  virtual bool PasteInsertsRows() const { return false; }
  // Gives a row inserted by a paste its cells: by default a single-line
  // command cell in column 1 and a multi-line comment cell in column 2.
  virtual void PrepareInsertedRow(GridCore& grid, int row) const;

  // The row headings are plain row numbers, rewritten from the first pasted
  // row on after a paste or drop.
  virtual bool RenumbersRowHeadings() const { return false; }
};

// The policy of a grid without one of its own.
const GridPolicy& DefaultGridPolicy();

}  // namespace grid
