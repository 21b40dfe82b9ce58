/*
 * Shows controller parameters in a grid with a header row and three columns: label, value and
 * help. On the first update the lists come from the document, a transfer or the name file; the set
 * size is derived from the help, and only then is the grid created and filled. m_nParameterSets
 * holds the number of parameters in one set, while SetCount gives the number of sets. Rows run set
 * after set, so the row arithmetic needs that size to stay fixed and above zero. Edited values are
 * in the cells, from where CParameterDoc fetches them for saving.
 */
#include "documents/ParameterView.h"

#include "documents/ParameterDoc.h"
#include "documents/ParameterFiles.h"

#include "grid/GridCellCombo.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/MdiFrame.h"
#include "shell/ShellMenus.h"
#include "shell/TavriloCommApp.h"

#include <QContextMenuEvent>

namespace documents {

platform::MenuDefinition ParameterDocumentMenu() {
  return shell::DocumentMenu(false, {shell::MenuItem(ID_ADD_PARAMETER_SET), shell::MenuItem(ID_REMOVE_PARAMETER_SET)});
}

namespace {

constexpr unsigned IDS_LINE_NUMBER = 10000;
constexpr unsigned IDS_COMMENT = 10002;
constexpr unsigned IDS_PARAMETER = 10016;
constexpr int kMargin = 4;
// Compared with the controller type; the same number selects the QTV name file in
// ParameterNameFileName.
constexpr int kQtv = 1;

// The QTV parameters chosen from a list of frequencies.
constexpr int kComboParameters[] = {7, 9, 15};

// Built on the first call and reused afterwards: 600 entries, from 4000 to 2400000 in steps of
// 4000.
const QStringList& frequencyOptions() {
  static const QStringList options = [] {
    QStringList list;
    for (int value = 4000; value <= 2400000; value += 4000) list << QString::number(value);
    return list;
  }();
  return options;
}

CTavriloCommApp* app() { return CTavriloCommApp::instance(); }

int controllerType() { return app() ? app()->m_nControllerType.load() : 0; }

}  // namespace

CParameterView::CParameterView(QWidget* parent) : CGridDocumentView(parent) { registerCommands(); }

void CParameterView::registerCommands() {
  Commands().on(ID_ADD_PARAMETER_SET, [this] { OnAddParameterSet(); });
  Commands().on(ID_REMOVE_PARAMETER_SET, [this] { OnRemoveParameterSet(); });
  Commands().onUpdate(ID_ADD_PARAMETER_SET, [this](platform::CmdUI& ui) {
    ui.Enable(m_pGrid && m_nParameterSets > 0 && SetCount() < kMaxParameterSets);
  });
  Commands().onUpdate(ID_REMOVE_PARAMETER_SET, [this](platform::CmdUI& ui) {
    // Counts rows, not sets, just as OnRemoveParameterSet does: with 17 parameters per set, 34
    // value rows enable the command and 17 do not.
    ui.Enable(m_pGrid && m_nParameterSets > 0 && m_pGrid->GetRowCount() - 1 > m_nParameterSets);
  });
}

int CParameterView::SetCount() const {
  if (!m_pGrid || m_nParameterSets <= 0) return 0;
  // The header row is taken off, and the division drops an unfinished set: 40 value rows with 17
  // per set count as 2.
  return (m_pGrid->GetRowCount() - 1) / m_nParameterSets;
}

bool CParameterView::LoadParameterFile() {
  std::optional<ParameterNames> names = LoadParameterNames(controllerType());
  if (!names) return false;
  m_astrValues = std::move(names->values);
  m_astrHelp = std::move(names->help);
  return true;
}

// The lists of the first fill: the document's, or the name file's with the
// received values. False when a new grid has no name file to start from.
bool CParameterView::takeLists(CParameterDoc& document, bool received) {
  m_astrValues.clear();
  m_astrHelp.clear();
  if (!document.m_astrValues.isEmpty()) {
    m_astrValues = document.m_astrValues;
    m_astrHelp = document.m_astrComments;
    return true;
  }
  // Values that came by transfer are not saved yet, so the document counts as changed from the
  // start.
  if (received && !document.IsModified()) document.SetModifiedFlag(true);
  // Loaded for received values too, because the name file's help gives the set size and the texts
  // of the help column.
  const bool loaded = LoadNameFileOrSay([this] { return LoadParameterFile(); });
  if (received) {
    // Received values are shown even without the name file: they exist
    // nowhere else.
    m_astrValues = app()->m_astrTransfer;
    // Cleared once the values are taken; otherwise the next new document would be filled with them
    // as well.
    app()->m_bParametersReceived = false;
    return true;
  }
  return loaded;
}

void CParameterView::OnInitialUpdate() {
  CGridDocumentView::OnInitialUpdate();
  // A further update must not rebuild the grid, which would lose edits held only in its cells.
  if (m_pGrid) return;
  auto* document = qobject_cast<CParameterDoc*>(GetDocument());
  if (!document || !app()) return;
  const bool received = app()->m_bParametersReceived;
  if (!takeLists(*document, received)) {
    CloseFrameLater();
    return;
  }
  // Without help headers the set size cannot be counted: one set of the
  // family's size, or of all values.
  m_nParameterSets = CountHelpHeaders(m_astrHelp);
  // From here on the size is at least 1, which the divisions below and in fillRows rely on.
  if (m_nParameterSets <= 0) m_nParameterSets = app()->m_nParametersPerSet > 0 ? app()->m_nParametersPerSet : 1;
  m_helpTexts = HelpBlockTexts(m_astrHelp);

  const int valueRows = static_cast<int>(m_astrValues.size());
  // Without any values, one set of blank rows is shown below the header.
  const int rows = 1 + (valueRows > 0 ? valueRows : m_nParameterSets);
  if (!CreateGrid(rows, 3, false)) {
    // The command handlers and CParameterDoc::WriteFile take a null grid as the sign that there is
    // nothing to change or save.
    m_pGrid = nullptr;
    return;
  }
  SetGridFont(11);
  fillRows();
  SetColumnLayout(70, 150, 500, false);
  if (controllerType() == kQtv) {
    // Rounds up, unlike SetCount, so that an unfinished last set gets its lists too: 40 value rows
    // with 17 per set give (40 + 16) / 17 = 3.
    const int sets = (m_pGrid->GetRowCount() - 1 + m_nParameterSets - 1) / m_nParameterSets;
    for (int set = 1; set <= sets; ++set) makeComboCells(set);
  }
  SetFrameWidth(810);
  // Comes after the filling, so that the texts written above do not count as edits.
  m_pGrid->SetModified(false, -1, -1);
  m_pGrid->SetFocusCell(1, 1);
}

void CParameterView::fillRows() {
  const int n = m_nParameterSets;
  SetCell(0, 0, platform::LoadResString(IDS_LINE_NUMBER), kFormatRight, kMargin);
  SetCell(0, 1, platform::LoadResString(IDS_PARAMETER), kFormatLeft, kMargin);
  SetCell(0, 2, platform::LoadResString(IDS_COMMENT), kFormatLeft, kMargin);
  for (int row = 1; row < m_pGrid->GetRowCount(); ++row) {
    // Set and parameter both count from 1. With n = 17, row 17 gives set 1, parameter 17, and row
    // 18 gives (18 + 16) / 17 = 2, parameter 1.
    const int set = (row + n - 1) / n;
    const int parameter = row - n * (set - 1);
    writeParameterRow(row, set, parameter, m_astrValues.value(row - 1), m_helpTexts.value(parameter - 1));
    if (set % 2 == 0) {
      m_pGrid->SetItemBkColour(row, 1, kSetShade);
      m_pGrid->SetItemBkColour(row, 2, kSetShade);
    }
  }
  m_pGrid->AutoSizeRows();
}

void CParameterView::writeParameterRow(int row, int set, int parameter, const QString& value,
                                       const QString& help) {
  SetCell(row, 0, QStringLiteral("%1P%2").arg(set).arg(parameter), kFormatRight, kMargin);
  SetCell(row, 1, value, kFormatRight, kMargin);
  SetCell(row, 2, help, kFormatHelp, kMargin);
  // The flag is added to the present state, so that other state bits of the cell survive.
  m_pGrid->SetItemState(row, 2, m_pGrid->GetItemState(row, 2) | grid::GVIS_READONLY);
}

bool CParameterView::makeComboCells(int set) {
  for (const int parameter : kComboParameters) {
    // With 17 parameters per set, parameter 7 of set 2 is in row 24. A set too small for the
    // parameter, or one that ends before this row, is skipped and is no failure.
    const int row = (set - 1) * m_nParameterSets + parameter;
    if (parameter > m_nParameterSets || row >= m_pGrid->GetRowCount()) continue;
    if (!m_pGrid->SetCellType(row, 1, grid::CellClassOf<grid::CGridCellCombo>())) return false;
    auto* combo = dynamic_cast<grid::CGridCellCombo*>(m_pGrid->GetCell(row, 1));
    if (!combo) return false;
    combo->SetOptions(frequencyOptions());
    combo->SetStyle(grid::CBS_DROPDOWNLIST);
  }
  return true;
}

void CParameterView::OnAddParameterSet() {
  if (!m_pGrid || m_nParameterSets <= 0) return;
  const int n = m_nParameterSets;
  const int oldRows = m_pGrid->GetRowCount();
  const int sets = (oldRows - 1) / n;
  // An open cell editor is closed before the number of rows changes under it.
  m_pGrid->EndEditing();
  m_pGrid->SetRowCount(oldRows + n);
  if (controllerType() != 2) {
    for (int k = 1; k <= n; ++k) {
      // oldRows includes the header, so it is also the index of the first new row: 18 rows are 0
      // to 17, and the new set starts at 18.
      const int row = oldRows + k - 1;
      // The new set begins with the first values of the loaded list, not with what has since been
      // typed into the first set's cells.
      writeParameterRow(row, sets + 1, k, m_astrValues.value(k - 1), m_helpTexts.value(k - 1));
    }
    m_pGrid->AutoSizeRows();
    if (controllerType() == kQtv) makeComboCells(sets + 1);
  }
  m_pGrid->Refresh();
  MarkModified();
}

void CParameterView::OnRemoveParameterSet() {
  // The menu state tests the same, but this check holds for calls from elsewhere too and keeps the
  // header row from being cut.
  if (!m_pGrid || m_nParameterSets <= 0 || m_pGrid->GetRowCount() - 1 <= m_nParameterSets) return;
  m_pGrid->EndEditing();
  m_pGrid->SetRowCount(m_pGrid->GetRowCount() - m_nParameterSets);
  m_pGrid->Refresh();
  MarkModified();
}

QStringList CParameterView::ValueTexts() const { return ColumnTexts(1); }

// The help repeats from set to set, so the rows of the first set are enough; WriteParameterFile
// writes one block for each of them.
QStringList CParameterView::CommentTexts() const { return LeadingTexts(2, m_nParameterSets); }

bool CParameterView::AcceptEdit(int row, int col) { return AcceptValueEdit(row, col); }

void CParameterView::contextMenuEvent(QContextMenuEvent* event) {
  ShowCommandMenu(event->globalPos(), {ID_ADD_PARAMETER_SET, ID_REMOVE_PARAMETER_SET});
}

}  // namespace documents
