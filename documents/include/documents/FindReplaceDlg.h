#pragma once
// The find and replace window of the program editor: searches the program
// and comment cells row after row for a text, selects each match in the
// cell's editor and replaces the selected match on request. It keeps a
// history of searched texts. Modeless; each program view owns at most one.

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class CTavriloCommView;

namespace platform {
class MdiChildFrame;
}

class CDlgSuchen : public QDialog {
  Q_OBJECT
 public:
  static constexpr int IDD = 154;
  static constexpr int IDC_FIND_LABEL = 1172;
  static constexpr int IDC_FIND = 1169;
  static constexpr int IDC_REPLACE_LABEL = 1173;
  static constexpr int IDC_REPLACE = 1170;
  static constexpr int IDC_REPLACE_BUTTON = 1171;
  static constexpr int kHistorySize = 20;

  explicit CDlgSuchen(QWidget* parent = nullptr);

  // Button 1: the next match after the last one, or the end message.
  void OnFindNext();
  // Button 1171: first reveals the replacement field, then replaces the
  // selected match and searches on.
  void OnReplace();
  // Button 2 and Esc: the search starts over and the window hides.
  void OnCancel();
  // Typing in the search box starts the search over.
  void OnEditChange();
  bool IsReplaceShown() const;

  int m_nFindRow = 1;
  int m_nFindPos = -1;  // the search in the current cell goes on from here
  int m_nFindCol = 1;
  bool m_bMatch = false;
  int m_nMatchStart = 0;
  QComboBox* m_cboFind = nullptr;
  QLineEdit* m_edtReplace = nullptr;
  QPointer<platform::MdiChildFrame> m_pTargetFrame;

 protected:
  void reject() override;
  void changeEvent(QEvent* event) override;

 private:
  CTavriloCommView* TargetView() const;
  void StartOver();
  void AddToHistory(const QString& text);
  void SelectMatch(CTavriloCommView* view, int row, int col, int start, int length);

  QLabel* m_replaceLabel = nullptr;
};
