#pragma once
// What the controller panels of the QTV and ZRB/YKD families share beyond
// the panel scheme: the controller family, the texts of their controls from
// the string table, and the close of a panel's frame from the event loop.

#include "PanelControls.h"
#include "platform/StringTable.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/View.h"
#include "shell/TavriloCommApp.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

#include <span>
#include <utility>

namespace panels::support {

inline int ControllerType() {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  return app ? app->m_nControllerType.load() : 0;
}

inline double ScaleX() {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  return app ? app->m_dScaleX : 1.0;
}

// Sets the text of a label, button or group box (and its accessible name).
inline void SetControlText(QWidget* widget, const QString& text) {
  if (!widget) return;
  if (auto* b = qobject_cast<QAbstractButton*>(widget)) b->setText(text);
  else if (auto* l = qobject_cast<QLabel*>(widget)) l->setText(text);
  else if (auto* g = qobject_cast<QGroupBox*>(widget)) g->setTitle(text);
  widget->setAccessibleName(text);
}

// The texts of a table of (control id, string id).
inline void ApplyTexts(QWidget* panel, std::span<const std::pair<int, unsigned>> texts) {
  for (const auto& [id, stringId] : texts) {
    SetControlText(controls::control<QWidget>(panel, id), platform::LoadResString(stringId));
  }
}

// A read-only value field in black on white.
inline void WhiteField(QWidget* field) {
  QPalette white = field->palette();
  white.setColor(QPalette::Base, Qt::white);
  white.setColor(QPalette::Text, Qt::black);
  field->setPalette(white);
}

// Closes the view's frame once the reply handler has returned.
inline void CloseFrameLater(platform::View* view) {
  if (platform::MdiChildFrame* frame = view->GetParentFrame()) {
    QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
  }
}

}  // namespace panels::support
