/*
 * Puts a real grid control on a shown, active window and lets a test drive it with synthetic mouse
 * and key events. The view is the grid's owner: notifications come back to it, are recorded in
 * order, and get the reply the test stored for their code. A test sets replies and policy first,
 * then sends events to a widget at points taken from the view, and reads the records afterwards.
 * Events are sent, not posted, so their handlers have run when a helper returns.
 */
#pragma once
// A view with a grid on an offscreen window, for mouse, keyboard, editor and
// drag sessions: it records notifications and answers them per code.

#include "grid/GridCtrl.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <map>
#include <vector>

namespace gridtest {

class GridView : public QWidget, public grid::IGridOwner {
 public:
  explicit GridView(int rows = 8, int cols = 4) {
    resize(600, 400);
    grid = new grid::CGridCtrl(rows, cols, 1, 1);
    grid->Create(grid::CRect{0, 0, 500, 300}, this, 100);
    // With the default 8 by 4 cells this makes 320 by 160 pixels, inside the grid's 500 by 300, so
    // each cell can be reached without scrolling.
    for (int r = 0; r < rows; ++r) grid->SetRowHeight(r, 20);
    for (int c = 0; c < cols; ++c) grid->SetColumnWidth(c, 80);
    show();
    activateWindow();
    QApplication::setActiveWindow(this);
    // Activation can take a while to arrive from the window system, and keyboard focus takes
    // effect only in an active window, so the wait comes before setFocus.
    testsupport::waitFor([this] { return isActiveWindow(); });
    grid->setFocus();
  }

  grid::LRESULT OnGridNotify(int, grid::NMHDR* header) override {
    codes.push_back(header->code);
    // These two codes are not read as an NM_GRIDVIEW and add no cell. After one of them codes is
    // longer than cells, and the same index no longer means the same notification.
    if (header->code != grid::GVN_ODCACHEHINT && header->code != grid::GVN_GETDISPINFO) {
      const auto* record = static_cast<grid::NM_GRIDVIEW*>(header);
      cells.push_back(grid::CCellID(record->iRow, record->iColumn));
    }
    // A code without a stored answer gets 0. Looking it up with find keeps the map free of entries
    // the test did not make.
    const auto answer = answers.find(header->code);
    return answer != answers.end() ? answer->second : 0;
  }
  const grid::GridPolicy* GetGridPolicy(int) const override { return policy; }

  int Heard(int code) const {
    int count = 0;
    for (int c : codes) count += c == code;
    return count;
  }

  // The centre of a cell in viewport coordinates.
  QPoint CentreOf(int row, int col) const {
    grid::CRect rect;
    grid->GetCellRect(row, col, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
  // Null when the grid has no cell there, so a test can ask about any position.
  QWidget* EditorOf(int row, int col) const {
    const grid::CGridCellBase* cell = grid->GetCell(row, col);
    return cell != nullptr ? cell->GetEditWnd() : nullptr;
  }
  bool Editing(int row, int col) const { return grid->IsItemEditing(row, col); }

  grid::CGridCtrl* grid;
  // Borrowed: whoever sets it keeps it alive while the grid may still ask for it.
  const grid::GridPolicy* policy = nullptr;
  std::vector<int> codes;
  std::vector<grid::CCellID> cells;
  std::map<int, grid::LRESULT> answers;
};

// Mouse events as a window gets them, buttons held included.
inline void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent event(type, at, target->mapToGlobal(at), button, held, modifiers);
  QApplication::sendEvent(target, &event);
}
inline void press(QWidget* target, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  sendMouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
}
inline void moveHeld(QWidget* target, QPoint at) {
  // A move is caused by no button, but the left one is reported as held, which makes it a drag.
  sendMouse(target, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
}
inline void release(QWidget* target, QPoint at) {
  // The held buttons are those after the event, so the released one is no longer among them.
  sendMouse(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}
inline void click(QWidget* target, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  press(target, at, modifiers);
  release(target, at);
}

// A key that types text (any text, whatever key it is on).
inline void typeText(QWidget* target, const QString& text) {
  QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, text);
  QApplication::sendEvent(target, &down);
  QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, text);
  QApplication::sendEvent(target, &up);
}

}  // namespace gridtest
