#pragma once
// The widgets of a screen drawn once at the surface's size and zoom, then
// copied from that picture for as long as no record and not the zoom has
// changed: a repaint of the whole surface (a scroll, a dragged frame, a
// window moved over it) costs a copy of pixels instead of drawing every
// widget with its gradients, halos and text again.

#include "screendesigner/Widgets.h"

#include <QImage>
#include <QRect>

#include <array>
#include <optional>

namespace screendesigner {

class CHMIDesignerDoc;

class WidgetLayer {
 public:
  // Draws the document's widgets into the painter's clip of the client
  // area, whose background the caller has filled white.
  void Draw(const CHMIDesignerDoc& doc, QPainter& painter, const QRect& client);

 private:
  // What the picture was drawn from: every record, the zoom and the size.
  struct Source {
    Source(const CHMIDesignerDoc& doc, const QSize& size);
    bool Matches(const CHMIDesignerDoc& doc, const QSize& size) const;

    std::array<CWdgButton, 32> buttons;
    std::array<CWdgTgButton, 32> tgButtons;
    std::array<CWdgLabel, 50> labels;
    std::array<CWdgEdit, 50> edits;
    std::array<CWdgCombo, 50> combos;
    std::array<CWdgProgress, 50> progress;
    std::array<CWdgSlider, 50> sliders;
    std::array<CWdgImage, 50> images;
    float zoom;
    QSize size;
  };

  void Redraw(const CHMIDesignerDoc& doc, const QRect& client);

  std::optional<Source> m_source;
  QImage m_picture;
};

}  // namespace screendesigner
