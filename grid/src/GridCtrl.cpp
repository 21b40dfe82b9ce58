/*
 * Puts the drawing and cell logic of GridCore into a Qt scroll area: it turns widget events for
 * painting, resizing, fonts, scroll bars, tips and drags into GridCore calls, and GridCore's state
 * back into widget state. GridCore owns the scroll position, so bar actions go to it first and
 * ScrollStateChanged or OnScrollBarAction then sets the bars to match. The flags m_syncingBars,
 * m_inSize and m_settingFont stop a change made here from being handled again when Qt reports it
 * back. OnSize registers the drop target, through which the drag events then travel.
 */
#include "grid/GridCtrl.h"

#include "Keys.h"
#include "grid/InPlaceEdit.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>

namespace grid {

namespace {

unsigned keyStateOf(Qt::KeyboardModifiers modifiers) { return (modifiers & Qt::ControlModifier) ? MK_CONTROL : 0; }

// Maps every effect other than copy to a move, so DROPEFFECT_NONE has to be sorted out before, as
// answerDrag does.
Qt::DropAction dropActionOf(int effect) { return effect == DROPEFFECT_COPY ? Qt::CopyAction : Qt::MoveAction; }

}  // namespace

CGridCtrl::CGridCtrl(int rows, int cols, int fixedRows, int fixedCols, QWidget* parent)
    : QAbstractScrollArea(parent), GridCore(rows, cols, fixedRows, fixedCols) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  // Every pixel is painted by the grid; nothing is erased first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);
  viewport()->setMouseTracking(true);
  m_tip.Create(viewport());
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { OnScrollBarAction(SB_VERT, action); });
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { OnScrollBarAction(SB_HORZ, action); });
  // setFont raises a FontChange event at once; the flag keeps changeEvent from passing the grid's
  // own font back to SetFont.
  m_settingFont = true;
  setFont(GetFont());
  m_settingFont = false;
  setAttribute(Qt::WA_InputMethodEnabled);
  RegisterEditCommands();
}

CGridCtrl::~CGridCtrl() {
  m_tip.Hide();
  // Editors still open close without telling a grid that is going away.
  for (QObject* child : viewport()->children()) {
    // The base class deletes the viewport's children after the grid's own members are gone, so the
    // link must be cut here.
    if (auto* editor = dynamic_cast<InPlaceEditor*>(child)) editor->Detach();
  }
}

// The handlers keep a bare pointer to the grid, so they may run only while it lives.
void CGridCtrl::RegisterEditCommands() {
  platform::CommandMap& commands = Commands();
  commands.on(ID_EDIT_COPY, [this] { OnEditCopy(); });
  commands.on(ID_EDIT_CUT, [this] { OnEditCut(); });
  commands.on(ID_EDIT_PASTE, [this] { OnEditPaste(); });
  commands.on(ID_EDIT_SELECT_ALL, [this] { OnEditSelectAll(); });
  commands.onUpdate(ID_EDIT_COPY, [this](platform::CmdUI& ui) { ui.Enable(CanCopy()); });
  commands.onUpdate(ID_EDIT_CUT, [this](platform::CmdUI& ui) { ui.Enable(CanCut()); });
  commands.onUpdate(ID_EDIT_PASTE, [this](platform::CmdUI& ui) { ui.Enable(CanPaste()); });
  commands.onUpdate(ID_EDIT_SELECT_ALL, [this](platform::CmdUI& ui) { ui.Enable(CanSelectAll()); });
}

// Qt stacks override cursors, so every call needs its own EndWaitCursor or the wait cursor stays.
void CGridCtrl::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void CGridCtrl::EndWaitCursor() { QApplication::restoreOverrideCursor(); }

QString CGridCtrl::PrintTitle() const {
  for (const QWidget* window = parentWidget(); window != nullptr; window = window->parentWidget()) {
    if (!window->windowTitle().isEmpty()) return window->windowTitle();
  }
  return {};
}

