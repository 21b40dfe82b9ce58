#pragma once
// Docking control bars: bars that dock at any side of the main window, float
// in a window of their own, and are resized by dragging their inner edges;
// bars docked in one row share the row's length. CSizingControlBarG adds a
// gripper with a small close button while the bar is docked.

#include <QDockWidget>
#include <QSize>

class QMainWindow;

// Dock bar ids of the four sides; any other id means floating.
inline constexpr int AFX_IDW_DOCKBAR_TOP = 0xE81B;
inline constexpr int AFX_IDW_DOCKBAR_LEFT = 0xE81C;
inline constexpr int AFX_IDW_DOCKBAR_RIGHT = 0xE81D;
inline constexpr int AFX_IDW_DOCKBAR_BOTTOM = 0xE81E;
inline constexpr int AFX_IDW_DOCKBAR_FLOAT = 0xE81F;

class CSizingControlBar : public QDockWidget {
  Q_OBJECT
 public:
  explicit CSizingControlBar(QWidget* parent = nullptr);

  // Creates the bar in the frame with its caption and control id.
  virtual bool Create(const QString& name, QMainWindow* parent, int id);
  // The same with the bar's default size in every state.
  virtual bool Create(const QString& name, QMainWindow* parent, QSize defaultSize, bool gripper,
                      int id);

  int GetDlgCtrlID() const { return m_id; }
  // The dock bar the bar sits in (AFX_IDW_DOCKBAR_*), or the floating id.
  int GetDockBarId() const;
  bool IsFloating() const;
  bool IsHorzDocked() const;
  bool IsVertDocked() const;
  virtual bool ShowsGripper() const { return false; }

  QSize horizontalSize() const { return m_szHorz; }
  QSize verticalSize() const { return m_szVert; }
  QSize floatingSize() const { return m_szFloat; }
  // The smallest size of the bar in its current state.
  QSize minimumBarSize() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  static constexpr QSize kMinHorz{33, 32};
  static constexpr QSize kMinVert{33, 32};
  static constexpr QSize kMinFloat{37, 32};

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The bar changed between docked and floating, or moved to another side.
  virtual void OnDockStateChanged();

 private:
  int m_id = 0;
  QSize m_szHorz{200, 200};
  QSize m_szVert{200, 200};
  QSize m_szFloat{200, 200};
};

class CSizingControlBarG : public CSizingControlBar {
  Q_OBJECT
 public:
  explicit CSizingControlBarG(QWidget* parent = nullptr);
  bool ShowsGripper() const override { return !IsFloating(); }

 protected:
  void OnDockStateChanged() override;

 private:
  QWidget* m_gripper = nullptr;  // child of the bar, made when first docked
};

// Docks the bar at a side (AFX_IDW_DOCKBAR_*) of the frame and shows it.
void DockControlBar(QMainWindow& frame, QDockWidget* bar, int dockBarId);
// Docks the bar on the same side as the docked one, right after it in its
// row, so that the two share the row.
void DockControlBarLeftOf(QMainWindow& frame, QDockWidget* bar, QDockWidget* leftOf);
