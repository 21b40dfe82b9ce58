#pragma once
// Makes a grid's window a drop target and hands every drag event over it to
// the grid, which decides what a drop means.

#include "grid/GridTypes.h"

class QMimeData;

namespace grid {

class CGridCtrl;

class CGridDropTarget {
 public:
  // False when registered already, while another registration runs, or
  // without a grid.
  bool Register(CGridCtrl* grid);
  void Revoke();
  bool IsRegistered() const { return m_bRegistered; }

  int OnDragEnter(QWidget* window, const QMimeData* data, unsigned keyState, QPoint point);
  int OnDragOver(QWidget* window, const QMimeData* data, unsigned keyState, QPoint point);
  bool OnDrop(QWidget* window, const QMimeData* data, int dropEffect, QPoint point);
  void OnDragLeave(QWidget* window);
  // Copy while Ctrl is held, else move, over the grid; nothing elsewhere.
  int OnDragScroll(QWidget* window, unsigned keyState, QPoint point) const;

 private:
  bool IsGridWindow(const QWidget* window) const;

  CGridCtrl* m_pGridCtrl = nullptr;
  bool m_bRegistered = false;
};

}  // namespace grid
