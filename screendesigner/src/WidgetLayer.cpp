#include "WidgetLayer.h"

#include "screendesigner/HMIDesignerDoc.h"
#include "screendesigner/WidgetDrawing.h"

#include <QPainter>

namespace screendesigner {
namespace {

// Beyond this many pixels (a large screen at a high zoom) a kept picture
// would cost more memory than drawing costs time.
constexpr qint64 kMaxPicturePixels = qint64{16} * 1024 * 1024;

// The picture the painter draws on, when pixels can be copied to and from
// it one for one.
const QImage* pixelTarget(const QPainter& painter, const QRect& client) {
  const QPaintDevice* device = painter.device();
  if (!device || device->devType() != QInternal::Image) return nullptr;
  if (painter.deviceTransform().type() > QTransform::TxTranslate) return nullptr;
  if (qint64{client.width()} * client.height() > kMaxPicturePixels) return nullptr;
  const auto* image = static_cast<const QImage*>(device);
  return image->depth() == 32 ? image : nullptr;
}

// The target's pixels in the painter's (logical) coordinates.
QRect targetArea(const QImage& target, const QPainter& painter) {
  return painter.deviceTransform().inverted().mapRect(target.rect());
}

}  // namespace

WidgetLayer::Source::Source(const CHMIDesignerDoc& doc)
    : buttons(doc.m_aButtons),
      tgButtons(doc.m_aTgButtons),
      labels(doc.m_aLabels),
      edits(doc.m_aEdits),
      combos(doc.m_aCombos),
      progress(doc.m_aProgress),
      sliders(doc.m_aSliders),
      images(doc.m_aImages),
      zoom(doc.m_fZoomX) {}

bool WidgetLayer::Source::Matches(const CHMIDesignerDoc& doc) const {
  return zoom == doc.m_fZoomX && buttons == doc.m_aButtons && tgButtons == doc.m_aTgButtons &&
         labels == doc.m_aLabels && edits == doc.m_aEdits && combos == doc.m_aCombos &&
         progress == doc.m_aProgress && sliders == doc.m_aSliders && images == doc.m_aImages;
}

void WidgetLayer::Draw(const CHMIDesignerDoc& doc, QPainter& painter, const QRect& client) {
  const QImage* target = pixelTarget(painter, client);
  if (!target) {
    DrawScreen(doc, painter);
    return;
  }
  const QRect whole = targetArea(*target, painter);
  const QRegion area = (painter.hasClipping() ? painter.clipRegion() : QRegion(whole)) & (whole & client);
  Follow(doc, client.size());
  const QRegion areaInPicture = area.translated(-client.topLeft());
  if (!area.isEmpty() && areaInPicture.subtracted(m_kept).isEmpty()) {
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& part : area) painter.drawImage(part.topLeft(), m_picture, part.translated(-client.topLeft()));
    painter.restore();
    return;
  }
  if (whole == client && area == QRegion(client)) {
    // The whole surface on a picture of its size: the clip adds nothing,
    // and without one the rasterizer draws thin lines as it always has on
    // the whole surface (under a clip a few pixels come out a shade off).
    painter.save();
    painter.setClipping(false);
    DrawScreen(doc, painter);
    painter.restore();
  } else {
    DrawScreen(doc, painter);
  }
  Keep(*target, painter, client, areaInPicture);
}

void WidgetLayer::Follow(const CHMIDesignerDoc& doc, const QSize& clientSize) {
  if (!m_source || !m_source->Matches(doc)) {
    m_source.emplace(doc);
    m_drawn = m_kept = QRegion();
  }
  if (clientSize != m_clientSize) {
    // A picture of another size is of no more use: its memory is given
    // back now rather than when the next picture is kept.
    m_clientSize = clientSize;
    m_drawn = m_kept = QRegion();
    m_picture = QImage();
  }
}

void WidgetLayer::Keep(const QImage& target, const QPainter& painter, const QRect& client, const QRegion& drawn) {
  // What is drawn for the first time since a change is only drawn: a screen
  // just opened or zoomed shows as soon as drawing allows.
  const QRegion again = drawn.intersected(m_drawn).subtracted(m_kept);
  m_drawn += drawn;
  if (again.isEmpty()) return;
  if (m_picture.size() != m_clientSize || m_picture.format() != target.format()) {
    m_picture = QImage(m_clientSize, target.format());
  }
  const QTransform toTarget = QTransform::fromTranslate(client.left(), client.top()) * painter.deviceTransform();
  QPainter picture(&m_picture);
  picture.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& part : again) picture.drawImage(part.topLeft(), target, toTarget.mapRect(part));
  picture.end();
  m_kept += again;
}

}  // namespace screendesigner
