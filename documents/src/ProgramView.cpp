/*
 * Shows a controller program as an editable grid with a heading row, a line-number column, a
 * program column and a comment column, and links it to the run chain. On the first update the
 * lines and comments move from the document, or from the transferred program, into the grid, which
 * then holds the working text. Edits, inserted rows and deleted rows go through the row helpers,
 * which leave records in the undo list; undoing one puts its inverse in the redo list, and the
 * reverse. Keys arrive through an application-wide event filter, commands through the command map,
 * and cell edits and breakpoint clicks through grid notifications. Run code reaches the grid
 * through a small adapter, so breakpoints and error marks exist only as cell colours.
 */
#include "documents/ProgramView.h"

#include "documents/FindReplaceDlg.h"
#include "EditorWidgets.h"
#include "documents/ProgramDoc.h"
#include "documents/ProgramFile.h"
#include "documents/ProgramMenus.h"
#include "documents/RunServices.h"
#include "documents/VarWatch.h"
#include "grid/GridCellMultiLine.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/MdiFrame.h"
#include "shell/ShellIds.h"
#include "shell/TavriloCommApp.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>

#include <functional>
#include <utility>

using namespace grid;
using namespace documents;

namespace {

// Column headings and the long-line report.
constexpr unsigned IDS_HEADING_LINE = 10000;
constexpr unsigned IDS_HEADING_PROGRAM = 10001;
constexpr unsigned IDS_HEADING_COMMENT = 10002;
constexpr unsigned IDS_LINES_TOO_LONG = 10058;

constexpr unsigned kHeadingFormat = DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
constexpr unsigned kTextFormat = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
// Unscaled widths for the line, program and comment columns, multiplied by the screen scale when
// the grid is made: at a scale of 1.5 they become 75, 420 and 690.
constexpr int kColumnWidths[] = {50, 280, 460};
constexpr int kFrameWidth = 850;

// May yield null, so callers test the result and fall back to a default.
CTavriloCommApp* app() { return CTavriloCommApp::instance(); }

double scaleX() { return app() ? app()->m_dScaleX : 1.0; }

// The size comes in tenths of a point, as the settings store it: 105 gives 10.5 points.
QFont pointFont(const QString& face, int tenthsOfPoint) {
  QFont font(face);
  font.setPointSizeF(tenthsOfPoint / 10.0);
  return font;
}

}  // namespace

// ---------------------------------------------------------------------------
// Undo records and the grid's rules

void UndoList::Add(sUnDo record) {
  // The newest record sits at the front. A full list gives up its oldest record at the back before
  // the new one goes in, so the size stays within kMaxRecords.
  if (m_records.size() >= kMaxRecords) m_records.pop_back();
  m_records.push_front(std::move(record));
}

// Needs a non-empty list, since front() on an empty container is undefined; undo and redo both
// check IsEmpty first.
sUnDo UndoList::Take() {
  sUnDo record = std::move(m_records.front());
  m_records.pop_front();
  return record;
}

// Only the program column of controller type 0 gets a length limit; other cells get -1.
int ProgramGridPolicy::MaxTextLength(int /*row*/, int col) const {
  const bool zrb = app() && app()->m_nControllerType == 0;
  return zrb && col == 1 ? CTavriloCommView::kMaxZrbLineLength : -1;
}

// ---------------------------------------------------------------------------
// Creation

CTavriloCommView::CTavriloCommView() {
  setAttribute(Qt::WA_OpaquePaintEvent);  // the children cover everything
  setFocusPolicy(Qt::StrongFocus);
  auto* labels = new LabelBox(this, [this] { RefillLabels(); });
  labels->setObjectName(QString::number(kLabelBoxId));
  labels->setMaxVisibleItems(10);
  connect(labels, &QComboBox::activated, this, [this](int index) { OnLabelChosen(index); });
  m_wndLabels = labels;
  m_runGrid = std::make_unique<RunGrid>(*this);
  // The chain built below takes references to these services and to the grid adapter, so both must
  // exist first. The timer callback reads m_run only when it is called, which is why it can be
  // handed over before m_run is set.
  m_runServices = std::make_unique<AppRunServices>(
      [this](const QStringList& job) { PostToWorker(comlink::ReplyTarget(this), job); },
      [this](const QStringList& job) { PostStopToWorker(comlink::ReplyTarget(this), job); },
      [this] { return m_pOwnFrame.data(); }, [this] { m_run->OnTimer(); }, this);
  m_run = std::make_unique<ProgramRunChain>(*m_runServices, *m_runGrid);
  // The filter sees the events of the whole application, so eventFilter must test that the watched
  // object belongs to this view.
  qApp->installEventFilter(this);
  RegisterCommands();
  documents::RegisterRunCommands(Commands(), *m_run, [this] { OnVariables(); });
}

