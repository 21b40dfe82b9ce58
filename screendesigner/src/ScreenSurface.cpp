#include "screendesigner/ScreenSurface.h"

#include "screendesigner/DesignerIds.h"
#include "screendesigner/HMIDesignerDoc.h"
#include "screendesigner/WidgetDrawing.h"

#include <QImage>
#include <QPainter>

namespace screendesigner {

QImage RenderScreen(const CHMIDesignerDoc& doc, const QSize& size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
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
  (void)event;
  QPainter painter(this);
  if (!m_pDoc) {
    painter.fillRect(rect(), Qt::white);
    return;
  }
  painter.drawImage(0, 0, RenderScreen(*m_pDoc, size()));
}

}  // namespace screendesigner
