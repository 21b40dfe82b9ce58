/*
 * Shows WXP parameters in a grid of label, value and help text below a heading row, and adds or
 * removes whole parameter sets. The first fill takes its lists from the document, from parameters
 * just received, or from the name file. After that the grid holds the current data: the set
 * commands work on its rows, and saving reads its columns. Neighbouring sets differ in background,
 * and that colour is itself the record of which shade a row has, so each change of sets has to
 * restore the alternation.
 */
#include "documents/WxpParameterView.h"

#include "documents/DlgParameterSet.h"
#include "documents/ParameterView.h"
#include "documents/WxpParameterDoc.h"
#include "documents/WxpParameterFile.h"

#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/docview/MdiChildFrame.h"
#include "shell/TavriloCommApp.h"

#include <QContextMenuEvent>

namespace documents {
namespace {

constexpr unsigned IDS_LINE_NUMBER = 10000;
constexpr unsigned IDS_COMMENT = 10002;
constexpr unsigned IDS_PARAMETER = 10016;
constexpr int kMargin = 4;
constexpr int kWxp = 2;
constexpr int kWxpParametersPerSet = 64;
// Unshaded cells keep the grid's own background, the window colour.
constexpr grid::COLORREF kWindowShade = grid::CLR_DEFAULT;

// May be null; OnInitialUpdate tests it before takeLists uses it without a test.
CTavriloCommApp* app() { return CTavriloCommApp::instance(); }

QString defaultLabel(int parameter) { return QStringLiteral("1.1P%1").arg(parameter); }

}  // namespace

CWXPParameterView::CWXPParameterView(QWidget* parent) : CGridDocumentView(parent) { registerCommands(); }

void CWXPParameterView::registerCommands() {
  Commands().on(ID_ADD_PARAMETER_SET, [this] { OnAddParameterSet(); });
  Commands().on(ID_REMOVE_PARAMETER_SET, [this] { OnRemoveParameterSet(); });
  Commands().onUpdate(ID_ADD_PARAMETER_SET, [](platform::CmdUI& ui) { ui.Enable(true); });
  Commands().onUpdate(ID_REMOVE_PARAMETER_SET, [](platform::CmdUI& ui) { ui.Enable(true); });
}

// Nothing is replaced when the names cannot be loaded. With 60 values and 64 help headers, 64
// labels result, 1.1P1 to 1.1P64.
bool CWXPParameterView::LoadParameterFile() {
  std::optional<ParameterNames> names = LoadParameterNames(kWxp);
  if (!names) return false;
  m_astrValues = std::move(names->values);
  m_astrHelp = std::move(names->help);
  // One label per value, and per help block where the values are fewer.
  const auto count = std::max<qsizetype>(m_astrValues.size(), CountHelpHeaders(m_astrHelp));
  m_astrLabels.clear();
  for (int parameter = 1; parameter <= count; ++parameter) m_astrLabels << defaultLabel(parameter);
  return true;
}

// The lists of the first fill: the document's, or the name file's with the
// received parameters. False when a new grid has no name file to start from.
bool CWXPParameterView::takeLists(CWXPParameterDoc& document, bool received) {
  m_astrValues.clear();
  m_astrHelp.clear();
  m_astrLabels.clear();
  // A document with values wins: the name file is not read, and the received flag stays as it is.
  if (!document.m_astrValues.isEmpty()) {
    m_astrValues = document.m_astrValues;
    m_astrHelp = document.m_astrComments;
    m_astrLabels = document.m_astrLabels;
    return true;
  }
  // Received parameters are in no file yet, so the document counts as changed from the start.
  if (received && !document.IsModified()) document.SetModifiedFlag(true);
  const bool loaded = LoadNameFileOrSay([this] { return LoadParameterFile(); });
  if (received) {
    // Received parameters are shown even without the name file: they exist
    // nowhere else.
    m_astrValues.clear();
    m_astrLabels.clear();
    for (const auto& [label, value] : app()->hooks().ReceivedWxpParameters()) {
      m_astrValues << value;
      m_astrLabels << label;
    }
  }
  // The received parameters are used up by this document; the next new one starts from the name
  // file again.
  app()->m_bParametersReceived = false;
  return loaded || received;
}

void CWXPParameterView::OnInitialUpdate() {
  CGridDocumentView::OnInitialUpdate();
  // A repeated initial update must not build the grid again, as that would lose the edits in it.
  if (m_pGrid) return;
  auto* document = qobject_cast<CWXPParameterDoc*>(GetDocument());
  if (!document || !app()) return;
  // Read before takeLists, which clears the flag; the row count below still needs it.
  const bool received = app()->m_bParametersReceived;
  const bool fromDocument = !document->m_astrValues.isEmpty();
  if (!takeLists(*document, received)) {
    CloseFrameLater();
    return;
  }
  // Without help headers the set size cannot be counted: one set of the
  // family's size.
  m_nParameterSets = CountHelpHeaders(m_astrHelp);
  if (m_nParameterSets <= 0)
    m_nParameterSets = app()->m_nParametersPerSet > 0 ? app()->m_nParametersPerSet : kWxpParametersPerSet;
  m_helpTexts = HelpBlockTexts(m_astrHelp);

  // Lists from a file or from the device connection are shown in full, however many sets they
  // hold; a new document gets exactly one set.
  const int parameterRows = fromDocument || received ? static_cast<int>(m_astrValues.size()) : m_nParameterSets;
  if (!CreateGrid(1 + parameterRows, 3, false)) {
    // The other methods test this pointer, so after a failure the commands do nothing and
    // WriteFile reports an error.
    m_pGrid = nullptr;
    return;
  }
  SetGridFont(11);
  SetColumnLayout(80, 150, 500, false);
  fillRows();
  // Filling the cells is not an edit, so the mark is cleared after fillRows, not before.
  m_pGrid->SetModified(false, -1, -1);
  if (m_pGrid->GetRowCount() > 1) m_pGrid->SetFocusCell(1, 1);
  SetFrameWidth(810);
}

void CWXPParameterView::fillRows() {
  const int n = m_nParameterSets;
  SetCell(0, 0, platform::LoadResString(IDS_LINE_NUMBER), kFormatCentred, kMargin);
  SetCell(0, 1, platform::LoadResString(IDS_PARAMETER), kFormatCentred, kMargin);
  SetCell(0, 2, platform::LoadResString(IDS_COMMENT), kFormatCentred, kMargin);
  for (int row = 1; row < m_pGrid->GetRowCount(); ++row) {
    // Rows count from 1, hence the rounding up. With n = 64, row 64 gives set 1, parameter 64, and
    // row 65 gives set 2, parameter 1. The help repeats for every set, so it is looked up by
    // parameter, not by row.
    const int set = (row + n - 1) / n;
    const int parameter = row - n * (set - 1);
    writeRow(row, m_astrLabels.value(row - 1), m_astrValues.value(row - 1), m_helpTexts.value(parameter - 1),
             set % 2 == 0 ? kSetShade : kWindowShade);
  }
  m_pGrid->AutoSizeRows();
}

void CWXPParameterView::writeRow(int row, const QString& label, const QString& value, const QString& help,
                                 grid::COLORREF shade) {
  SetCell(row, 0, label, kFormatRight, kMargin);
  SetCell(row, 1, value, kFormatRight, kMargin);
  SetCell(row, 2, help, kFormatHelp, kMargin);
  // Adding the bit to the present state keeps the cell's other flags.
  m_pGrid->SetItemState(row, 2, m_pGrid->GetItemState(row, 2) | grid::GVIS_READONLY);
  m_pGrid->SetItemBkColour(row, 1, shade);
  m_pGrid->SetItemBkColour(row, 2, shade);
}

// Column 1 stands for the whole row, so its colour must not be used for anything else; column 0 is
// never shaded.
bool CWXPParameterView::isShaded(int row) const { return m_pGrid->GetItemBkColour(row, 1) == kSetShade; }

void CWXPParameterView::switchShade(int row) {
  const grid::COLORREF shade = isShaded(row) ? kWindowShade : kSetShade;
  m_pGrid->SetItemBkColour(row, 1, shade);
  m_pGrid->SetItemBkColour(row, 2, shade);
}

void CWXPParameterView::reportBadLabel(int row) {
  platform::AfxMessageBox(
      platform::LoadResString(IDS_BAD_PARAMETER_LABEL).arg(row).arg(m_pGrid->GetItemText(row, 0)),
      platform::MB_ICONWARNING);
}

// The name file is read anew because the new set takes its values and help from there. This
// overwrites the member lists but not the grid, so cancelling the dialog leaves the shown
// parameters alone.
void CWXPParameterView::OnAddParameterSet() {
  if (!m_pGrid) return;
  m_astrValues.clear();
  m_astrHelp.clear();
  if (!LoadParameterFile()) {
    platform::AfxMessageBox(IDS_PARAMETER_FILE_MISSING, platform::MB_ICONERROR);
    return;
  }
  CAddDelPar dialog(this);
  dialog.m_strTitle = platform::LoadResString(IDS_ADD_PARAMETER_SET);
  if (dialog.DoModal() != platform::IDOK) return;
  AddParameterSet(dialog.m_strSet, dialog.m_nModule, dialog.m_nAxis);
}

// Relies on m_astrValues and m_astrHelp as LoadParameterFile leaves them. Every check comes before
// the first change to the grid, so a refused set leaves the rows as they were.
void CWXPParameterView::AddParameterSet(const QString& set, int module, int axis) {
  if (!m_pGrid || m_nParameterSets <= 0) return;
  // An open cell edit has to end before the labels are read and rows move under it.
  m_pGrid->EndEditing();
  const SetInsertion place = FindSetInsertion(LabelTexts(), set, module, axis);
  if (place.kind == SetInsertion::BadLabel) {
    reportBadLabel(static_cast<int>(LabelTexts().indexOf(place.badLabel)) + 1);
    return;
  }
  if (place.kind == SetInsertion::Exists) {
    platform::AfxMessageBox(IDS_PARAMETER_SET_EXISTS, platform::MB_ICONWARNING);
    return;
  }
  const int n = m_nParameterSets;
  const bool inserting = place.kind == SetInsertion::Insert;
  // Appending starts behind the last row: a grid of 129 rows, heading included, gets the new set
  // at row 129 and grows to 193 when n is 64.
  const int first = inserting ? place.row : m_pGrid->GetRowCount();
  // The new set takes the opposite shade of the row above it. Row 1 is tested first, because above
  // it is only the heading.
  const grid::COLORREF shade = first == 1 || isShaded(first - 1) ? kWindowShade : kSetShade;
  if (!inserting) m_pGrid->SetRowCount(first + n);
  const QStringList help = HelpBlockTexts(m_astrHelp);
  for (int k = 0; k < n; ++k) {
    const int row = first + k;
    // When inserting, the grid grows row by row and pushes the later sets down; when appending,
    // all rows were made beforehand.
    if (inserting) m_pGrid->InsertRow(QString(), row);
    writeRow(row, set + QStringLiteral("P%1").arg(k + 1), m_astrValues.value(k), help.value(k), shade);
  }
  // The sets after the new one keep alternating.
  for (int row = first + n; row < m_pGrid->GetRowCount(); ++row) switchShade(row);
  m_pGrid->AutoSizeRows();
  m_pGrid->Refresh();
  MarkModified();
}

void CWXPParameterView::OnRemoveParameterSet() {
  if (!m_pGrid) return;
  CAddDelPar dialog(this);
  dialog.m_strTitle = platform::LoadResString(IDS_DELETE_PARAMETER_SET);
  if (dialog.DoModal() != platform::IDOK) return;
  RemoveParameterSet(dialog.m_strSet);
}

void CWXPParameterView::RemoveParameterSet(const QString& set) {
  if (!m_pGrid) return;
  m_pGrid->EndEditing();
  bool deleted = false;
  // No step in the loop head: after a deletion the next row has moved up to the same index and
  // must be looked at too.
  for (int row = 1; row < m_pGrid->GetRowCount();) {
    const std::optional<QString> rowSet = SetOfLabel(m_pGrid->GetItemText(row, 0));
    if (!rowSet) {
      // Rows already deleted stay deleted and are saved as such.
      if (deleted) MarkModified();
      m_pGrid->Refresh();
      reportBadLabel(row);
      return;
    }
    if (*rowSet == set) {
      m_pGrid->DeleteRow(row);
      deleted = true;
      continue;
    }
    // Rows behind the removed set change shade to keep alternating: with 1.1 plain, 1.2 shaded and
    // 1.3 plain, removing 1.2 makes 1.3 shaded.
    if (deleted) switchShade(row);
    ++row;
  }
  const QString prefix = platform::LoadResString(IDS_PARAMETER_SET_PREFIX) + set;
  if (!deleted) {
    platform::AfxMessageBox(prefix + platform::LoadResString(IDS_PARAMETER_SET_MISSING), platform::MB_ICONWARNING);
    return;
  }
  m_pGrid->Refresh();
  MarkModified();
  platform::AfxMessageBox(prefix + platform::LoadResString(IDS_PARAMETER_SET_DELETED), platform::MB_ICONINFORMATION);
}

QStringList CWXPParameterView::LabelTexts() const { return ColumnTexts(0); }

QStringList CWXPParameterView::ValueTexts() const { return ColumnTexts(1); }

QStringList CWXPParameterView::CommentTexts() const { return LeadingTexts(2, m_nParameterSets, m_helpTexts); }

bool CWXPParameterView::AcceptEdit(int row, int col) { return AcceptValueEdit(row, col); }

void CWXPParameterView::contextMenuEvent(QContextMenuEvent* event) {
  ShowCommandMenu(event->globalPos(), {ID_ADD_PARAMETER_SET, ID_REMOVE_PARAMETER_SET});
}

}  // namespace documents
