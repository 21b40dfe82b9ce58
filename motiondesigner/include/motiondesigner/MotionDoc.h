#pragma once
// CMotionDoc: the document of a motion path (template 109, ".mcf"). It owns
// its elements, in path order; a failed load leaves it as it was.

#include "motiondesigner/DrawObj.h"
#include "platform/docview/Document.h"

namespace motiondesigner {

class CMotionDoc : public platform::Document {
  Q_OBJECT
 public:
  CMotionDoc() = default;

  // File, View, Draw, Transmission, Controller, Windows, Help.
  platform::MenuDefinition GetDefaultMenu() override;
  int GetMenuBitmapLayout() const override { return 7; }

  DrawObjList m_objects;

 protected:
  bool ReadFile(const QByteArray& bytes, QString* errorText) override;
  std::optional<QByteArray> WriteFile(QString* errorText) override;
};

// The menu of the motion designer.
platform::MenuDefinition MotionMenu();

}  // namespace motiondesigner
