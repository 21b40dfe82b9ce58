/*
 * Shows a register document as a grid of number, value and comment columns. The first
 * OnInitialUpdate builds the grid and fills it either from the application's received registers or
 * from the document's lists; from then on the grid holds the data and the document reads it back
 * when saving. Keys and finished edits come in through the base class and are passed to its
 * register helpers.
 */
#include "documents/RegisterView.h"

#include "documents/ParameterFiles.h"
#include "documents/RegisterDoc.h"
#include "documents/RegisterFiles.h"

#include "platform/StringTable.h"
#include "shell/TavriloCommApp.h"

namespace documents {
namespace {

constexpr unsigned IDS_LINE_NUMBER = 10000;
constexpr unsigned IDS_COMMENT = 10002;

CTavriloCommApp* app() { return CTavriloCommApp::instance(); }
}  // namespace

CRegisterView::CRegisterView(QWidget* parent) : CGridDocumentView(parent) {}

void CRegisterView::OnInitialUpdate() {
  CGridDocumentView::OnInitialUpdate();
  auto* document = qobject_cast<CRegisterDoc*>(GetDocument());
  if (!m_pGrid && document && app()) {
    // One header row plus one register row, so an empty document still offers a line to type in.
    if (!CreateGrid(2, 3, true)) {
      m_pGrid = nullptr;
      return;
    }
    SetGridFont(10);
    SetCell(0, 0, platform::LoadResString(IDS_LINE_NUMBER), kFormatRight);
    SetCell(0, 1, platform::LoadResString(IDS_REGISTER_VALUE), kFormatLeft);
    SetCell(0, 2, platform::LoadResString(IDS_COMMENT), kFormatLeft);
    SetCell(1, 1, QString(), kFormatRight);
    SetCell(1, 2, QString(), kFormatLeft);
    SetCell(1, 0, RegisterNumber(1), kFormatRight);
    m_pGrid->AutoSizeRows();
    SetColumnLayout(50, 150, 600, true);

    const bool received = app()->m_bRegistersReceived;
    const QStringList& values = received ? app()->m_astrTransfer : document->m_astrValues;
    if (!values.isEmpty()) {
      // Received registers come from a transfer, not from the document's file, so the document
      // counts as modified from the start.
      if (received && !document->IsModified()) document->SetModifiedFlag(true);
      // Rows must exist before they are filled: three values need four rows with the header.
      // ShowComments drops comments for rows outside the grid, so it too has to follow this.
      m_pGrid->SetRowCount(1 + static_cast<int>(values.size()));
      RenumberRegisterRows(1);
      for (int row = 1; row < m_pGrid->GetRowCount(); ++row) SetCell(row, 1, values.at(row - 1), kFormatRight);
      ShowComments(CommentsByRow(document->m_astrComments));
      // The grid holds the registers from now on and the document writes
      // them from there: what it read is not kept twice.
      if (!received) {
        document->m_astrValues.clear();
        document->m_astrComments.clear();
      }
    }
    // An empty hand-over is consumed too, so that it cannot title or fill
    // a later document.
    app()->m_bRegistersReceived = false;
    m_pGrid->AutoSizeRows();
    m_pGrid->SetFocusCell(1, 1);
  }
  SetFrameWidth(850);
}

void CRegisterView::ShowComments(const std::map<int, QString>& comments) {
  for (const auto& [row, comment] : comments) {
    if (row >= 1 && row < m_pGrid->GetRowCount()) m_pGrid->SetItemText(row, 2, comment);
  }
}

bool CRegisterView::OnGridKey(const QKeyEvent& key) {
  // The base result is ignored; HandleRegisterKeys alone decides whether the key is consumed.
  CGridDocumentView::OnGridKey(key);
  return HandleRegisterKeys(key);
}

bool CRegisterView::AcceptEdit(int row, int col) { return AcceptValueEdit(row, col); }

}  // namespace documents
