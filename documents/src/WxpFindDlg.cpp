/*
 * Lets the user enter a search and turns each button click into a WxpFindRequest, sent out through
 * findReplace; the searching itself is left to whoever receives the signal. The constructor builds
 * all controls for both modes, and SetFindOnly then shows or hides the replacing ones, so one
 * dialog can change mode while open. UpdateButtons follows the search text, and Send is the one
 * place where requests are put together. The dialog is modeless and deletes itself on closing, so
 * its end is announced by a Closing request, sent once.
 */
#include "documents/WxpFindDlg.h"

#include "platform/StringTable.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr unsigned IDS_FIND_CAPTION = 10810;
constexpr unsigned IDS_FIND_WHAT = 10811;
constexpr unsigned IDS_REPLACE_WITH = 10812;
constexpr unsigned IDS_WHOLE_WORD = 10813;
constexpr unsigned IDS_MATCH_CASE = 10814;
constexpr unsigned IDS_FIND_NEXT = 10815;
constexpr unsigned IDS_REPLACE = 10816;
constexpr unsigned IDS_REPLACE_ALL = 10817;
constexpr unsigned IDS_CLOSE = 10818;
constexpr unsigned IDS_REPLACE_CAPTION = 10819;

// The object name is the control id in decimal, so a control can be looked up by its number. The
// widget comes back with its own type, which lets the call wrap the new expression.
template <typename Widget>
Widget* named(Widget* widget, int id, const QString& accessibleName) {
  widget->setObjectName(QString::number(id));
  widget->setAccessibleName(accessibleName);
  return widget;
}

}  // namespace

CWXPFindDialog::CWXPFindDialog(QWidget* parent, const QString& findText, bool findOnly)
    : QDialog(parent), m_bFindOnly(findOnly) {
  using platform::LoadResString;
  // The dialog frees itself when closed, so it has to be created with new, and a pointer kept to
  // it is stale after the Closing request.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  m_edtFind = named(new QLineEdit(findText, this), IDC_FIND_TEXT, LoadResString(IDS_FIND_WHAT));
  m_edtReplace = named(new QLineEdit(this), IDC_REPLACE_TEXT, LoadResString(IDS_REPLACE_WITH));
  m_chkWholeWord = named(new QCheckBox(LoadResString(IDS_WHOLE_WORD), this), IDC_WHOLE_WORD,
                         LoadResString(IDS_WHOLE_WORD));
  m_chkMatchCase = named(new QCheckBox(LoadResString(IDS_MATCH_CASE), this), IDC_MATCH_CASE,
                         LoadResString(IDS_MATCH_CASE));
  m_btnFindNext = named(new QPushButton(LoadResString(IDS_FIND_NEXT), this), IDC_FIND_NEXT,
                        LoadResString(IDS_FIND_NEXT));
  m_btnReplace = named(new QPushButton(LoadResString(IDS_REPLACE), this), IDC_REPLACE,
                       LoadResString(IDS_REPLACE));
  m_btnReplaceAll = named(new QPushButton(LoadResString(IDS_REPLACE_ALL), this), IDC_REPLACE_ALL,
                          LoadResString(IDS_REPLACE_ALL));
  m_btnClose = named(new QPushButton(LoadResString(IDS_CLOSE), this), IDC_CLOSE,
                     LoadResString(IDS_CLOSE));
  m_btnFindNext->setDefault(true);

  auto* fields = new QGridLayout;
  auto* findLabel = new QLabel(LoadResString(IDS_FIND_WHAT), this);
  findLabel->setBuddy(m_edtFind);
  auto* replaceLabel = new QLabel(LoadResString(IDS_REPLACE_WITH), this);
  replaceLabel->setBuddy(m_edtReplace);
  fields->addWidget(findLabel, 0, 0);
  fields->addWidget(m_edtFind, 0, 1);
  fields->addWidget(replaceLabel, 1, 0);
  fields->addWidget(m_edtReplace, 1, 1);
  fields->addWidget(m_chkWholeWord, 2, 0, 1, 2);
  fields->addWidget(m_chkMatchCase, 3, 0, 1, 2);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {m_btnFindNext, m_btnReplace, m_btnReplaceAll, m_btnClose})
    buttons->addWidget(button);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(fields, 1);
  layout->addLayout(buttons);
  // Has to be filled before SetFindOnly, which walks this list; that call also sets the first
  // state of the buttons, since textChanged is connected only afterwards.
  m_replacing = {replaceLabel, m_edtReplace, m_btnReplace, m_btnReplaceAll};
  SetFindOnly(findOnly);

  connect(m_edtFind, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(m_btnFindNext, &QPushButton::clicked, this, [this] { Send(WxpFindRequest::FindNext); });
  connect(m_btnReplace, &QPushButton::clicked, this, [this] { Send(WxpFindRequest::Replace); });
  connect(m_btnReplaceAll, &QPushButton::clicked, this,
          [this] { Send(WxpFindRequest::ReplaceAll); });
  connect(m_btnClose, &QPushButton::clicked, this, &QDialog::close);
  // The Close button, Escape and the window's own close box all end in finished, so this one
  // connection covers them.
  connect(this, &QDialog::finished, this, [this] { Send(WxpFindRequest::Closing); });
}

// Covers a dialog destroyed without being closed, for instance along with its parent. The child
// widgets still exist in the destructor body, so Send can read them.
CWXPFindDialog::~CWXPFindDialog() { Send(WxpFindRequest::Closing); }

void CWXPFindDialog::SetFindOnly(bool findOnly) {
  m_bFindOnly = findOnly;
  setWindowTitle(platform::LoadResString(findOnly ? IDS_FIND_CAPTION : IDS_REPLACE_CAPTION));
  for (QWidget* replacing : m_replacing) replacing->setVisible(!findOnly);
  UpdateButtons();
}

// An empty search text would match nowhere and everywhere: Replace All
// would never end.
void CWXPFindDialog::UpdateButtons() {
  const bool haveText = !m_edtFind->text().isEmpty();
  // With "G1" as search text, Find Next is enabled in both modes, the two replace buttons only
  // when replacing; with no text all three are disabled.
  for (QPushButton* button : {m_btnFindNext, m_btnReplace, m_btnReplaceAll})
    button->setEnabled(haveText && (button == m_btnFindNext || !m_bFindOnly));
}

void CWXPFindDialog::Send(WxpFindRequest::Action action) {
  if (action == WxpFindRequest::Closing) {
    if (m_bClosingSent) return;
    // Set before the signal goes out: finished and the destructor both come here, and the second
    // must find the flag already set.
    m_bClosingSent = true;
  } else if (m_edtFind->text().isEmpty()) {
    return;
  }
  // A copy of the fields as they are now, with the texts untrimmed. The replace text is filled in
  // even in find-only mode, where its field is hidden.
  WxpFindRequest request;
  request.action = action;
  request.findText = m_edtFind->text();
  request.replaceText = m_edtReplace->text();
  request.wholeWord = m_chkWholeWord->isChecked();
  request.matchCase = m_chkMatchCase->isChecked();
  Q_EMIT findReplace(request);
}
