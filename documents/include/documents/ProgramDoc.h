#pragma once
// The document of a QTV or ZRB/YKD program: the lines and the comment part of
// an ".apr" file as read, which its view takes over in its initial update.
// Saving writes the file from the view's grid.

#include "platform/docview/Document.h"

#include <QStringList>

class CTavriloCommView;

class CTavriloCommDoc : public platform::Document {
  Q_OBJECT
 public:
  CTavriloCommDoc() = default;

  QStringList m_astrLines;
  QStringList m_astrComments;

  // A received or generated program being handed over is titled with the
  // program's name (when it has one).
  void SetTitle(const QString& title) override;
  platform::MenuDefinition GetDefaultMenu() override;
  int GetMenuBitmapLayout() const override { return 2; }

 protected:
  bool ReadFile(const QByteArray& bytes, QString* errorText) override;
  std::optional<QByteArray> WriteFile(QString* errorText) override;

 private:
  CTavriloCommView* ProgramView() const;
};
