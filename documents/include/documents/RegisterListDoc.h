#pragma once
// What the parameter, register and text-register documents share: the
// value lines and the comment part of the file they were opened from, kept
// for their view's first fill, and the title of handed-over data.

#include "platform/docview/Document.h"

#include <QStringList>

namespace documents {

// The title of a new document: the received program's name while data of
// a named program is handed over, else the given title.
QString TitleOfReceived(bool received, const QString& title);

class CValueListDoc : public platform::Document {
  Q_OBJECT
 public:
  QStringList m_astrValues;    // the file's value lines
  QStringList m_astrComments;  // the file's comment part

  // Remembers the path: how comment lines are read depends on it.
  bool OnOpenDocument(const QString& path) override;

 protected:
  const QString& OpeningPath() const { return m_openingPath; }

 private:
  QString m_openingPath;
};

}  // namespace documents
