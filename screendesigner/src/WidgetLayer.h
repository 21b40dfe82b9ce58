#pragma once
// The widgets of a screen kept as a picture of the surface, for as long as
// no record and not the zoom has changed: a repaint (a scroll, a dragged
// frame, a window moved over the surface) copies pixels instead of drawing
// every widget with its gradients, halos and text again.
//
// The picture is filled from the paints themselves, and only where a part
// of the surface is painted a second time since the last change: the first
// paint after opening, a change or a zoom costs no more than drawing, and
// every kept pixel is the one that drawing produced.

#include "screendesigner/Widgets.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <array>
#include <optional>

class QPainter;

namespace screendesigner {

class CHMIDesignerDoc;

class WidgetLayer {
 public:
  // Draws the document's widgets into the painter's clip of the client
  // area, whose background the caller has filled white.
  void Draw(const CHMIDesignerDoc& doc, QPainter& painter, const QRect& client);

 private:
  // What the widgets are drawn from: every record and the zoom.
  struct Source {
    explicit Source(const CHMIDesignerDoc& doc);
    bool Matches(const CHMIDesignerDoc& doc) const;

    std::array<CWdgButton, 32> buttons;
    std::array<CWdgTgButton, 32> tgButtons;
    std::array<CWdgLabel, 50> labels;
    std::array<CWdgEdit, 50> edits;
    std::array<CWdgCombo, 50> combos;
    std::array<CWdgProgress, 50> progress;
    std::array<CWdgSlider, 50> sliders;
    std::array<CWdgImage, 50> images;
    float zoom;
  };

  // Forgets what was painted and kept when the records, the zoom or the
  // client's size are no longer those it was painted from.
  void Follow(const CHMIDesignerDoc& doc, const QSize& clientSize);
  // Keeps from the target what was just drawn where it was drawn before.
  void Keep(const QImage& target, const QPainter& painter, const QRect& client, const QRegion& drawn);

  std::optional<Source> m_source;
  QSize m_clientSize;
  // In client coordinates: what was drawn since the last change, and the
  // part of the picture that holds it.
  QRegion m_drawn;
  QRegion m_kept;
  QImage m_picture;
};

}  // namespace screendesigner