bool CGridCtrl::Create(const CRect& rect, QWidget* parent, int id, unsigned style) {
  setParent(parent);
  SetDlgCtrlID(id);
  setObjectName(QString::number(id));
  setFrameStyle((style & WS_BORDER) ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
  setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
  setGeometry(rect.toQRect());
  ResetSizesToDefaultCell();
  // setParent hides the widget, so a visible one must be shown again.
  if (style & WS_VISIBLE) show();
  // A hidden widget gets its resize event only before it is shown, so the new geometry is taken
  // over here directly.
  OnSize();
  return true;
}

// An owner set explicitly wins; otherwise the parent serves if it implements IGridOwner. The
// result is null when neither does.
IGridOwner* CGridCtrl::GetOwnerSink() const {
  if (IGridOwner* owner = GridCore::GetOwnerSink()) return owner;
  return dynamic_cast<IGridOwner*>(parentWidget());
}

int CGridCtrl::ScrollBarExtent() const { return verticalScrollBar()->sizeHint().width(); }

// Null stands for the whole viewport. update only schedules the painting, so several calls can end
// in one paintEvent.
void CGridCtrl::InvalidateRect(const CRect* rect) {
  if (rect == nullptr)
    viewport()->update();
  else
    viewport()->update(rect->toQRect());
}

void CGridCtrl::ScrollStateChanged() {
  // setRange and setValue can lead to scrollContentsBy, which must not take these adjustments for
  // a scroll request.
  m_syncingBars = true;
  const int bars = GetScrollBarState();
  setHorizontalScrollBarPolicy((bars & SCROLLBAR_HORZ) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy((bars & SCROLLBAR_VERT) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  for (int bar : {SB_HORZ, SB_VERT}) {
    QScrollBar* scrollBar = bar == SB_VERT ? verticalScrollBar() : horizontalScrollBar();
    scrollBar->setRange(0, GetScrollLimit(bar));
    scrollBar->setPageStep(std::max(1, GetScrollPage(bar)));
    scrollBar->setValue(GetScrollPos32(bar));
  }
  m_syncingBars = false;
}

void CGridCtrl::OnScrollBarAction(int bar, int action) {
  int request = SB_ENDSCROLL;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: request = SB_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: request = SB_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: request = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: request = SB_PAGEUP; break;
    case QAbstractSlider::SliderToMinimum: request = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: request = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: request = SB_THUMBTRACK; break;
    default: return;
  }
  // At this moment the slider position is already the requested one while value() is still the old
  // one, so the position is what goes to the grid.
  QScrollBar* scrollBar = bar == SB_VERT ? verticalScrollBar() : horizontalScrollBar();
  if (bar == SB_VERT)
    OnVScroll(request, scrollBar->sliderPosition());
  else
    OnHScroll(request, scrollBar->sliderPosition());
  // The grid decided where the bar stands.
  scrollBar->setSliderPosition(GetScrollPos32(bar));
}

void CGridCtrl::scrollContentsBy(int, int) {
  if (m_syncingBars) return;
  // A bar moved without an action (the wheel, a program): follow it.
  if (verticalScrollBar()->value() != GetScrollPos32(SB_VERT)) OnVScroll(SB_THUMBPOSITION, verticalScrollBar()->value());
  if (horizontalScrollBar()->value() != GetScrollPos32(SB_HORZ)) {
    OnHScroll(SB_THUMBPOSITION, horizontalScrollBar()->value());
  }
}

void CGridCtrl::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect area = event->rect();
  const CRect clipBox = CRect::fromQRect(area);
  if (!m_bOffscreenPaint) {
    OnDraw(&painter, clipBox);
    painter.end();
    if (m_nSizingLine >= 0) viewport()->update();
    return;
  }
  // Drawn off screen first and copied in one piece, so nothing flickers.
  const qreal ratio = devicePixelRatioF();
  // The pixmap is sized in device pixels: a 100 by 40 area at ratio 2 needs 200 by 80. Setting the
  // ratio on the buffer lets drawing go on in logical units.
  QPixmap buffer(area.size() * ratio);
  buffer.setDevicePixelRatio(ratio);
  buffer.fill(toQColor(m_crBackground));
  {
    QPainter offscreen(&buffer);
    // OnDraw works in viewport coordinates; for an area starting at (40, 20) the shift puts that
    // point at the buffer's (0, 0).
    offscreen.translate(-area.topLeft());
    OnDraw(&offscreen, clipBox);
  }
  painter.drawPixmap(area.topLeft(), buffer);
  if (m_nSizingLine >= 0) {
    // The line a divider drag would leave the divider at.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const bool columns = m_nMouseMode == MOUSE_SIZING_COLUMN;
    const QRect client = viewport()->rect();
    // White combined by XOR inverts the pixels beneath it, so the line needs no colour of its own.
    painter.fillRect(columns ? QRect(m_nSizingLine, 0, 2, client.height()) : QRect(0, m_nSizingLine, client.width(), 2),
                     Qt::white);
  }
}

void CGridCtrl::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  OnSize();
}

