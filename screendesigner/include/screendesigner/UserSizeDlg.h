#pragma once
// CHMIUserSize (dialog 256): the user-defined screen size, width and height
// in digits only, preset 1280 x 768. OK takes sizes from 1 to 4096 only.

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;

namespace screendesigner {

inline constexpr int kMaxUserScreenSize = 4096;

// The size the two texts give, or none when either is empty, 0 or beyond
// 4096.
std::optional<QSize> UserScreenSize(const QString& width, const QString& height);

class CHMIUserSize : public QDialog {
  Q_OBJECT
 public:
  explicit CHMIUserSize(QWidget* parent = nullptr);

  void accept() override;

  QLineEdit* m_editWidth = nullptr;
  QLineEdit* m_editHeight = nullptr;
  QString m_strWidth;
  QString m_strHeight;
};

}  // namespace screendesigner
