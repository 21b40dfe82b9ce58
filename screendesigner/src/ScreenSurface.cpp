/*
 * Draws the designed screen through a display engine, either into a free-standing image or onto a
 * widget. RenderScreen sets up a temporary engine for one document, while CScreenSurface keeps an
 * engine that Attach binds to a document. Both hand over to renderArea, so the two pictures go
 * through the same drawing steps.
 */
#include "screendesigner/ScreenSurface.h"

#include "screendesigner/DesignerIds.h"
#include "screendesigner/HMIDesignerDoc.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

namespace screendesigner {
namespace {

constexpr int kScreenMode = 2;

// The engine's picture of the area, the frame drawn into it.
QImage renderArea(CDisplayEngine& engine, const QSize& client, const QRect& area) {
  QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Shifts the origin so the engine can go on painting in surface coordinates while the area lands
  // at the image's top left.
  painter.translate(-area.topLeft());
  painter.setClipRect(area);
  engine.Paint(painter, 0, 0, client.width(), client.height());
  if (engine.m_pData) engine.m_pData->DrawSelectionFrame(painter);
  return image;
}

}  // namespace

QImage RenderScreen(CHMIDesignerDoc& doc, const QRect& area, const QSize& surface) {
  CDisplayEngine engine;
  engine.m_pData = &doc;
  engine.m_nMode = kScreenMode;
  // QRect's right() is left + width - 1, hence the + 1: an area at (10, 20) of 100 by 50 gives 110
  // by 70.
  return renderArea(engine, surface.isEmpty() ? QSize(area.right() + 1, area.bottom() + 1) : surface, area);
}

CScreenSurface::CScreenSurface(QWidget* parent) : CDisplayView(parent) {
  setObjectName(QString::number(IDC_HMI_SCREEN));
  setAccessibleName(QStringLiteral("Screen"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  m_engine.m_nMode = kScreenMode;
}

void CScreenSurface::Attach(CHMIDesignerDoc* doc) { m_engine.Attach(this, doc); }

void CScreenSurface::paintEvent(QPaintEvent* event) {
  const QRect area = event->rect();
  QPainter painter(this);
  if (m_engine.m_pTarget != this || !m_engine.m_pData) {
    painter.fillRect(area, Qt::white);
    return;
  }
  painter.drawImage(area.topLeft(), renderArea(m_engine, size(), area));
}

}  // namespace screendesigner