void CGridCtrl::OnSize() {
  // Showing or hiding a scroll bar resizes the viewport and leads back here through resizeEvent;
  // the flag ends that nested call.
  if (m_inSize) return;
  m_inSize = true;
  m_dropTarget.Register(this);
  EndEditing();
  // contentsRect covers the area inside the frame with the scroll bars included, so the size does
  // not depend on which bars are shown.
  SetWindowSize(contentsRect().size());
  m_inSize = false;
}

void CGridCtrl::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange && !m_settingFont) {
    GridCore::SetFont(font());
  } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
    OnSysColorChange();
  }
}

void CGridCtrl::FontChanged(const QFont& font) {
  // The window's own font is the one editors and tips take.
  m_settingFont = true;
  setFont(font);
  m_settingFont = false;
}

void CGridCtrl::ShowTitleTipAt(QPoint point) {
  // In virtual mode with tips off nothing is looked up; otherwise OnMouseOver is still called with
  // tips off.
  if (m_nMouseMode != MOUSE_IDLE || (GetVirtualMode() && !m_bTipsOn)) return;
  const CCellID id = GetCellFromPt(point);
  // A cell without object is read through its stand-in: hovering makes none.
  CGridCellBase* cell = CellView(id.row, id.col);
  if (cell == nullptr) return;
  cell->OnMouseOver();
  if (!m_bTipsOn || cell->IsEditing()) return;
  const QString text = cell->GetTipText();
  CRect cellRect;
  if (text.isEmpty() || !GetCellRect(id, &cellRect)) return;
  CRect textRect = cellRect;
  if (!cell->GetTipTextRect(&textRect)) return;
  m_tip.Show(textRect, text, 0, &cellRect, cell->GetFont(), m_crTipText, m_crTipBack);
}

namespace {

// Accepts a drag event with the grid's drop effect, or refuses it.
void answerDrag(QDragMoveEvent* event, int effect) {
  if (effect == DROPEFFECT_NONE) {
    event->ignore();
    return;
  }
  event->setDropAction(dropActionOf(effect));
  event->accept();
}

}  // namespace

void CGridCtrl::dragEnterEvent(QDragEnterEvent* event) {
  answerDrag(event, m_dropTarget.OnDragEnter(viewport(), event->mimeData(), keyStateOf(event->modifiers()),
                                             event->position().toPoint()));
}

void CGridCtrl::dragMoveEvent(QDragMoveEvent* event) {
  answerDrag(event, m_dropTarget.OnDragOver(viewport(), event->mimeData(), keyStateOf(event->modifiers()),
                                            event->position().toPoint()));
}

void CGridCtrl::dragLeaveEvent(QDragLeaveEvent*) { m_dropTarget.OnDragLeave(viewport()); }

void CGridCtrl::dropEvent(QDropEvent* event) {
  const int effect = event->dropAction() == Qt::CopyAction ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
  if (m_dropTarget.OnDrop(viewport(), event->mimeData(), effect, event->position().toPoint()))
    event->acceptProposedAction();
  else
    event->ignore();
}

}  // namespace grid