CTavriloCommView::~CTavriloCommView() {
  // A program this view runs ends on the controller; the reply finds no window.
  m_run->OnViewClosing();
  qApp->removeEventFilter(this);
  // Deleting null does nothing, so a window that was never opened needs no test here.
  delete m_pFindDialog.data();
  delete m_pVarWatch.data();
}

// ---------------------------------------------------------------------------
// Running the program

// The grid as the run chain sees it.
class CTavriloCommView::RunGrid : public ProgramRunEditor {
 public:
  // The adapter keeps the view and looks up m_pGrid on each call, because it is constructed before
  // the grid exists.
  explicit RunGrid(CTavriloCommView& view) : m_view(view) {}

  // Row 0 is the heading, so program line n is grid row n and a grid of 6 rows has 5 lines.
  int LineCount() const override { return grid() ? grid()->GetRowCount() - 1 : 0; }
  // Breakpoints have no list of their own: a line has one when its heading cell in column 0
  // carries the mark colour. Without a grid the line count is 0 and the loop never touches the
  // pointer.
  QList<int> BreakpointLines() const override {
    QList<int> rows;
    for (int row = 1; row <= LineCount(); ++row)
      if (grid()->GetItemBkColour(row, 0) == kMarkColour) rows << row;
    return rows;
  }
  void ClearBreakpoints() override {
    for (int row = 1; row <= LineCount(); ++row) grid()->SetItemBkColour(row, 0, CLR_DEFAULT);
    if (grid()) grid()->Refresh();
  }
  QString LineText(int line) const override { return grid() ? grid()->GetItemText(line, 1) : QString(); }
  // Puts the focus on the statement's line, opens its editor and selects the characters from
  // "from" up to but not including "to": 4 and 9 select five characters. The grid must exist.
  void ShowStatement(int line, int from, int to, bool keepOpenEditor) override {
    CGridCtrl* g = grid();
    // The halt is the one mark in the grid: a row selected by a click on
    // its heading (a breakpoint set) would look like it.
    g->ResetSelectedRange();
    g->SetFocusCell(line, 1);
    g->EnsureVisible(line, 1);
    // An editor already open on this line is left alone if the caller asks for that; otherwise
    // editing starts as if by a click.
    if (!keepOpenEditor || !g->IsItemEditing(line, 1)) g->OnEditCell(line, 1, QPoint(-1, -1), VK_LBUTTON);
    CGridCellBase* cell = g->GetCell(line, 1);
    // The selection needs a line editor; with no cell or another kind of editor the line is only
    // focused.
    if (auto* editor = cell ? qobject_cast<QLineEdit*>(cell->GetEditWnd()) : nullptr) {
      editor->setSelection(from, to - from);
      editor->setFocus();
    }
  }
  // Uses the breakpoint colour, but in the program column, so the two marks do not mix. The end of
  // an edit in the cell takes it away again.
  void MarkErrorLine(int line) override {
    grid()->SetItemBkColour(line, 1, kMarkColour);
    grid()->Refresh();
    grid()->EnsureVisible(line, 1);
  }
  void EndEditing() override {
    if (grid()) grid()->EndEditing();
  }
  void RefreshVarWatch() override {
    if (m_view.m_pVarWatch) m_view.m_pVarWatch->PostRefresh();
  }

 private:
  CGridCtrl* grid() const { return m_view.m_pGrid; }
  CTavriloCommView& m_view;
};

void CTavriloCommView::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  m_run->OnJobReply(status, reply);
}

// The watch window is made on first use and then kept, so later calls show the same one.
void CTavriloCommView::OnVariables() {
  if (!m_pVarWatch) m_pVarWatch = new CVarWatch(this);
  m_pVarWatch->ShowAtMainWindow();
}

