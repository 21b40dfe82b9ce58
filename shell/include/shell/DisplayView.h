#pragma once
// A static control that paints itself through a drawing engine in one of
// three modes: a plot of integer samples (0), a direction dial with an arc
// (1) and an operator screen made of widgets (2). Every paint builds the
// whole picture in an image and copies it to the control in one step.
//
// The owner sets the engine's fields directly and calls update() on the
// view. The geometry of the plot and of the dial are plain functions, so
// they are tested without a window.

#include <QLabel>
#include <QLineF>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

class QImage;
class QPainter;

namespace shell {

// What mode 2 draws: an operator screen. The screen document implements it
// and is attached as the engine's data; the shell knows nothing else of it.
class ScreenSource {
 public:
  virtual ~ScreenSource() = default;
  // Draws the screen's widgets, lowest first, onto a white area of the
  // given client rectangle.
  virtual void DrawWidgets(QPainter& painter, const QRect& client) const = 0;
  // Draws the selection frame over the finished picture, on the control
  // itself, when the screen has a selection; nothing otherwise.
  virtual void DrawSelectionFrame(QPainter& painter) const = 0;
};

// --- sample plot --------------------------------------------------------------
struct SamplePlotGeometry {
  QList<QLineF> grid;      // 19 horizontal lines
  QLineF centreLine;
  QLineF verticalAxis;     // at x = 30
  QList<QLineF> segments;  // one per sample, in client coordinates
};

// The plot in a w x h client area. Sample s lies s * (h / 2) / fullScale
// pixels below the top edge (the full scale on the centre line); sample i
// ends a segment at x = 32 + i * (w - 32) / n, the first segment being a flat
// stub left of x = 32. The scale is worked out in floating point; a plot
// less than 2 pixels high gives nothing at all, a full scale below 1 gives
// no segments.
SamplePlotGeometry SamplePlotOf(const QList<qint32>& samples, int fullScale, int w, int h);

// --- dial ---------------------------------------------------------------------
struct DialLabelSizes {
  QSizeF deg90, deg180, deg0, deg270;  // "90°", "180°", "0/360°", "270°"
};

struct DialGeometry {
  QLineF horizontal;
  QLineF vertical;
  QRectF frame;
  QPointF label90, label180, label0, label270;  // top left of each label
  QRectF circle;
  // The arc, in degrees counted counter-clockwise from the right-hand
  // horizontal: where it starts and how far it runs (negative: clockwise).
  double arcStart = 0.0;
  double arcSpan = 0.0;
};

// The sweep with its sign forced by the direction: positive for clockwise,
// negative for counter-clockwise (the engine stores it back).
double ForcedSweep(double sweep, bool clockwise);

// The dial in a w x h client area at display scale sx, sy. start is counted
// counter-clockwise from the right-hand horizontal; sweep is taken by its
// size, the direction alone decides where the arc runs.
DialGeometry DialGeometryOf(int w, int h, double sx, double sy, const DialLabelSizes& labels,
                            double start, double sweep, bool clockwise);

}  // namespace shell

class CDisplayEngine {
 public:
  // A null target stores nothing and gives false.
  bool Attach(QWidget* target, shell::ScreenSource* data);

  // The whole picture of a client area of this size, background included.
  QImage Render(const QSize& size);

  // Draws the background of the mode and the mode's picture.
  bool Paint(QPainter& graphics, int left, int top, int right, int bottom);
  bool DrawSamples(QPainter& graphics, int left, int top, int right, int bottom);
  bool DrawDial(QPainter& graphics, int left, int top, int right, int bottom);
  bool DrawScreen(QPainter& graphics, int left, int top, int right, int bottom);

  QPointer<QWidget> m_pTarget;                 // the window painted; null until attached
  shell::ScreenSource* m_pData = nullptr;     // mode 2: the screen drawn
  QList<qint32> m_aSamples;                   // mode 0, oldest first
  int m_nFullScale = 0;                       // mode 0: the value on the centre line
  float m_fStartAngle = 0.0f;                 // mode 1, degrees counter-clockwise
  float m_fSweepAngle = 0.0f;                 // mode 1, degrees
  bool m_bClockwise = false;                  // mode 1
  int m_nMode = 0;                            // 0 plot, 1 dial, 2 operator screen
};

class CDisplayView : public QLabel {
  Q_OBJECT
 public:
  explicit CDisplayView(QWidget* parent = nullptr);

  CDisplayEngine m_engine;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
