#pragma once
// The name under which a program or a register set is stored on the
// controller. The caller presets m_strName and m_bRegister, runs the dialog
// and reads m_strName after IDOK. The name is limited to 8 characters (16 on
// WXP) and may not contain a blank.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

class CDlgProgName : public QDialog {
  Q_OBJECT
 public:
  static constexpr int IDD = 146;
  static constexpr int IDC_NAME = 1034;
  static constexpr int IDC_LABEL = 1119;

  explicit CDlgProgName(QWidget* parent = nullptr);
  ~CDlgProgName() override;

  // The dialog's result: IDOK (1) or IDCANCEL (2).
  int DoModal();
  // Fills the controls from the members (run by DoModal before showing).
  bool OnInitDialog();
  // Takes the name; a name with a blank is refused and the dialog stays open.
  void OnOK();
  void OnCancel();
  // The longest name of the current controller family.
  static int MaxNameLength();

  bool m_bRegister = false;
  QLineEdit* m_edtName = nullptr;
  QString m_strName;

 private:
  QLabel* m_label = nullptr;
};