void CTavriloCommView::RegisterCommands() {
  platform::CommandMap& map = Commands();
  map.on(ID_INSERT_ROW, [this] { OnInsertRow(); });
  map.on(ID_DELETE_ROW, [this] { OnDeleteRow(); });
  map.on(ID_SELECT_ALL_ROWS, [this] { if (m_pGrid) m_pGrid->OnEditSelectAll(); });
  map.on(platform::cmd::EditSelectAll, [this] { if (m_pGrid) m_pGrid->OnEditSelectAll(); });
  map.on(shell::ID_EDIT_UNDO, [this] { OnEditUndo(); });
  map.onUpdate(shell::ID_EDIT_UNDO, [this](platform::CmdUI& ui) { ui.Enable(!m_aUndo.IsEmpty()); });
  map.on(shell::ID_EDIT_REDO, [this] { OnEditRedo(); });
  map.onUpdate(shell::ID_EDIT_REDO, [this](platform::CmdUI& ui) { ui.Enable(!m_aRedo.IsEmpty()); });
  map.on(ID_VIEW_FONT, [this] { OnViewFont(); });
  map.on(shell::ID_EDIT_FIND, [this] { OnEditFind(); });
  map.on(shell::ID_FILE_PRINT, [this] { OnFilePrint(); });
  map.on(ID_FILE_PRINT_DIRECT, [this] { OnFilePrint(); });
  map.on(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
  // The clipboard commands are the grid's.
  const std::pair<int, bool (GridCore::*)() const> clipboard[] = {
      {ID_EDIT_CUT, &GridCore::CanCut}, {ID_EDIT_COPY, &GridCore::CanCopy},
      {ID_EDIT_PASTE, &GridCore::CanPaste}};
  // Each command is passed on to the grid's own command map, and the paired member function
  // decides whether it is enabled. The init captures copy the values, so the handlers do not
  // depend on this local array once the function has returned.
  for (const auto& [id, can] : clipboard) {
    map.on(id, [this, id = id] { if (m_pGrid) m_pGrid->Commands().execute(id); });
    map.onUpdate(id, [this, can = can](platform::CmdUI& ui) { ui.Enable(m_pGrid && (m_pGrid->*can)()); });
  }
}

// The order matters: the lines create the rows that the comments are then placed on, and row
// heights are computed once both texts are in. A further call only renews the document pointer,
// because the grid already holds the program and refilling it would lose edits.
void CTavriloCommView::OnInitialUpdate() {
  platform::View::OnInitialUpdate();
  m_pDoc = qobject_cast<CTavriloCommDoc*>(GetDocument());
  if (m_pGrid) return;
  CreateGrid();
  m_pMainFrame = app() ? app()->GetMainWnd() : nullptr;
  ApplyFont(pointFont(platform::readString(platform::settings::FontName),
                      platform::readInt(platform::settings::FontSize)));
  FillLines();
  FillComments();
  // Cleared only after FillLines has read it, as the flag decides whether the lines come from the
  // transfer or from the document.
  if (app()) app()->m_bProgramReceived = false;
  m_pGrid->AutoSizeRows();
  m_pGrid->SetFocusCell(1, 1);
  m_pGrid->setFocus();
  if (platform::MdiChildFrame* frame = GetParentFrame()) {
    frame->resize(int(kFrameWidth * scaleX()), frame->height());
  }
  LayoutChildren();
}

// Builds the smallest valid grid, the heading row and one blank program line. FillLines relies on
// that one line being there.
void CTavriloCommView::CreateGrid() {
  m_pGrid = new CGridCtrl();
  m_pGrid->Create(CRect{0, 0, width(), height()}, this, kGridId);
  m_pGrid->m_bEditable = true;
  m_pGrid->m_bDragDrop = false;
  m_pGrid->SetRowCount(2);
  m_pGrid->SetColumnCount(3);
  m_pGrid->SetFixedRowCount(1);
  m_pGrid->SetFixedColumnCount(1);
  const unsigned headings[] = {IDS_HEADING_LINE, IDS_HEADING_PROGRAM, IDS_HEADING_COMMENT};
  for (int col = 0; col < 3; ++col) {
    GV_ITEM item;
    item.row = 0;
    item.col = col;
    item.mask = GVIF_TEXT | GVIF_FORMAT;
    item.strText = platform::LoadResString(headings[col]);
    item.nFormat = col == 0 ? kHeadingFormat : kTextFormat;
    m_pGrid->SetItem(&item);
    m_pGrid->SetColumnWidth(col, int(kColumnWidths[col] * scaleX()));
  }
  // Row 1 gets the same preparation from the policy as rows inserted later.
  m_pGrid->GetPolicy().PrepareInsertedRow(*m_pGrid, 1);
  m_pGrid->m_bColSizing = !IsZrb();
  m_pGrid->m_bRowSizing = false;
  m_pGrid->m_bTipsOn = false;
  RenumberHeadings(1);
}

bool CTavriloCommView::IsZrb() const { return app() && app()->m_nControllerType == 0; }

// Fills the program column from the transferred program if one was received, otherwise from the
// document, whose list is emptied in the process.
void CTavriloCommView::FillLines() {
  const bool received = app() && app()->m_bProgramReceived;
  // The grid holds the program from now on and the document writes it from
  // there: the lines it read are not kept twice.
  const QStringList lines =
      received ? app()->m_astrTransfer : (m_pDoc ? std::exchange(m_pDoc->m_astrLines, {}) : QStringList());
  // An empty program keeps the blank line made by CreateGrid.
  if (lines.isEmpty()) return;
  // A received program did not come from the document's own lines, so the document counts as
  // changed.
  if (received && m_pDoc && !m_pDoc->IsModified()) m_pDoc->SetModifiedFlag(true);
  // One line exists already, so one fewer is added: 5 lines ask for 4 more and give 6 rows with
  // the heading.
  if (lines.size() >= 2) InsertRows(int(lines.size()) - 1, 0, -1, false);
  bool marked = false;
  for (int i = 0; i < lines.size(); ++i) {
    m_pGrid->SetItemText(i + 1, 1, lines[i]);
    // Lines over the limit are coloured one by one but reported in a single message after the
    // loop. A received program is not checked here.
    if (!received && IsZrb() && lines[i].size() > kMaxZrbLineLength) {
      m_pGrid->SetItemBkColour(i + 1, 1, kLongLineColour);
      marked = true;
    }
  }
  if (marked) platform::AfxMessageBox(IDS_LINES_TOO_LONG, platform::MB_ICONWARNING | platform::MB_REPORT);
}

// Must follow FillLines, because a comment's key is compared with the rows that exist by then.
void CTavriloCommView::FillComments() {
  if (!m_pDoc) return;
  const QMap<int, QString> comments = documents::DecodeCommentBlocks(std::exchange(m_pDoc->m_astrComments, {}));
  for (auto it = comments.cbegin(); it != comments.cend(); ++it) {
    // A block for a row the file has no line for is kept, in order, on a
    // new row after the last one (never on a far-away row the header names).
    int row = it.key();
    // The map runs in ascending key order, so surplus comments keep their sequence. With rows 0 to
    // 3 present, keys 7 and 9 land on new rows 4 and 5; a later key is never below the grown row
    // count, so no comment overwrites another.
    if (row >= m_pGrid->GetRowCount()) {
      InsertRows(1, 0, -1, true);
      row = m_pGrid->GetRowCount() - 1;
    }
    m_pGrid->SetItemText(row, 2, it.value());
  }
}

// ---------------------------------------------------------------------------
// Rows

bool CTavriloCommView::IsCommentCell(int row, int col) const {
  if (!m_pGrid || !m_pGrid->IsValid(row, col) || row < 1) return false;
  const CGridCellBase* cell = m_pGrid->GetCell(row, col);
  return cell && cell->IsKindOf(CGridCellMultiLine::Class());
}

// Unchanged text returns early, which spares the row a new height calculation while long runs of
// comments are shifted.
void CTavriloCommView::SetComment(int row, const QString& text) {
  if (m_pGrid->GetItemText(row, 2) == text) return;
  m_pGrid->SetItemText(row, 2, text);
  m_pGrid->AutoSizeRow(row);
}

// Row 0 is kept out even if a caller passes it, so the column headings stay.
void CTavriloCommView::RenumberHeadings(int fromRow) {
  // The numbers are kept without a string per row: a program may have many.
  m_pGrid->NumberRows(0, std::max(fromRow, 1), 0, kHeadingFormat);
}

// Opens a gap in the comment column alone; the program texts stay on their rows.
void CTavriloCommView::ShiftCommentsDown(int row) {
  const int last = m_pGrid->GetRowCount() - 1;
  // The last row's comment would have nowhere to go: it gets a new row.
  if (!m_pGrid->GetItemText(last, 2).isEmpty()) InsertRows(1, 0, -1, true);
  // Runs from the bottom up so that each comment is read before it is overwritten. With A on row
  // 2, B on row 3 and row 4 empty, a gap at row 2 puts B on 4, then A on 3, then clears 2.
  for (int r = m_pGrid->GetRowCount() - 1; r > row; --r) SetComment(r, m_pGrid->GetItemText(r - 1, 2));
  SetComment(row, QString());
  // Appending a row may have moved the focus to the program column, so it is set back to the gap.
  m_pGrid->SetFocusCell(row, 2);
  m_pGrid->Refresh();
}

// Closes the gap from the top down: the comment on the given row is lost, the later ones move up
// by one and the last row's comment becomes empty. The number of rows stays the same.
void CTavriloCommView::ShiftCommentsUp(int row) {
  const int last = m_pGrid->GetRowCount() - 1;
  for (int r = row; r < last; ++r) SetComment(r, m_pGrid->GetItemText(r + 1, 2));
  SetComment(last, QString());
}

// Has three paths: a comment cell only shifts comments, a count of 2 or more sizes the grid for
// loading, and otherwise a single row is inserted before the given one or, with -1, at the end.
// Passing column 0 keeps a call out of the comment path, which ShiftCommentsDown needs when it
// calls back here.
void CTavriloCommView::InsertRows(int count, int col, int row, bool append) {
  if (!m_pGrid) return;
  m_pGrid->EndEditing();
  if (col == 2 && IsCommentCell(row, 2)) {
    ShiftCommentsDown(row);
    return;
  }
  const int at = append ? -1 : row;
  if (count >= 2) {
    // Sets the total and does not add to it: heading, the one existing line and count new ones.
    // This path is therefore meant for a grid that still has just its first line.
    m_pGrid->SetRowCount(count + 2);
    for (int r = 2; r < m_pGrid->GetRowCount(); ++r) m_pGrid->GetPolicy().PrepareInsertedRow(*m_pGrid, r);
    RenumberHeadings(2);
    m_pGrid->SetFocusCell(1, 1);
  } else {
    const int inserted = m_pGrid->InsertRow(QString(), at);
    // A negative result means no row was inserted, so there is nothing to prepare or number.
    if (inserted < 0) return;
    m_pGrid->GetPolicy().PrepareInsertedRow(*m_pGrid, inserted);
    RenumberHeadings(inserted);
    m_pGrid->AutoSizeRow(inserted);
    m_pGrid->SetFocusCell(inserted, 1);
    m_pGrid->EnsureVisible(inserted, 1);
  }
  m_pGrid->Refresh();
}

// Returns true only if something was removed, which callers use to decide whether to record an
// undo step. On a comment cell just the comment goes and the ones below move up.
bool CTavriloCommView::DeleteRow(int row, int col) {
  if (!m_pGrid || row < 1 || col < 0 || !m_pGrid->IsValid(row, col)) return false;
  // A row whose program text is being edited is refused, and so is the only remaining line, so the
  // grid never loses its last program row. The test must come before EndEditing, which would hide
  // the open editor.
  if (m_pGrid->IsItemEditing(row, 1) || m_pGrid->GetRowCount() <= 2) return false;
  m_pGrid->EndEditing();
  if (IsCommentCell(row, col)) {
    ShiftCommentsUp(row);
  } else {
    m_pGrid->DeleteRow(row);
    RenumberHeadings(row);
    // The row number now means the following line. If the last one went, the focus moves up:
    // deleting row 4 of rows 0 to 4 leaves 4 rows and focuses row 3.
    m_pGrid->SetFocusCell(std::min(row, m_pGrid->GetRowCount() - 1), 1);
  }
  m_pGrid->Refresh();
  if (row < m_pGrid->GetRowCount()) m_pGrid->AutoSizeRow(row);
  return true;
}

// Inserting a comment gap adds a row only when the last row already had a comment, so a grown row
// count shows that this happened.
bool CTavriloCommView::AppendedForComment(int col, int rowsBefore) const {
  return col == 2 && m_pGrid->GetRowCount() > rowsBefore;
}

// Takes back the row that a comment gap had added. It acts only if both texts of that row are
// empty, and row 1 is never removed.
void CTavriloCommView::RemoveEmptyLastRow() {
  const int last = m_pGrid->GetRowCount() - 1;
  if (last < 2 || !m_pGrid->GetItemText(last, 1).isEmpty() || !m_pGrid->GetItemText(last, 2).isEmpty()) return;
  const CCellID focus = m_pGrid->GetFocusCell();
  m_pGrid->DeleteRow(last);
  if (focus.row >= 1) m_pGrid->SetFocusCell(std::min(focus.row, last - 1), focus.col);
  m_pGrid->Refresh();
}

void CTavriloCommView::MarkModified() {
  if (m_pDoc && !m_pDoc->IsModified()) m_pDoc->SetModifiedFlag(true);
}

void CTavriloCommView::OnInsertRow() {
  if (!m_pGrid) return;
  const CCellID focus = m_pGrid->GetFocusCell();
  const int rowsBefore = m_pGrid->GetRowCount();
  InsertRows(1, focus.col, focus.row, false);
  // The column is read after the insertion: it is 2 for a comment gap and 1 for a new row, so undo
  // removes the same kind of thing that was added.
  m_aUndo.Add({focus.row, m_pGrid->GetFocusCell().col, UNDO_ROW_INSERTED, {}, {},
               AppendedForComment(focus.col, rowsBefore)});
  MarkModified();
}

void CTavriloCommView::OnDeleteRow() {
  if (!m_pGrid) return;
  const CCellID focus = m_pGrid->GetFocusCell();
  // The texts are copied first, since the deletion destroys them.
  sUnDo record{focus.row, focus.col, UNDO_ROW_DELETED, m_pGrid->GetItemText(focus.row, 1),
               m_pGrid->GetItemText(focus.row, 2)};
  // Only a deletion that took place can be undone.
  if (!DeleteRow(focus.row, focus.col)) return;
  m_aUndo.Add(std::move(record));
  MarkModified();
}

// ---------------------------------------------------------------------------
// Undo and redo

void CTavriloCommView::OnEditUndo() {
  if (m_aUndo.IsEmpty() || !m_pGrid) return;
  // The record moves out of one list while its inverse goes into the other, so undo and redo can
  // alternate over the same change.
  ApplyInverse(m_aUndo.Take(), m_aRedo, false);
}

void CTavriloCommView::OnEditRedo() {
  if (m_aRedo.IsEmpty() || !m_pGrid) return;
  ApplyInverse(m_aRedo.Take(), m_aUndo, true);
}

// Reverses one record and adds to the other list the record that would reverse this step in turn.
// Steps that return early leave the document's modified state alone.
void CTavriloCommView::ApplyInverse(sUnDo record, UndoList& other, bool redo) {
  m_pGrid->EndEditing();
  const int row = record.nRow;
  const int col = record.nCol;
  switch (record.nKind) {
    case UNDO_CELL_EDITED:
      if (!m_pGrid->IsValid(row, col) || row < 1) return;
      // The present text is saved before it is replaced, so the same kind of record serves both
      // directions.
      other.Add({row, col, UNDO_CELL_EDITED, m_pGrid->GetItemText(row, col), {}});
      m_pGrid->SetItemText(row, col, record.strText);
      if (col == 1) MarkLongLine(row);
      m_pGrid->SetFocusCell(row, col);
      m_pGrid->Refresh();
      break;
    case UNDO_ROW_INSERTED:
      // The row's texts are read before the deletion, so that the opposite step can restore them.
      other.Add({row, col, UNDO_ROW_DELETED, m_pGrid->GetItemText(row, 1), m_pGrid->GetItemText(row, 2)});
      DeleteRow(row, col);
      if (record.bRowAppended) RemoveEmptyLastRow();
      break;
    case UNDO_ROW_DELETED: {
      // A row that stood at the end cannot be inserted before anything. With 4 rows left,
      // restoring row 4 gives 4 < 5 and appends it, while restoring row 2 inserts before the
      // present row 2.
      const bool append = m_pGrid->GetRowCount() < row + 1;
      const int rowsBefore = m_pGrid->GetRowCount();
      InsertRows(1, col, row, append);
      const int target = append ? m_pGrid->GetRowCount() - 1 : row;
      // For a comment record the program text never left its row, so only the comment is written
      // back.
      if (col != 2) m_pGrid->SetItemText(target, 1, record.strText);
      m_pGrid->SetItemText(target, 2, record.strComment);
      other.Add({row, col, UNDO_ROW_INSERTED, {}, {}, !append && AppendedForComment(col, rowsBefore)});
      break;
    }
    default:
      return;
  }
  MarkModified();
  int shown = row;
  // Redoing the deletion of the last row leaves its number past the end, so the new last row is
  // shown instead.
  if (redo && shown >= m_pGrid->GetRowCount()) shown = m_pGrid->GetRowCount() - 1;
  if (m_pGrid->IsValid(shown, 1) && shown >= 1) {
    m_pGrid->EnsureVisible(shown, 1);
    m_pGrid->AutoSizeRow(shown);
  }
}

// ---------------------------------------------------------------------------
// Grid notifications

const GridPolicy* CTavriloCommView::GetGridPolicy(int /*controlId*/) const { return &m_policy; }

// Colours a line that is longer than the limit and resets the others to the default, so a
// shortened line loses its colour. A line of exactly the limit is not marked.
void CTavriloCommView::MarkLongLine(int row) {
  if (!IsZrb()) return;
  const bool tooLong = m_pGrid->GetItemText(row, 1).size() > kMaxZrbLineLength;
  m_pGrid->SetItemBkColour(row, 1, tooLong ? kLongLineColour : CLR_DEFAULT);
}

// Handles only this view's grid, and fits the row's height to its text before acting on the
// notification.
grid::LRESULT CTavriloCommView::OnGridNotify(int controlId, NMHDR* header) {
  if (controlId != kGridId || !m_pGrid) return 0;
  const auto* info = static_cast<const NM_GRIDVIEW*>(header);
  const int row = info->iRow;
  const int col = info->iColumn;
  if (row >= 1 && row < m_pGrid->GetRowCount()) {
    m_pGrid->AutoSizeRow(row);
    m_pGrid->Refresh();
  }
  switch (header->code) {
    case GVN_BEGINLABELEDIT:
      // Kept because the old text is gone from the cell by the end of the edit, when the undo
      // record needs it.
      m_strEditStart = m_pGrid->GetItemText(row, col);
      break;
    case GVN_ENDLABELEDIT:
      // Editing a marked cell removes the mark. This comes before the length check, which may set
      // a colour of its own.
      if (m_pGrid->GetItemBkColour(row, col) == kMarkColour) m_pGrid->SetItemBkColour(row, col, CLR_DEFAULT);
      m_aUndo.Add({row, col, UNDO_CELL_EDITED, m_strEditStart, {}});
      if (col == 1) MarkLongLine(row);
      MarkModified();
      break;
    case GVN_SELCHANGING:
      // A click on a line number toggles its breakpoint; the heading row is excluded. The run
      // chain is told after the colour has changed, so it reads the new state.
      if (col == 0 && row > 0) {
        const bool set = m_pGrid->GetItemBkColour(row, 0) == kMarkColour;
        m_pGrid->SetItemBkColour(row, 0, set ? CLR_DEFAULT : kMarkColour);
        m_pGrid->RedrawCell(row, 0);
        m_run->OnBreakpointToggled();
      }
      break;
    default:
      break;
  }
  return 0;
}

// Does the same bookkeeping as the end of an edit, but the caller supplies the old text because no
// editor was opened.
void CTavriloCommView::OnCellReplaced(int row, int col, const QString& oldText) {
  m_aUndo.Add({row, col, UNDO_CELL_EDITED, oldText, {}});
  if (col == 1) MarkLongLine(row);
  MarkModified();
}

// ---------------------------------------------------------------------------
// Content

QStringList CTavriloCommView::ProgramLines() const {
  // Blank rows are kept, so list index i always belongs to grid row i + 1.
  QStringList lines;
  if (!m_pGrid) return lines;
  for (int row = 1; row < m_pGrid->GetRowCount(); ++row) lines << m_pGrid->GetItemText(row, 1);
  return lines;
}

// Keys are grid rows counted from 1, and rows without a comment are left out.
QMap<int, QString> CTavriloCommView::Comments() const {
  QMap<int, QString> comments;
  if (!m_pGrid) return comments;
  for (int row = 1; row < m_pGrid->GetRowCount(); ++row) {
    const QString text = m_pGrid->GetItemText(row, 2);
    if (!text.isEmpty()) comments[row] = text;
  }
  return comments;
}

// A label is the text from a leading asterisk through the next one: "*ab* x" gives "*ab*". A line
// with no second asterisk gives an empty entry, which keeps the list in step with the starred rows
// that OnLabelChosen counts.
QStringList CTavriloCommView::Labels() const {
  QStringList labels;
  for (const QString& line : ProgramLines()) {
    if (!line.startsWith(QLatin1Char('*'))) continue;
    const qsizetype end = line.indexOf(QLatin1Char('*'), 1);
    labels << (end < 0 ? QString() : line.left(end + 1));
  }
  return labels;
}

void CTavriloCommView::RefillLabels() {
  m_wndLabels->clear();
  m_wndLabels->addItems(Labels());
  // Clearing the box drops its selection, so the last choice is restored if it still exists.
  // Setting the index from code does not emit activated, so the grid does not jump.
  if (m_nLabelSel < m_wndLabels->count()) m_wndLabels->setCurrentIndex(m_nLabelSel);
}

void CTavriloCommView::OnLabelChosen(int index) {
  m_nLabelSel = index;
  if (!m_pGrid) return;
  const QString label = m_wndLabels->itemText(index);
  const QStringList labels = Labels();
  int labelIndex = 0;
  // The list is built anew from the grid, and labelIndex advances once for each starred row, which
  // pairs every label with its row.
  for (int row = 1; row < m_pGrid->GetRowCount(); ++row) {
    if (!m_pGrid->GetItemText(row, 1).startsWith(QLatin1Char('*'))) continue;
    if (labels.value(labelIndex++) != label) continue;
    m_pGrid->EnsureVisible(row, 1);
    m_pGrid->SetFocusCell(row, 1);
    m_pGrid->Refresh();
    return;
  }
}

// Without a grid the font is only remembered. Row heights depend on the font, so they are
// recomputed after it changes.
void CTavriloCommView::ApplyFont(const QFont& font) {
  m_font = font;
  if (!m_pGrid) return;
  m_pGrid->SetFont(m_font, true);
  m_pGrid->AutoSizeRows();
}

void CTavriloCommView::OnViewFont() {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, m_font, this);
  if (!ok) return;
  ApplyFont(chosen);
  platform::writeString(platform::settings::FontName, chosen.family());
  // Stored in tenths of a point, the unit pointFont reads back: 10.5 is saved as 105.
  platform::writeInt(platform::settings::FontSize, qRound(chosen.pointSizeF() * 10));
}

