#include "screendesigner/DesignerClasses.h"

#include "screendesigner/HMIDesignerDoc.h"
#include "screendesigner/WidgetDrawing.h"

#include <QPainter>

namespace screendesigner {
namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 480;

float zoomOf(const platform::Document* document) {
  const auto* screen = qobject_cast<const CHMIDesignerDoc*>(document);
  return screen ? screen->m_fZoomX : 1.0f;
}

}  // namespace

CHMIDesigner::CHMIDesigner(QWidget* parent) : platform::View(parent) {
  setObjectName(QStringLiteral("236"));
  setAccessibleName(QStringLiteral("HMI Designer"));
}

QSize CHMIDesigner::sizeHint() const {
  const float zoom = zoomOf(GetDocument());
  return QSize(static_cast<int>(kScreenWidth * zoom), static_cast<int>(kScreenHeight * zoom));
}

void CHMIDesigner::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (const auto* screen = qobject_cast<const CHMIDesignerDoc*>(GetDocument())) DrawScreen(*screen, painter);
}

shell::TemplateClasses ScreenDesignerClassesFor(unsigned templateId) {
  if (templateId != IDR_HMI_DESIGNER) return {};
  return {[] { return std::make_unique<CHMIDesignerDoc>(); }, [] { return new CHMIDesigner; }};
}

}  // namespace screendesigner
