#pragma once
// The parameter list of a QTV or ZRB/YKD controller (".apa"): the values of
// one or more axis sets and one help comment per parameter. The document
// keeps the file's lines for its view's first fill; the view's grid is
// what gets saved.

#include "documents/RegisterListDoc.h"

#include <QStringList>

namespace documents {

class CParameterDoc : public CValueListDoc {
  Q_OBJECT
 public:
  // Received parameters of a named program take the program's name.
  void SetTitle(const QString& title) override;
  // The document menu with Edit > Add and Remove Parameterset.
  platform::MenuDefinition GetDefaultMenu() override;
  int GetMenuBitmapLayout() const override { return 4; }

 protected:
  bool ReadFile(const QByteArray& bytes, QString* errorText) override;
  std::optional<QByteArray> WriteFile(QString* errorText) override;
};

}  // namespace documents