void CTavriloCommView::OnFilePrint() {
  if (!m_pGrid) return;
  // Serves only when there is no application object; otherwise the dialog works on the
  // application's printer, so its settings carry over to the next print.
  QPrinter own;
  QPrinter& printer = app() ? app()->Printer() : own;
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  m_pGrid->PrintOn(printer);
}

void CTavriloCommView::OnFilePrintPreview() {
  if (m_pGrid) m_pGrid->PrintPreview(this);
}

void CTavriloCommView::OnEditFind() {
  if (!m_pFindDialog) {
    m_pFindDialog = new CDlgSuchen(this);
    m_pFindDialog->m_pTargetFrame = GetParentFrame();
    const QPoint topRight = mapToGlobal(QPoint(width(), 0));
    // The window is fitted to its contents first, because its width is needed to line its right
    // edge up with the view's. This happens only on creation, so a window the user has moved stays
    // where it is.
    m_pFindDialog->adjustSize();
    m_pFindDialog->move(topRight.x() - m_pFindDialog->width(), m_pFindDialog->y());
  }
  m_pFindDialog->show();
  m_pFindDialog->raise();
  m_pFindDialog->activateWindow();
}

// ---------------------------------------------------------------------------
// Window events

void CTavriloCommView::LayoutChildren() {
  const int boxHeight = m_wndLabels->sizeHint().height();
  m_wndLabels->setGeometry(0, 0, width(), boxHeight);
  // The grid takes what the label box leaves, and never a negative height when the view is smaller
  // than the box.
  if (m_pGrid) m_pGrid->setGeometry(0, boxHeight, width(), std::max(0, height() - boxHeight));
}

