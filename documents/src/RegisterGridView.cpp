/*
 * Gives grid-based document views their common behaviour: building the grid, inserting, deleting
 * and numbering rows, routing edit and print commands, and catching keys. CreateGrid has to
 * succeed before the cell, font and layout helpers are used, since they do not test m_pGrid. Key
 * events reach OnGridKey through an event filter on the grid and its child widgets, and finished
 * cell edits reach AcceptEdit through OnGridNotify; derived views hook in at these two places. Row
 * numbers combine the grid row with the offset held by the application.
 */
#include "documents/RegisterGridView.h"

#include "documents/ParameterFiles.h"
#include "documents/ParameterView.h"

#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/docview/Document.h"
#include "platform/docview/MdiChildFrame.h"
#include "shell/TavriloCommApp.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>

namespace documents {
namespace {

constexpr int kFilePrint = 57607;
// A menu item's text is the string of its command id plus this.
constexpr unsigned kMenuTextBase = 200000;
constexpr int kFilePrintDirect = 57608;
constexpr int kFilePrintPreview = 57609;
// The size a new window of a grid view starts with, before its width is set.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 400;

bool isEnter(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }
// Tests for Ctrl among the modifiers, so Ctrl+Shift+Y also counts as Ctrl+Y.
bool withCtrl(const QKeyEvent& key) { return key.modifiers().testFlag(Qt::ControlModifier); }

}  // namespace

CGridDocumentView::CGridDocumentView(QWidget* parent) : platform::View(parent) {
  setFocusPolicy(Qt::StrongFocus);
  registerPrintCommands();
  RouteEditCommands();
}

CGridDocumentView::~CGridDocumentView() = default;

// Row and column counts include the fixed header row and header column. When Create fails, m_pGrid
// is left untouched; when a later sizing step fails, it already points to the new grid, so a
// caller must handle false and not rely on the pointer.
bool CGridDocumentView::CreateGrid(int rows, int cols, bool dragDrop) {
  auto* gridCtrl = new grid::CGridCtrl(0, 0, 0, 0, this);
  if (!gridCtrl->Create(grid::CRect::fromQRect(rect()), this, kGridId)) {
    delete gridCtrl;
    return false;
  }
  m_pGrid = gridCtrl;
  m_pGrid->SetOwner(this);
  m_pGrid->m_bEditable = true;
  m_pGrid->m_bDragDrop = dragDrop;
  if (!m_pGrid->SetRowCount(rows) || !m_pGrid->SetColumnCount(cols) || !m_pGrid->SetFixedRowCount(1) ||
      !m_pGrid->SetFixedColumnCount(1)) {
    return false;
  }
  watchKeysOf(m_pGrid);
  watchKeysOf(m_pGrid->viewport());
  m_pGrid->setGeometry(rect());
  m_pGrid->show();
  return true;
}

void CGridDocumentView::SetCell(int row, int col, const QString& text, unsigned format, int margin) {
  grid::GV_ITEM item;
  item.row = row;
  item.col = col;
  item.mask = grid::GVIF_TEXT | grid::GVIF_FORMAT;
  item.strText = text;
  item.nFormat = format;
  // A negative margin leaves the margin out of the mask, so the item does not ask for one to be
  // set.
  if (margin >= 0) {
    item.mask |= grid::GVIF_MARGIN;
    item.nMargin = static_cast<unsigned>(margin);
  }
  m_pGrid->SetItem(&item);
}

void CGridDocumentView::SetFrameWidth(int width) {
  if (platform::MdiChildFrame* frame = GetParentFrame())
    frame->resize(static_cast<int>(width * ScaleX()), frame->height());
}

// Widths are given unscaled and multiplied by the application's factor: at 1.25, a width of 150
// becomes 187 after the fraction is cut.
void CGridDocumentView::SetColumnLayout(int width0, int width1, int width2, bool colSizing) {
  const double scale = ScaleX();
  m_pGrid->SetColumnWidth(0, static_cast<int>(width0 * scale));
  m_pGrid->SetColumnWidth(1, static_cast<int>(width1 * scale));
  m_pGrid->SetColumnWidth(2, static_cast<int>(width2 * scale));
  m_pGrid->m_bColSizing = colSizing;
  m_pGrid->m_bRowSizing = false;
  m_pGrid->m_bTipsOn = false;
}

double CGridDocumentView::ScaleX() {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  return app ? app->m_dScaleX : 1.0;
}

QSize CGridDocumentView::sizeHint() const { return {kDefaultWidth, kDefaultHeight}; }

void CGridDocumentView::SetGridFont(int pointSize) {
  QFont font(QStringLiteral("Consolas"), pointSize);
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  m_pGrid->SetFont(font);
}

QString CGridDocumentView::RegisterNumber(int row) {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  return QString::number(row + (app ? app->m_nFirstRegister : 0));
}

void CGridDocumentView::RenumberRegisterRows(int from) {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  m_pGrid->NumberRows(0, std::max(from, 1), app ? app->m_nFirstRegister : 0, kFormatRight);
}

unsigned CGridDocumentView::ValueFormat() const { return kFormatRight; }

// Row -1 appends; another row inserts before it and must lie between 1 and the last row. A count
// below 1 is treated as 1. Editing ends first, so that no cell editor is open while rows shift.
void CGridDocumentView::InsertRegisterRows(int count, int row, bool moveToEnd) {
  if (!m_pGrid) return;
  m_pGrid->EndEditing();
  if (row != -1 && (row < 1 || row >= m_pGrid->GetRowCount())) return;
  for (int i = 0; i < std::max(count, 1); ++i) m_pGrid->InsertRow(QString(), row);
  if (row == -1) {
    const int last = m_pGrid->GetRowCount() - 1;
    // Numbering starts at the first appended row: with 5 rows and a count of 2, last becomes 6 and
    // numbering starts at 6 - 2 + 1 = 5.
    RenumberRegisterRows(last - std::max(count, 1) + 1);
    SetCell(last, 1, QString(), ValueFormat());
    m_pGrid->AutoSizeRows();
    m_pGrid->SetFocusCell(last, 1);
    if (moveToEnd) m_pGrid->EnsureVisible(last, 1);
  } else {
    // The rows below have moved down as well, so numbering runs from the insertion point.
    RenumberRegisterRows(row);
    SetCell(row, 1, QString(), ValueFormat());
    m_pGrid->AutoSizeRows();
    m_pGrid->SetFocusCell(row, 1);
  }
  m_pGrid->Refresh();
  MarkModified();
}

void CGridDocumentView::DeleteRegisterRow(int row) {
  if (!m_pGrid || row < 1) return;
  m_pGrid->EndEditing();
  // A row count of 2 is the header plus one register, and that last register row is kept.
  if (m_pGrid->GetRowCount() <= 2 || row >= m_pGrid->GetRowCount()) return;
  m_pGrid->DeleteRow(row);
  RenumberRegisterRows(row);
  // After the bottom row is deleted its index no longer exists, so the focus is limited to the new
  // last row.
  m_pGrid->SetFocusCell(std::min(row, m_pGrid->GetRowCount() - 1), 1);
  m_pGrid->AutoSizeRows();
  m_pGrid->Refresh();
  MarkModified();
}

// List index 0 belongs to grid row 1, as the header row is skipped. Without a grid the list is
// empty.
QStringList CGridDocumentView::ColumnTexts(int col) const {
  QStringList texts;
  for (int row = 1; m_pGrid && row < m_pGrid->GetRowCount(); ++row) texts << m_pGrid->GetItemText(row, col);
  return texts;
}

void CGridDocumentView::MarkModified() {
  if (platform::Document* document = GetDocument(); document && !document->IsModified())
    document->SetModifiedFlag(true);
}

bool CGridDocumentView::AcceptValueEdit(int row, int col) {
  if (col == 1 && !IsValidNumberText(m_pGrid->GetItemText(row, col))) return false;
  // The qualified call bypasses the virtual one. A derived AcceptEdit that forwards here, as
  // CRegisterView's does, would otherwise call itself without end.
  return CGridDocumentView::AcceptEdit(row, col);
}

// Returns count texts once a grid exists, filling up from fallback where the grid is too short.
// With register rows 1 and 2 and a count of 4, the last two come from fallback entries 2 and 3;
// entries missing there give empty texts.
QStringList CGridDocumentView::LeadingTexts(int col, int count, const QStringList& fallback) const {
  QStringList texts;
  if (!m_pGrid) return texts;
  for (int row = 1; row <= count; ++row)
    texts << (row < m_pGrid->GetRowCount() ? m_pGrid->GetItemText(row, col) : fallback.value(row - 1));
  return texts;
}

bool CGridDocumentView::OnGridKey(const QKeyEvent&) { return false; }

bool CGridDocumentView::AcceptEdit(int, int) {
  if (platform::Document* document = GetDocument()) document->SetModifiedFlag(true);
  return true;
}

grid::LRESULT CGridDocumentView::OnGridNotify(int controlId, grid::NMHDR* header) {
  // The cast below relies on this check of the code: the header is treated as a cell notification
  // for the end of an edit and for nothing else. A refused edit is answered with -1.
  if (controlId != kGridId || header == nullptr || header->code != grid::GVN_ENDLABELEDIT) return 0;
  const auto* cell = static_cast<const grid::NM_GRIDVIEW*>(header);
  return AcceptEdit(cell->iRow, cell->iColumn) ? 0 : -1;
}

bool CGridDocumentView::HandleRegisterKeys(const QKeyEvent& key) {
  const int focusRow = m_pGrid->GetFocusCell().row;
  if (withCtrl(key) && key.key() == Qt::Key_Y) {
    DeleteRegisterRow(focusRow);
    return true;
  }
  // Ctrl+Enter is tested before plain Enter, so on the last row it inserts before that row instead
  // of appending. Plain Enter on another row returns false and goes on to the grid.
  if (isEnter(key) && withCtrl(key)) {
    // Without a focus row there is nothing to insert before.
    if (focusRow >= 1) InsertRegisterRows(1, focusRow, false);
    return true;
  }
  if (isEnter(key) && focusRow == m_pGrid->GetRowCount() - 1) {
    InsertRegisterRows(1, -1, true);
    return true;
  }
  return false;
}

bool CGridDocumentView::TakesKey(const QKeyEvent&) const { return false; }

bool CGridDocumentView::IsRegisterKey(const QKeyEvent& key) {
  return (withCtrl(key) && key.key() == Qt::Key_Y) || isEnter(key);
}

void CGridDocumentView::RouteEditCommands() {
  for (const int id : {grid::ID_EDIT_CUT, grid::ID_EDIT_COPY, grid::ID_EDIT_PASTE, grid::ID_EDIT_SELECT_ALL}) {
    Commands().on(id, [this, id] {
      if (m_pGrid) m_pGrid->Commands().execute(id);
    });
    Commands().onUpdate(id, [this](platform::CmdUI& ui) {
      // The grid decides the state first; if its update returns false, the command is enabled as
      // long as there is a grid.
      if (!m_pGrid || !m_pGrid->Commands().update(ui)) ui.Enable(m_pGrid != nullptr);
    });
  }
}

void CGridDocumentView::ShowCommandMenu(const QPoint& globalPos, std::initializer_list<int> commandIds) {
  QMenu menu(this);
  for (const int id : commandIds) {
    QAction* action = menu.addAction(platform::LoadResString(kMenuTextBase + static_cast<unsigned>(id)));
    // The enabled state is taken once, before the menu opens. Choosing an entry runs the command
    // through the same table that supplied the state.
    platform::CmdUI ui(id);
    Commands().update(ui);
    action->setEnabled(ui.enabled());
    connect(action, &QAction::triggered, this, [this, id] { Commands().execute(id); });
  }
  menu.exec(globalPos);
}

void CGridDocumentView::registerPrintCommands() {
  // The printer as File > Print Setup left it.
  const auto printerOf = [](QPrinter& own) -> QPrinter& {
    CTavriloCommApp* app = CTavriloCommApp::instance();
    return app ? app->Printer() : own;
  };
  Commands().on(kFilePrint, [this, printerOf] {
    if (!m_pGrid) return;
    // The fallback printer lives in the handler because printerOf may return a reference to it,
    // which must stay valid through the dialog and the printing.
    QPrinter own;
    QPrinter& printer = printerOf(own);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) m_pGrid->PrintOn(printer);
  });
  Commands().on(kFilePrintDirect, [this, printerOf] {
    if (!m_pGrid) return;
    QPrinter own;
    m_pGrid->PrintOn(printerOf(own));
  });
  Commands().on(kFilePrintPreview, [this] {
    if (m_pGrid) m_pGrid->PrintPreview(this);
  });
}

