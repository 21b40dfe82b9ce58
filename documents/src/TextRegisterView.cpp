/*
 * Shows text registers in a grid of line number, value and comment, with one header row. The
 * values come from the document or, after a transfer, from the application's transfer buffer; the
 * comments come from the document in both cases.
 */
#include "documents/TextRegisterView.h"

#include "documents/RegisterFiles.h"
#include "documents/TextRegisterDoc.h"

#include "platform/StringTable.h"
#include "shell/TavriloCommApp.h"

namespace documents {
namespace {

constexpr unsigned IDS_LINE_NUMBER = 10000;
constexpr unsigned IDS_COMMENT = 10002;
constexpr unsigned IDS_REGISTER_VALUE = 10017;

CTavriloCommApp* app() { return CTavriloCommApp::instance(); }
}  // namespace

int TextRegisterPolicy::MaxTextLength(int, int col) const { return col == 1 ? kTextRegisterLength : -1; }

CTextRegisterView::CTextRegisterView(QWidget* parent) : CGridDocumentView(parent) {}

const grid::GridPolicy* CTextRegisterView::GetGridPolicy(int) const { return &m_policy; }

void CTextRegisterView::OnInitialUpdate() {
  CGridDocumentView::OnInitialUpdate();
  auto* document = qobject_cast<CTextRegisterDoc*>(GetDocument());
  if (m_pGrid || !document || !app()) return;
  if (!CreateGrid(2, 3, true)) {
    // CTextRegisterDoc::WriteFile tests this pointer, so it must be null when there is no usable
    // grid.
    m_pGrid = nullptr;
    return;
  }
  SetGridFont(10);
  SetColumnLayout(50, 330, 380, true);
  SetCell(0, 0, platform::LoadResString(IDS_LINE_NUMBER), kFormatLeft);
  SetCell(0, 1, platform::LoadResString(IDS_REGISTER_VALUE), kFormatLeft);
  SetCell(0, 2, platform::LoadResString(IDS_COMMENT), kFormatLeft);
  SetCell(1, 1, QString(), ValueFormat());
  SetCell(1, 2, QString(), kFormatLeft);

  const bool received = app()->m_bRegistersReceived;
  const QStringList& values = received ? app()->m_astrTransfer : document->m_astrValues;
  if (!values.isEmpty()) {
    // Received values are in no file yet, so the document counts as changed.
    if (received && !document->IsModified()) document->SetModifiedFlag(true);
    // Row 0 is the header: three values give four rows, with values.at(0) in row 1. An empty list
    // keeps the single blank row made above.
    m_pGrid->SetRowCount(1 + static_cast<int>(values.size()));
    for (int row = 1; row < m_pGrid->GetRowCount(); ++row) SetCell(row, 1, values.at(row - 1), ValueFormat());
  }
  RenumberRegisterRows(1);
  for (const auto& [row, comment] : CommentsByRow(document->m_astrComments, false)) {
    // Comments for rows past the last value are left out.
    if (row < m_pGrid->GetRowCount()) SetCell(row, 2, comment, kFormatLeft);
  }
  // Cleared once the values are in the grid; otherwise the next register document would take its
  // title and values from this transfer too.
  app()->m_bRegistersReceived = false;
  m_pGrid->AutoSizeRows();
  m_pGrid->SetFocusCell(1, 1);
  SetFrameWidth(810);
}

bool CTextRegisterView::OnGridKey(const QKeyEvent& key) {
  CGridDocumentView::OnGridKey(key);
  return HandleRegisterKeys(key);
}

}  // namespace documents
