#pragma once
// The find and replace window of the WXP editor: search text, replacement,
// whole word and match case, and the buttons Find Next, Replace, Replace All
// and Close. Modeless; it deletes itself when it closes. Each button press
// reaches the owner as one request (the owner does the searching). Find and
// replace stay disabled while the search text is empty; a find-only window
// hides and disables the replacing controls.

#include <QDialog>
#include <QList>

class QCheckBox;
class QLineEdit;
class QPushButton;

struct WxpFindRequest {
  enum Action { FindNext, Replace, ReplaceAll, Closing };
  Action action = FindNext;
  QString findText;
  QString replaceText;
  bool wholeWord = false;
  bool matchCase = false;
};

class CWXPFindDialog : public QDialog {
  Q_OBJECT
 public:
  // Control ids of the window (object names).
  static constexpr int IDC_FIND_TEXT = 1152;
  static constexpr int IDC_REPLACE_TEXT = 1153;
  static constexpr int IDC_WHOLE_WORD = 1040;
  static constexpr int IDC_MATCH_CASE = 1041;
  static constexpr int IDC_FIND_NEXT = 1;
  static constexpr int IDC_REPLACE = 1024;
  static constexpr int IDC_REPLACE_ALL = 1025;
  static constexpr int IDC_CLOSE = 2;

  CWXPFindDialog(QWidget* parent, const QString& findText, bool findOnly);
  ~CWXPFindDialog() override;

  bool IsFindOnly() const { return m_bFindOnly; }
  // Offers find only (a program runs: its text is read-only) or find and
  // replace again.
  void SetFindOnly(bool findOnly);

  QLineEdit* m_edtFind = nullptr;
  QLineEdit* m_edtReplace = nullptr;
  QCheckBox* m_chkWholeWord = nullptr;
  QCheckBox* m_chkMatchCase = nullptr;
  QPushButton* m_btnFindNext = nullptr;
  QPushButton* m_btnReplace = nullptr;
  QPushButton* m_btnReplaceAll = nullptr;
  QPushButton* m_btnClose = nullptr;

 Q_SIGNALS:
  void findReplace(const WxpFindRequest& request);

 private:
  void Send(WxpFindRequest::Action action);
  void UpdateButtons();

  bool m_bFindOnly = false;
  bool m_bClosingSent = false;
  // The replacement's label and field, Replace and Replace All.
  QList<QWidget*> m_replacing;
};