void CGridDocumentView::resizeEvent(QResizeEvent* event) {
  platform::View::resizeEvent(event);
  // Qt can send resize and focus events before the grid has been created, hence the null tests
  // here and in focusInEvent.
  if (m_pGrid) m_pGrid->setGeometry(rect());
}

void CGridDocumentView::focusInEvent(QFocusEvent* event) {
  platform::View::focusInEvent(event);
  if (m_pGrid) m_pGrid->setFocus();
}

// Covers the object and its direct child widgets, not deeper levels, which is why CreateGrid calls
// it for the viewport too. Widgets added later are picked up in eventFilter.
void CGridDocumentView::watchKeysOf(QObject* object) {
  object->installEventFilter(this);
  for (QObject* child : object->children()) {
    if (child->isWidgetType()) child->installEventFilter(this);
  }
}

bool CGridDocumentView::eventFilter(QObject* watched, QEvent* event) {
  if (!m_pGrid) return false;
  // In-place editors appear as children of the grid or its viewport.
  if (event->type() == QEvent::ChildAdded && (watched == m_pGrid || watched == m_pGrid->viewport())) {
    QObject* child = static_cast<QChildEvent*>(event)->child();
    // Qt may send ChildAdded before the child is fully constructed, so nothing beyond its being a
    // widget is relied on here.
    if (child->isWidgetType()) child->installEventFilter(this);
    return false;
  }
  if (watched == m_pGrid->viewport()) return false;
  if (event->type() == QEvent::ShortcutOverride) {
    // Keys the view uses must not be taken by a menu shortcut first.
    if (TakesKey(*static_cast<QKeyEvent*>(event))) event->accept();
    return false;
  }
  // A true result consumes the key before the grid or an open cell editor sees it.
  if (event->type() == QEvent::KeyPress) return OnGridKey(*static_cast<QKeyEvent*>(event));
  return false;
}

bool CGridDocumentView::LoadNameFileOrSay(const std::function<bool()>& loadNames) {
  const bool loaded = loadNames();
  if (!loaded) platform::AfxMessageBox(IDS_PARAMETER_FILE_MISSING, platform::MB_ICONERROR | platform::MB_REPORT);
  return loaded;
}

// The close is queued so that it runs after the calling code has returned to the event loop, not
// while a method of this view inside the frame is still running.
void CGridDocumentView::CloseFrameLater() {
  if (platform::MdiChildFrame* frame = GetParentFrame())
    QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
}

}  // namespace documents
