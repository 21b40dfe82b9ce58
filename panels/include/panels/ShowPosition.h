#pragma once
// CShowPosition: the position plot panel. It polls the positions of two axes
// of the connected controller and draws the path they describe as a curve on
// the motion designer's plot surface; the user picks the axes, the grid
// division per axis and the update time, pans with the mouse and zooms with
// the wheel (or Ctrl-drag); a tip on the newest point shows its coordinates.
//
// The arithmetic is plain functions (ParsePositionPlotConfig,
// AppendPathPoint, StepFromDivisor), the polling one PollTimer (timer 35).

#include "link/JobReplyReceiver.h"
#include "motiondesigner/PlotArea.h"
#include "panels/PanelLink.h"
#include "panels/PanelWidgets.h"
#include "panels/PollTimer.h"
#include "platform/docview/View.h"

#include <QPoint>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace panels {

inline constexpr int ID_TIMER_POSITION_POLL = 35;
inline constexpr int kMaxPathPoints = 30001;
inline constexpr int kMinUpdateMs = 15;
inline constexpr int kMaxUpdateMs = 1000;

// The axis configuration of the position plot from the worker's axis query
// (items "command;answer"): names for X and for Y (none for Y with one
// axis), the two factors (0 counts as 1) and the start position.
struct PositionPlotConfig {
  int axes = 0;
  QStringList namesX;
  QStringList namesY;
  double factorX = 1.0;
  double factorY = 1.0;
  motiondesigner::CDoublePoint start;
};
PositionPlotConfig ParsePositionPlotConfig(const QStringList& items, int family);

// Appends a point unless it equals the last one; beyond kMaxPathPoints the
// oldest goes. True when appended.
bool AppendPathPoint(QVector<motiondesigner::CDoublePoint>& curve, motiondesigner::CDoublePoint point);

// The plot step of a divisor box (display units) and its factor: the whole
// controller steps, at least 1; nothing for a text that is no number above 0.
std::optional<double> StepFromDivisor(const QString& box, double factor);

class CShowPosition : public platform::View, public comlink::JobReplyReceiver {
  Q_OBJECT
 public:
  explicit CShowPosition(JobPoster& poster = AppJobPoster());
  ~CShowPosition() override;

  void OnInitialUpdate() override;
  void OnAxisInfoReply(unsigned char status, const QStringList* items) override;
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;

  // "Set": the steps from the divisor boxes, stored as ScaleX / ScaleY.
  // False (with a message) when a box holds no number above 0.
  bool OnSet();
  // "Clear View": the next positions start a new path.
  void OnClearView();
  // One wheel notch at a pointer position (zoomOut: toward the user).
  void WheelZoom(QPoint pointer, bool zoomOut);
  // The tip's text: "X = x, Y = y" with the axis names and positions.
  QString TipText() const;

  PanelLink& Link() { return m_link; }
  const PollTimer& Poll() const { return m_poll; }
  bool IsPlotActive() const { return m_bPlotActive; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  motiondesigner::CPlotArea m_plot;
  int m_nAxes = 0;
  std::array<double, 2> m_adFactor{1.0, 1.0};
  QString m_strPosX;
  QString m_strPosY;
  QComboBox* m_comboX = nullptr;
  QComboBox* m_comboY = nullptr;
  QSpinBox* m_spinInterval = nullptr;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void buildControls();
  void setTexts();
  // A column of the control strip, distances from the right edge.
  struct StripColumn {
    int fromRight;  // as drawn
    int width;      // as its widest text needs, at least as drawn
    int right;
    int left;
  };
  std::vector<StripColumn> stripColumns() const;
  static int anchorWidth(int fromRight);
  int stripWidth() const;
  void layoutControls();
  void applyConfiguration(const PositionPlotConfig& config);
  void postPositions();
  void onAxisChosen(int axis);
  void onPositions(const comlink::JobReply& reply);
  void onFactor(int axis, const comlink::JobReply& reply);
  void setDivisorBoxes(double scaleX, double scaleY);
  void closeFrame();

  PanelLink m_link;
  WindowTimerPort m_timers;
  PollTimer m_poll;
  bool m_bPlotActive = false;
  bool m_bMoved = true;
  QPoint m_ptLast;
  QLineEdit* m_editDivX = nullptr;
  QLineEdit* m_editDivY = nullptr;
  QPushButton* m_btnClose = nullptr;
  QPushButton* m_btnSet = nullptr;
  QPushButton* m_btnClear = nullptr;
  std::array<QLabel*, 5> m_labels{};
};

}  // namespace panels
