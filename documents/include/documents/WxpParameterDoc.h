#pragma once
// The parameter list of a WXP controller (".apm"): one labelled value per
// parameter of every module axis, and one help comment per parameter. The
// document keeps the file's lines for its view's first fill; the view's
// grid is what gets saved.

#include "documents/RegisterListDoc.h"

#include <QStringList>

namespace documents {

class CWXPParameterDoc : public CValueListDoc {
  Q_OBJECT
 public:
  QStringList m_astrLabels;  // the labels of the file's parameter lines

  // Received parameters of a named program take the program's name.
  void SetTitle(const QString& title) override;
  // The document menu with Edit > Add and Remove Parameterset.
  platform::MenuDefinition GetDefaultMenu() override;
  int GetMenuBitmapLayout() const override { return 5; }

 protected:
  bool ReadFile(const QByteArray& bytes, QString* errorText) override;
  std::optional<QByteArray> WriteFile(QString* errorText) override;
};

}  // namespace documents