void CTavriloCommView::resizeEvent(QResizeEvent* event) {
  platform::View::resizeEvent(event);
  LayoutChildren();
}

void CTavriloCommView::showEvent(QShowEvent* event) {
  platform::View::showEvent(event);
  // Remembers the child window active at this moment; the run services ask for it later through
  // their callback.
  if (platform::MdiFrame* frame = app() ? app()->GetMainWnd() : nullptr) m_pOwnFrame = frame->MDIGetActive();
}

// The view has nothing to type into, so it passes the focus on to the grid.
void CTavriloCommView::focusInEvent(QFocusEvent* event) {
  if (m_pGrid) {
    m_pGrid->setFocus();
    return;
  }
  platform::View::focusInEvent(event);
}

void CTavriloCommView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  for (const platform::MenuEntry& entry : documents::ProgramContextMenu().children) {
    QAction* action = menu.addAction(platform::LoadResString(entry.textId));
    const int id = entry.commandId;
    connect(action, &QAction::triggered, this, [this, id] { Commands().execute(id); });
  }
  menu.exec(event->globalPos());
}

// A widget inside this view (the grid, its editors, the label box), but not
// a window of its own such as the find window.
bool CTavriloCommView::IsOwnWidget(const QObject* object) const {
  return IsOwnWidgetOf(this, object);
}

