/*
 * Finds and replaces text in columns 1 and 2 of a program grid from a small tool window.
 * OnFindNext continues from the stored row, column and position, and SelectMatch shows the hit in
 * the cell's open editor. OnReplace relies on that stored match, changes the cell text and then
 * searches on. Editing the search text, cancelling or reaching the end calls StartOver, which
 * drops the match and returns to row 1.
 */
#include "documents/FindReplaceDlg.h"

#include "documents/ProgramView.h"
#include "platform/InputFields.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/docview/MdiChildFrame.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr unsigned IDS_END_OF_FILE = 10045;
constexpr unsigned IDS_REPLACE_MORE = 10470;
constexpr unsigned IDS_SEARCH_LABEL = 10471;
constexpr unsigned IDS_REPLACE_LABEL = 10472;
constexpr unsigned IDS_SEARCH = 10473;
constexpr unsigned IDS_CANCEL = 63102;

QPushButton* makeButton(QWidget* parent, unsigned textId, int id) {
  auto* button = new QPushButton(platform::LoadResString(textId), parent);
  button->setObjectName(QString::number(id));
  // Without this a focused button would become the dialog's default, and Return would press it in
  // place of Search.
  button->setAutoDefault(false);
  return button;
}

// The editor's index of a cell-text index: the multi-line editor holds line
// feeds where the cell holds CR LF.
int editorIndex(const QString& cellText, int index) {
  // Each CR LF before the index makes the editor's text one character shorter. In "ab\r\ncd" the
  // "c" has cell index 4 and editor index 3.
  return index - int(cellText.left(index).count(QStringLiteral("\r\n")));
}

}  // namespace

CDlgSuchen::CDlgSuchen(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setObjectName(QString::number(IDD));
  // The dialog's own caption, not the program's name.
  setWindowTitle(platform::LoadResString(IDS_SEARCH));
  auto* layout = new QGridLayout(this);
  auto* findLabel = new QLabel(platform::LoadResString(IDS_SEARCH_LABEL), this);
  findLabel->setObjectName(QString::number(IDC_FIND_LABEL));
  m_cboFind = new QComboBox(this);
  m_cboFind->setObjectName(QString::number(IDC_FIND));
  platform::MakeEditableCombo(m_cboFind);
  m_replaceLabel = new QLabel(platform::LoadResString(IDS_REPLACE_LABEL), this);
  m_replaceLabel->setObjectName(QString::number(IDC_REPLACE_LABEL));
  m_edtReplace = new QLineEdit(this);
  m_edtReplace->setObjectName(QString::number(IDC_REPLACE));
  QPushButton* find = makeButton(this, IDS_SEARCH, 1);
  find->setDefault(true);
  QPushButton* replace = makeButton(this, IDS_REPLACE_MORE, IDC_REPLACE_BUTTON);
  QPushButton* cancel = makeButton(this, IDS_CANCEL, 2);
  layout->addWidget(findLabel, 0, 0);
  layout->addWidget(m_cboFind, 0, 1);
  layout->addWidget(find, 0, 2);
  layout->addWidget(m_replaceLabel, 1, 0);
  layout->addWidget(m_edtReplace, 1, 1);
  layout->addWidget(replace, 1, 2);
  layout->addWidget(cancel, 2, 2);
  m_replaceLabel->hide();
  m_edtReplace->hide();
  connect(find, &QPushButton::clicked, this, &CDlgSuchen::OnFindNext);
  connect(replace, &QPushButton::clicked, this, &CDlgSuchen::OnReplace);
  connect(cancel, &QPushButton::clicked, this, &CDlgSuchen::OnCancel);
  connect(m_cboFind, &QComboBox::editTextChanged, this, &CDlgSuchen::OnEditChange);
}

CTavriloCommView* CDlgSuchen::TargetView() const {
  // Null without a target frame, and also when its active view is of another kind; callers must
  // test for it.
  if (!m_pTargetFrame) return nullptr;
  return qobject_cast<CTavriloCommView*>(m_pTargetFrame->GetActiveView());
}

// isHidden() tells whether the field itself was hidden. isVisible() would also be false while the
// whole dialog is hidden.
bool CDlgSuchen::IsReplaceShown() const { return !m_edtReplace->isHidden(); }

void CDlgSuchen::StartOver() {
  m_nFindRow = 1;
  // -1 stands for the start of the cell. Clearing m_bMatch below keeps OnReplace from using a
  // match of an earlier search text.
  m_nFindPos = -1;
  m_nFindCol = 1;  // a new search always begins with row 1's program cell
  m_bMatch = false;
  m_nMatchStart = 0;
}

void CDlgSuchen::OnEditChange() { StartOver(); }

