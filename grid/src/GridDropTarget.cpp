/*
 * Links one CGridCtrl to the drag and drop calls: Register keeps the grid's pointer and turns
 * drops on for the widget and its viewport. The forwarding methods then pass a call on only if
 * IsGridWindow recognises the window, and otherwise answer DROPEFFECT_NONE or false. Which cell
 * takes the drop is decided in the grid.
 */
#include "grid/GridDropTarget.h"

#include "grid/GridCtrl.h"

namespace grid {

namespace {
// One registration runs at a time for all drop targets.
bool registering = false;
}  // namespace

bool CGridDropTarget::Register(CGridCtrl* grid) {
  // A repeated call returns false and changes nothing, so OnSize can make it at every resize.
  if (m_bRegistered || registering || grid == nullptr) return false;
  registering = true;
  m_pGridCtrl = grid;
  grid->setAcceptDrops(true);
  grid->viewport()->setAcceptDrops(true);
  m_bRegistered = true;
  registering = false;
  return true;
}

void CGridDropTarget::Revoke() {
  // The pointer stays set; clearing the mark lets Register attach again.
  m_bRegistered = false;
  if (m_pGridCtrl != nullptr) {
    m_pGridCtrl->setAcceptDrops(false);
    m_pGridCtrl->viewport()->setAcceptDrops(false);
  }
}

bool CGridDropTarget::IsGridWindow(const QWidget* window) const {
  return m_pGridCtrl != nullptr && window != nullptr &&
         (window == m_pGridCtrl || window == m_pGridCtrl->viewport());
}

int CGridDropTarget::OnDragEnter(QWidget* window, const QMimeData* data, unsigned keyState, QPoint point) {
  return IsGridWindow(window) ? m_pGridCtrl->OnDragEnter(data, keyState, point) : DROPEFFECT_NONE;
}

int CGridDropTarget::OnDragOver(QWidget* window, const QMimeData* data, unsigned keyState, QPoint point) {
  return IsGridWindow(window) ? m_pGridCtrl->OnDragOver(data, keyState, point) : DROPEFFECT_NONE;
}

bool CGridDropTarget::OnDrop(QWidget* window, const QMimeData* data, int dropEffect, QPoint point) {
  return IsGridWindow(window) && m_pGridCtrl->OnDrop(data, dropEffect, point);
}

void CGridDropTarget::OnDragLeave(QWidget* window) {
  if (IsGridWindow(window)) m_pGridCtrl->OnDragLeave();
}

int CGridDropTarget::OnDragScroll(QWidget* window, unsigned keyState, QPoint /*point*/) const {
  if (!IsGridWindow(window)) return DROPEFFECT_NONE;
  return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

}  // namespace grid