bool CTavriloCommView::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // While a step is under way a second one cannot be ordered.
  if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride || type == QEvent::KeyRelease) &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_F10 && m_run->SwallowsSingleStepKey() &&
      IsOwnWidget(watched))
    return true;
  // A key that HandleKey does not use goes on to the widget it was meant for, so ordinary typing
  // reaches the cell editor.
  if (event->type() == QEvent::KeyPress && IsOwnWidget(watched)) {
    if (HandleKey(static_cast<QKeyEvent*>(event))) return true;
  }
  return platform::View::eventFilter(watched, event);
}

bool CTavriloCommView::HandleKey(QKeyEvent* event) {
  // A key marks the document modified only through the change it makes.
  if (!m_pGrid) return false;
  // Run keys come first, ahead of the editing shortcuts below.
  if (HandleRunKey(*this, event)) return true;
  const int key = event->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  // Enter on the number pad carries the keypad modifier, which would otherwise defeat the exact
  // comparisons below.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const std::pair<QKeyCombination, int> accelerators[] = {
      {Qt::CTRL | Qt::Key_Y, ID_DELETE_ROW}, {Qt::CTRL | Qt::Key_Return, ID_INSERT_ROW},
      {Qt::CTRL | Qt::Key_Enter, ID_INSERT_ROW}, {Qt::CTRL | Qt::Key_F, shell::ID_EDIT_FIND},
      {Qt::CTRL | Qt::Key_A, ID_SELECT_ALL_ROWS}};
  for (const auto& [keys, id] : accelerators) {
    // Modifiers must match exactly, so Ctrl+Shift+F does not open the find window.
    if (keys.key() == key && keys.keyboardModifiers() == modifiers) {
      Commands().execute(id);
      return true;
    }
  }
  // Enter in the last row appends a line, except inside a comment being
  // written, where it starts a new comment line.
  const CCellID focus = m_pGrid->GetFocusCell();
  const bool inComment = focus.col == 2 && m_pGrid->IsItemEditing(focus.row, 2);
  if (enter && modifiers == Qt::NoModifier && focus.row == m_pGrid->GetRowCount() - 1 && !inComment) {
    InsertRows(1, 0, -1, true);
    MarkModified();
    return true;
  }
  return false;
}
