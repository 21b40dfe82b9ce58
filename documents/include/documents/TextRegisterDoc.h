#pragma once
// The text registers of a controller (".art"): one text per register and a
// one-line comment per register.

#include "documents/RegisterListDoc.h"

#include <QStringList>

namespace documents {

class CTextRegisterDoc : public CValueListDoc {
  Q_OBJECT
 public:
  // Received text registers of a named program take the program's name.
  void SetTitle(const QString& title) override;
  int GetMenuBitmapLayout() const override { return 6; }

 protected:
  bool ReadFile(const QByteArray& bytes, QString* errorText) override;
  std::optional<QByteArray> WriteFile(QString* errorText) override;
};

}  // namespace documents
