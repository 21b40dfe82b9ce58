#pragma once
// A grid on a pretend window of a chosen size: it measures text, answers
// geometry questions and records what it asks to repaint, with no widget.

#include "grid/GridCore.h"

#include <optional>
#include <vector>

namespace gridtest {

class TestGrid : public grid::GridCore {
 public:
  static constexpr int kBar = 16;

  explicit TestGrid(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0, QSize window = {400, 300})
      : grid::GridCore(rows, cols, fixedRows, fixedCols) {
    SetWindowSize(window);
  }

  bool HasWindow() const override { return true; }

  // Repaints asked for since the last clear; nullopt stands for the whole window.
  std::vector<std::optional<grid::CRect>> invalidated;
  int tipsHidden = 0;

  // Sets every row's height and every column's width.
  void SetSizes(int rowHeight, int colWidth) {
    for (int r = 0; r < GetRowCount(); ++r) SetRowHeight(r, rowHeight);
    for (int c = 0; c < GetColumnCount(); ++c) SetColumnWidth(c, colWidth);
  }

 protected:
  void InvalidateRect(const grid::CRect* rect) override {
    invalidated.push_back(rect != nullptr ? std::optional<grid::CRect>(*rect) : std::nullopt);
  }
  void HideTitleTip() override { ++tipsHidden; }
  int ScrollBarExtent() const override { return kBar; }
};

// Records every notification a grid sends and answers with a set value.
class RecordingOwner : public grid::IGridOwner {
 public:
  struct Heard {
    int code;
    int row;
    int col;
  };
  std::vector<Heard> heard;
  grid::LRESULT answer = 0;
  int commands = 0;

  grid::LRESULT OnGridNotify(int, grid::NMHDR* header) override {
    if (header->code == grid::GVN_ODCACHEHINT || header->code == grid::GVN_GETDISPINFO) {
      heard.push_back({header->code, -1, -1});
      return 0;
    }
    auto* record = static_cast<grid::NM_GRIDVIEW*>(header);
    heard.push_back({header->code, record->iRow, record->iColumn});
    return answer;
  }
  void OnGridCommand(int) override { ++commands; }
};

}  // namespace gridtest
