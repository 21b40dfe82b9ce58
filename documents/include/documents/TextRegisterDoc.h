#pragma once
// The text registers of a controller (".art"): one text per register and a
// one-line comment per register.

#include "platform/docview/Document.h"

#include <QStringList>

namespace documents {

class CTextRegisterDoc : public platform::Document {
  Q_OBJECT
 public:
  QStringList m_astrValues;    // the file's value lines
  QStringList m_astrComments;  // the file's comment part

  // Received text registers of a named program take the program's name.
  void SetTitle(const QString& title) override;
  bool OnOpenDocument(const QString& path) override;
  int GetMenuBitmapLayout() const override { return 6; }

 protected:
  bool ReadFile(const QByteArray& bytes, QString* errorText) override;
  std::optional<QByteArray> WriteFile(QString* errorText) override;

 private:
  QString m_openingPath;
};

}  // namespace documents
