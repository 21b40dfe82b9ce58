#pragma once
// CHMIDesigner: the view of an operator-screen document (template 110).
// The screen is drawn on a surface (control 2482) inside a scroll area; the
// user places widgets of the kind marked in the design bar's palette (a
// click gives 100 x 25, a drag the rectangle dragged), selects them, moves
// and resizes them with the document's snap tracker, edits them in the
// property grid, copies, deletes and pastes them through the main window's
// widget clipboard, sets the screen size and the zoom, generates a WXP
// program from the screen and previews it on a WXP controller.
//
// Coordinates: design pixels are the records' (zoom 1); the surface's
// pixels are design pixels times the zoom. The surface scrolls inside the
// view, so mouse positions on it and the tracker rectangle are always
// surface pixels and no scroll position enters the arithmetic.

#include "link/JobReplyReceiver.h"
#include "platform/docview/View.h"
#include "screendesigner/WidgetArrays.h"
#include "transfer/WxpServices.h"

#include <QPointer>

#include <array>
#include <optional>

class CMainFrame;
class QDockWidget;
class QScrollArea;

namespace platform {
class MdiChildFrame;
}

namespace screendesigner {

class CHMIBar;
class CScreenSurface;

// The zoom factors of the commands 33131-33137.
inline constexpr std::array<float, 7> kZoomFactors = {0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 4.0f};

// The program name of a screen title: the title less a trailing ".vnHmi".
QString ProgramNameOfTitle(const QString& title);

// The Preview sends the screen through the WXP engine (transfer::CWxp),
// which takes the screen text from this view as a ScreenPreviewSource.
class CHMIDesigner : public platform::View,
                     public comlink::JobReplyReceiver,
                     public transfer::ScreenPreviewSource {
  Q_OBJECT
 public:
  explicit CHMIDesigner(QWidget* parent = nullptr);
  ~CHMIDesigner() override;

  void OnInitialUpdate() override;
  void OnUpdate(platform::View* sender, int hint) override;
  QSize sizeHint() const override;

  // ---- Mouse (surface pixels) ----
  void OnLButtonDown(QPoint point);
  void OnMouseMove(QPoint point);
  void OnLButtonUp(QPoint point);
  // Escape while dragging.
  void OnCancelTracking();

  // ---- Commands ----
  void OnEditCopy();
  void OnEditDelete();
  void OnEditPaste();
  void OnScreenSize(int commandId);
  void OnZoom(int commandId);
  void OnGenerate();
  // The Preview button was pressed or released.
  void OnPreview();
  // UM_FRAME_CLOSING: a closing frame ends its preview.
  void OnStopPreview();
  // The program ends: a running preview is ended on the controller, waiting
  // at most a few seconds for the controller's answer.
  void OnApplicationQuit();
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;
  // The screen text without comments, for the preview program.
  QString PreviewScreenText() const override;

  // Fills the design bar's property grid from the selected widget.
  void FillPropertyGrid();
  // The active designer view of the main window, or null.
  static CHMIDesigner* GetActiveDesignerView();

  CHMIDesignerDoc* ScreenDoc() const { return m_pScreenDoc; }
  CHMIBar* Bar() const;
  // The main frame, null without one and while it is taken down.
  CMainFrame* mainFrame() const;
  // The main frame's design bar (its dock), or null.
  QDockWidget* designBar() const;
  CScreenSurface* Surface() const { return m_wndScreen; }
  QScrollArea* ScrollArea() const { return m_scroll; }
  WidgetRef Selection() const { return {m_nSelKind, m_nSelIndex}; }
  bool PreviewRunning() const { return m_bPreviewWanted; }

  // The program's main window (a CMainFrame; see mainFrame()).
  QPointer<QObject> m_pMainFrame;
  int m_nScreenWidth = 800;
  int m_nScreenHeight = 480;
  int m_nSelIndex = -1;
  int m_nSelKind = -1;
  int m_nScreenSize = 0;  // 0: 800 x 480, 1: 1024 x 600, 2: user-defined
  int m_nBaseWidth = 800;
  int m_nBaseHeight = 480;
  int m_nFrameWidth = 0;
  int m_nFrameHeight = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void registerCommands();
  void OnActivateView(bool activate);
  void SelectAt(QPoint point);
  void PlaceWidget(int kind, int slot, bool moved);
  void SetScreenSize(bool keepFrame);
  void deselect();
  void setHmiRectText(const QString& text);
  void repaintScreen();
  float zoom() const;
  platform::MdiChildFrame* ownFrame() const;
  void endPreview(bool postEnd);
  void previewFailed();
  void releaseExecFrame();

  CScreenSurface* m_wndScreen = nullptr;
  QScrollArea* m_scroll = nullptr;
  CHMIDesignerDoc* m_pScreenDoc = nullptr;
  // What the tracking under way is for.
  enum class Tracking { None, Place, Select };
  Tracking m_tracking = Tracking::None;
  WidgetRef m_placing;
  CRect m_placeStart;
  // The next click on a toggle button only selects it (after start and
  // after a click on empty space).
  bool m_bSkipToggleFlip = true;
  bool m_bActive = false;
  bool m_bPreviewWanted = false;
  // The engine's program send for the preview has not reported its end.
  bool m_bSendRunning = false;
  bool m_bTimeoutShown = false;
  bool m_bEndAnswered = false;
};

}  // namespace screendesigner
