#pragma once
// The small dialog in which the user picks a parameter set (module number
// and axis number) before a set is added or deleted. The caller sets the
// caption and reads the chosen set after OK.

#include <QDialog>
#include <QString>

class QLabel;
class QSpinBox;

namespace documents {

inline constexpr unsigned IDS_SELECT_PARAMETER_SET = 10870;

class CAddDelPar : public QDialog {
  Q_OBJECT
 public:
  explicit CAddDelPar(QWidget* parent = nullptr);

  QString m_strTitle;                  // the caption, set before DoModal
  QString m_strSet = QStringLiteral("1.1");  // module, point, axis
  int m_nModule = 1;
  int m_nAxis = 1;

  // IDOK or IDCANCEL.
  int DoModal();

  // The module's spin moved (module 1..32) or the axis's (axis 1..4).
  void OnModuleChanged(int module);
  void OnAxisChanged(int axis);

 private:
  void OnInitDialog();
  void showSet();

  QSpinBox* m_module = nullptr;
  QSpinBox* m_axis = nullptr;
  QLabel* m_set = nullptr;
};

}  // namespace documents
