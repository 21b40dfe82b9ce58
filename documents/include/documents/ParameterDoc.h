#pragma once
// The parameter list of a QTV or ZRB/YKD controller (".apa"): the values of
// one or more axis sets and one help comment per parameter. The document
// keeps the file's lines for its view's first fill; the view's grid is
// what gets saved.

#include "platform/docview/Document.h"

#include <QStringList>

namespace documents {

class CParameterDoc : public platform::Document {
  Q_OBJECT
 public:
  QStringList m_astrValues;    // the file's value lines
  QStringList m_astrComments;  // the file's comment part

  // Received parameters of a named program take the program's name.
  void SetTitle(const QString& title) override;
  bool OnOpenDocument(const QString& path) override;
  int GetMenuBitmapLayout() const override { return 4; }

 protected:
  bool ReadFile(const QByteArray& bytes, QString* errorText) override;
  std::optional<QByteArray> WriteFile(QString* errorText) override;

 private:
  QString m_openingPath;
};

}  // namespace documents
