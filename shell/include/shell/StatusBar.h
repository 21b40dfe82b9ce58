#pragma once
// The main frame's status bar: panes side by side, each with an indicator
// id, a style and a width, and the progress bar that a transfer lays over
// one pane.

#include <QProgressBar>
#include <QStatusBar>

#include <array>
#include <vector>

class QLabel;

namespace shell {

// Pane styles.
inline constexpr unsigned SBPS_NORMAL = 0x0000;
inline constexpr unsigned SBPS_NOBORDERS = 0x0100;
inline constexpr unsigned SBPS_STRETCH = 0x0800;

// Indicators of the main frame's panes, in pane order; 0 is the message pane.
inline constexpr std::array<unsigned, 10> kMainIndicators = {
    0, 59142, 59143, 59144, 59145, 59146, 59147, 59137, 59138, 59139};

// Widths of panes 0-6 in pixels at a display scale (factor times scale,
// truncated); pane 3 stretches and has no width of its own (0).
std::array<int, 7> MainPaneWidths(double scaleX);

// The part of a command's string shown in the status bar while the item is
// under the mouse: the text before the first line feed.
QString CommandPrompt(int commandId);

class CStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  explicit CStatusBar(QWidget* parent = nullptr);

  // One pane per indicator, each showing its indicator's text (the message
  // pane, id 0, shows the idle message).
  void SetIndicators(const std::vector<unsigned>& ids);
  void SetPaneInfo(int index, unsigned id, unsigned style, int width);
  int GetCount() const { return static_cast<int>(m_panes.size()); }
  unsigned GetItemID(int index) const;
  int CommandToIndex(unsigned id) const;
  void SetPaneText(int index, const QString& text);
  QString GetPaneText(int index) const;
  // The pane's rectangle in the status bar.
  QRect GetItemRect(int index) const;
  // The pane's widget (its objectName is "pane<index>").
  QLabel* Pane(int index) const;

  // The idle message ("Ready") in the message pane.
  void ShowIdleMessage();

 private:
  struct PaneInfo {
    unsigned id = 0;
    QLabel* label = nullptr;
  };
  std::vector<PaneInfo> m_panes;
};

// A progress bar with the step semantics of the platform's progress control:
// a step past the upper end starts again at the lower end.
class CProgressCtrl : public QProgressBar {
  Q_OBJECT
 public:
  explicit CProgressCtrl(QWidget* parent = nullptr);

  void SetRange32(int lower, int upper) { setRange(lower, upper); }
  void SetStep(int step) { m_step = step; }
  void SetPos(int position);
  int GetPos() const { return value(); }
  void StepIt();

 private:
  int m_step = 10;
};

}  // namespace shell
