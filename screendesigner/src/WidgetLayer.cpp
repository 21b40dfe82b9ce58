#include "WidgetLayer.h"

#include "screendesigner/HMIDesignerDoc.h"
#include "screendesigner/WidgetDrawing.h"

#include <QPainter>

namespace screendesigner {
namespace {

// Beyond this many pixels (a large screen at a high zoom) a kept picture
// would cost more memory than drawing costs time.
constexpr qint64 kMaxPicturePixels = qint64{16} * 1024 * 1024;

// A paint of at least a quarter of the surface is worth drawing the whole
// picture for; a smaller one (the frame of a dragged widget) is drawn
// directly while the picture is out of date.
bool worthRedrawing(const QRect& area, const QRect& client) {
  return qint64{area.width()} * area.height() * 4 >= qint64{client.width()} * client.height();
}

}  // namespace

WidgetLayer::Source::Source(const CHMIDesignerDoc& doc, const QSize& pictureSize)
    : buttons(doc.m_aButtons),
      tgButtons(doc.m_aTgButtons),
      labels(doc.m_aLabels),
      edits(doc.m_aEdits),
      combos(doc.m_aCombos),
      progress(doc.m_aProgress),
      sliders(doc.m_aSliders),
      images(doc.m_aImages),
      zoom(doc.m_fZoomX),
      size(pictureSize) {}

bool WidgetLayer::Source::Matches(const CHMIDesignerDoc& doc, const QSize& pictureSize) const {
  return zoom == doc.m_fZoomX && size == pictureSize && buttons == doc.m_aButtons &&
         tgButtons == doc.m_aTgButtons && labels == doc.m_aLabels && edits == doc.m_aEdits &&
         combos == doc.m_aCombos && progress == doc.m_aProgress && sliders == doc.m_aSliders &&
         images == doc.m_aImages;
}

void WidgetLayer::Draw(const CHMIDesignerDoc& doc, QPainter& painter, const QRect& client) {
  const QRect area = painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect() & client : client;
  const bool copyable = painter.transform().type() <= QTransform::TxTranslate &&
                        qint64{client.width()} * client.height() <= kMaxPicturePixels;
  if (!copyable || area.isEmpty()) {
    DrawScreen(doc, painter);
    return;
  }
  if (!m_source || !m_source->Matches(doc, client.size())) {
    if (!worthRedrawing(area, client)) {
      DrawScreen(doc, painter);
      return;
    }
    Redraw(doc, client);
  }
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(area.topLeft(), m_picture, area.translated(-client.topLeft()));
  painter.restore();
}

void WidgetLayer::Redraw(const CHMIDesignerDoc& doc, const QRect& client) {
  m_picture = QImage(client.size(), QImage::Format_ARGB32_Premultiplied);
  m_picture.fill(Qt::white);
  QPainter painter(&m_picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(-client.topLeft());
  DrawScreen(doc, painter);
  painter.end();
  m_source.emplace(doc, client.size());
}

}  // namespace screendesigner
