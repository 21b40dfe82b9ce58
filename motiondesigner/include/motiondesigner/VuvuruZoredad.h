#pragma once
// CVuvuruZoredad: the view of a motion document. The plot area takes the
// upper part; a strip of 126 pixels along the bottom holds the buttons
// (Generate 1367, Delete 1368, Set 1370, Close 1371, Centre 1372), the
// divider field 1373, the axis boxes 1374/1375 and the info fields 1378 to
// 1382. The view keeps the user-interface state of the designer: tool,
// selection, navigation (centre, zoom band, move, edge scrolling, wheel),
// and talks to the controller: the axis query when it opens (and again when
// the controller family is switched) and the position job when the drawing
// is cleared. Until the axis configuration is applied it draws no plot and
// ignores the mouse.

#include "link/JobReplyReceiver.h"
#include "motiondesigner/AxisConfig.h"
#include "motiondesigner/MyTracker.h"
#include "motiondesigner/PathEdit.h"
#include "motiondesigner/PlotArea.h"
#include "platform/docview/View.h"

#include <QPointer>

#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class CMainFrame;

namespace platform {
class WindowTimers;
}

namespace motiondesigner {

class CMotionDoc;

class CVuvuruZoredad : public platform::View, public comlink::JobReplyReceiver {
  Q_OBJECT
 public:
  CVuvuruZoredad();
  ~CVuvuruZoredad() override;

  CMotionDoc* GetDocument() const;
  QSize sizeHint() const override;
  void OnInitialUpdate() override;

  // ---- Replies of the worker ----
  void OnAxisInfoReply(unsigned char status, const QStringList* items) override;
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;

  // ---- Operations shared with the editing tools ----
  void ShowSelection(int index);
  void ClearInfo();
  void ShowObjectCount();
  // Deletes every element of the document (sets its modified flag).
  void ClearAll();
  // The Set button: the divider field's number becomes the X step (half of
  // it the Y step), stored as MCScaleX / MCScaleY. A field that holds no
  // number above 0 is refused with a message. False when refused.
  bool OnScaleSet();
  void OnCenterView();
  // The Delete button: clears the drawing and reads the start position;
  // unsaved work is offered for saving first (Cancel keeps it).
  void OnClearDrawing();
  // The Generate button: the program text opens as a new program document.
  void OnGenerate();
  // Asks the worker for the axis configuration (500 ms answer time-out for
  // that query only); without a worker the built-in list applies.
  void RequestAxisConfiguration();
  // One wheel notch at a pointer position (zoomOut: toward the user).
  void WheelZoom(QPoint pointer, bool zoomOut);
  // The zoom band's end: the rectangle the user dragged (any corner order).
  void ApplyZoomBand(const platform::TrackRect& band);
  // One tick of the edge-scrolling timers 40..43.
  void OnScrollTimer(int timerId);
  // The editing commands and handlers of the path.
  void OnQuickArc(int kind);
  void OnDeleteElement();
  // Replace the drawing by an HPGL or DXF drawing; unsaved work is offered
  // for saving first. The drawing changes only when the file yields
  // elements; the view then shows the whole path. False when nothing was
  // imported.
  bool OnImportHpgl();
  bool OnImportDxf();
  int SelectedElement() const;  // -1 without a shown selection

  int Tool() const { return m_nTool; }
  // One of the edge-scrolling timers runs.
  bool IsEdgeScrolling() const;
  bool IsConfigured() const { return m_bConfigured; }
  QString NumberFormat() const { return QStringLiteral("%0.") + QString::number(m_nDecimals) + QLatin1Char('f'); }

  CPlotArea m_plot;
  bool m_bConfigured = false;
  bool m_bLineArmed = false;
  double m_dFactorX = 1.0;
  double m_dFactorY = 1.0;
  int m_nAxisCount = 0;
  int m_nDecimals = 0;  // the number format "%0.<d>f"
  bool m_bInterpolation = false;
  QPoint m_ptMoveStart;
  int m_nTool = TOOL_SELECT;
  // The family the axis names were read for.
  int m_nFamily = -1;

  QComboBox* m_wndAxisX = nullptr;
  QComboBox* m_wndAxisY = nullptr;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  // The designer's keys (Ctrl+A, Ctrl+Z, Ctrl+M, Ctrl+L, Delete) win over
  // the main frame's shortcuts while the designer has the focus.
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void buildControls();
  void layoutControls();
  void setCaptions();
  void registerCommands();
  void applyConfiguration(const AxisConfig& config);
  void setTool(int tool, bool clearSelection);
  void hideSelection();
  void updateEdgeTimers(QPoint point, unsigned flags);
  void resetRubberToOrigin();
  void onSubWindowActivated();
  void closeFrame();
  // The command of a designer key, 0 for none.
  static int AcceleratorCommand(const QKeyEvent* event);
  QString formatNumber(double value) const;
  QToolBar* motionBar() const;
  bool pressGrip(QPoint point, unsigned flags);
  void selectAt(QPoint point);
  void insertAt(QPoint point);
  void appendRubberLine(QPoint point);
  void dragGripTo(QPoint point, unsigned flags);
  void editSelected(unsigned flags);
  void setModified();
  bool importDrawing(bool dxf);
  void clearAndReadPosition();
  // Scales and centres the plot so that the whole path shows.
  void fitViewToPath();

  QPushButton* m_btnGenerate = nullptr;
  QPushButton* m_btnClear = nullptr;
  QPushButton* m_btnSet = nullptr;
  QPushButton* m_btnClose = nullptr;
  QPushButton* m_btnCenter = nullptr;
  QLabel* m_lblDivider = nullptr;
  QLineEdit* m_editDivider = nullptr;
  std::array<QLineEdit*, 5> m_info{};  // 1378..1382
  std::unique_ptr<platform::WindowTimers> m_timers;
  CMyTracker m_tracker;
  int m_nSelected = -1;
  // Editing state: the grip pressed, a grip drag running, the hits of the
  // last selecting click and the cursor cycling through them.
  Grip m_nGrip = Grip::None;
  bool m_bDragging = false;
  HitList m_aHits;
  int m_nHitCursor = 0;
  HitRegion m_rgnSelected;
  CDoublePoint m_ptArcMid;
  bool m_bMoveGrabbedPoint = true;
  // An import waits for the axes' position: its start is moved there and
  // the drawing stays modified.
  bool m_bImportPending = false;
};

// Shows the motion tool bar while a designer is the active window, hides it
// otherwise.
void ShowMotionBarForActiveWindow(CMainFrame& frame);

}  // namespace motiondesigner
