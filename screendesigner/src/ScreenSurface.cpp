#include "screendesigner/ScreenSurface.h"

#include "screendesigner/DesignerIds.h"
#include "screendesigner/HMIDesignerDoc.h"
#include "screendesigner/WidgetDrawing.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

namespace screendesigner {

QImage RenderScreen(const CHMIDesignerDoc& doc, const QRect& area) {
  QImage image(area.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.translate(-area.topLeft());
  painter.setClipRect(area);
  DrawScreen(doc, painter);
  if (doc.m_bSelected) doc.m_snap.DrawFrame(painter);
  return image;
}

CScreenSurface::CScreenSurface(QWidget* parent) : QWidget(parent) {
  setObjectName(QString::number(IDC_HMI_SCREEN));
  setAccessibleName(QStringLiteral("Screen"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
}

void CScreenSurface::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  if (!m_pDoc) {
    painter.fillRect(area, Qt::white);
    return;
  }
  painter.drawImage(area.topLeft(), RenderScreen(*m_pDoc, area));
}

}  // namespace screendesigner