void CDlgSuchen::OnFindNext() {
  CTavriloCommView* view = TargetView();
  if (!view || !view->m_pGrid) return;
  const QString text = m_cboFind->currentText();
  // An empty text would match at every position with length 0, so the search would never move on.
  if (text.isEmpty()) return;
  grid::CGridCtrl* grid = view->m_pGrid;
  bool found = false;
  for (int row = m_nFindRow; row < grid->GetRowCount() && !found; ++row) {
    // Only the first row resumes at the stored column. After a hit in row 4, column 2, the search
    // goes on there and then takes row 5 from column 1.
    for (int col = row == m_nFindRow ? m_nFindCol : 1; col <= 2; ++col) {
      // The next search in a cell begins right at the previous match's end,
      // so a match that directly follows it is found too.
      const int from = m_nFindPos < 0 ? 0 : m_nFindPos;
      const qsizetype at = grid->GetItemText(row, col).indexOf(text, from);
      if (at < 0) {
        // The stored position belongs to the cell just searched; the next cell has to be read from
        // its beginning.
        m_nFindPos = -1;
        continue;
      }
      SelectMatch(view, row, col, int(at), int(text.size()));
      // A text of 3 characters found at 4 stores 7, the first position behind the match.
      m_nFindPos = int(at + text.size());
      m_bMatch = true;
      m_nFindCol = col;
      m_nMatchStart = int(at);
      m_nFindRow = row;
      found = true;
      break;
    }
  }
  if (!found) {
    platform::AfxMessageBox(IDS_END_OF_FILE, platform::MB_OK | platform::MB_ICONINFORMATION);
    StartOver();
  }
  AddToHistory(text);
}

void CDlgSuchen::SelectMatch(CTavriloCommView* view, int row, int col, int start, int length) {
  grid::CGridCtrl* grid = view->m_pGrid;
  grid->EndEditing();
  grid->SetFocusCell(row, col);
  grid->EnsureVisible(row, col);
  grid->OnEditCell(row, col, QPoint(-1, -1), grid::VK_LBUTTON);
  const grid::CGridCellBase* cell = grid->GetCell(row, col);
  QWidget* editor = cell ? cell->GetEditWnd() : nullptr;
  // A single-line editor takes the cell's indexes as they are; the multi-line one needs them
  // converted. Without either kind of editor nothing is selected.
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setSelection(start, length);
  } else if (auto* lines = qobject_cast<QPlainTextEdit*>(editor)) {
    const QString cellText = grid->GetItemText(row, col);
    QTextCursor cursor = lines->textCursor();
    cursor.setPosition(editorIndex(cellText, start));
    cursor.setPosition(editorIndex(cellText, start + length), QTextCursor::KeepAnchor);
    lines->setTextCursor(cursor);
    lines->ensureCursorVisible();
  }
}

void CDlgSuchen::AddToHistory(const QString& text) {
  if (m_cboFind->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) return;
  // The list keeps the newest texts, at most kHistorySize of them.
  while (m_cboFind->count() >= kHistorySize) m_cboFind->removeItem(m_cboFind->count() - 1);
  // Inserting and selecting the entry can change the edit text. The signal would run StartOver and
  // lose the match that was just found.
  const QSignalBlocker quiet(m_cboFind);
  m_cboFind->insertItem(0, text);
  m_cboFind->setCurrentIndex(0);
}

void CDlgSuchen::OnReplace() {
  // The first click only opens the replacement field and changes no cell.
  if (!IsReplaceShown()) {
    m_replaceLabel->show();
    m_edtReplace->show();
    platform::FocusWithTextSelected(m_edtReplace);
    return;
  }
  CTavriloCommView* view = TargetView();
  if (m_bMatch && view && view->m_pGrid) {
    grid::CGridCtrl* grid = view->m_pGrid;
    // The editor showing the match is closed without taking its text: the
    // replacement goes into the cell's own text.
    grid->EndEditing();
    const QString search = m_cboFind->currentText();
    const QString cellText = grid->GetItemText(m_nFindRow, m_nFindCol);
    // The cell may have changed since the match was found, so the text is replaced only if it
    // still stands at the stored place.
    if (cellText.mid(m_nMatchStart, search.size()) == search) {
      const QString replacement = m_edtReplace->text();
      QString text = cellText;
      text.replace(m_nMatchStart, search.size(), replacement);
      grid->SetItemText(m_nFindRow, m_nFindCol, text);
      // The search goes on behind the new text, so replacing "A" with "AA" does not find its own
      // result again. A match at 4 then continues at 6.
      m_nFindPos = m_nMatchStart + int(replacement.size());
      grid->AutoSizeRow(m_nFindRow);
      grid->Refresh();
      view->OnCellReplaced(m_nFindRow, m_nFindCol, cellText);
    }
  }
  // Moves to the next match even when nothing was replaced, so the first use with no match yet
  // acts as a search.
  OnFindNext();
}

void CDlgSuchen::OnCancel() {
  // The dialog is hidden, not destroyed, so the search state and the replacement row must be reset
  // here for the next time it is shown.
  StartOver();
  if (IsReplaceShown()) {
    m_replaceLabel->hide();
    m_edtReplace->hide();
  }
  hide();
}

// Escape arrives as reject(); sending it to OnCancel gives it the same reset as the Cancel button.
void CDlgSuchen::reject() { OnCancel(); }

void CDlgSuchen::changeEvent(QEvent* event) {
  // Runs when the window loses activation. The search text is then already selected when the user
  // returns, and typing replaces it.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) platform::FocusWithTextSelected(m_cboFind);
  QDialog::changeEvent(event);
}
