#pragma once
// The variable watch of the program editors: a small modeless window in
// which the user lists up to ten controller commands and sees the answer to
// each, either every poll interval or each time a running program halts.
// The watch asks one command per "VAR_WATCH" job, row after row; each reply
// posts the next row's query.

#include "link/JobReplyReceiver.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace grid {
class CGridCtrl;
}
namespace platform {
class WindowTimers;
}

namespace documents {

inline constexpr int ID_TIMER_VARWATCH = 26;
inline constexpr int kVarWatchRows = 10;

// An answer as the "HEX" box shows it: read as a signed 64-bit decimal
// (leading blanks skipped, reading stops at the first non-digit, no digits
// giving 0), its low 32 bits as eight upper-case hexadecimal digits with a
// blank after the fourth ("-1" gives "FFFF FFFF").
QString HexAnswerText(const QString& answer);

class CVarWatch : public QDialog, public comlink::JobReplyReceiver {
  Q_OBJECT
 public:
  // Posts one "VAR_WATCH" job holding the command; the reply comes back to
  // the watch's OnJobReply.
  using JobPoster = std::function<void(CVarWatch& watch, const QString& command)>;

  explicit CVarWatch(QWidget* parent = nullptr);
  ~CVarWatch() override;

  grid::CGridCtrl* m_pGrid = nullptr;    // a child of the window
  QRadioButton* m_btnPeriodic = nullptr;
  int m_nRow = 1;                        // the row being asked
  QCheckBox* m_chkHex = nullptr;

  // Moves the watch to the main window's lower left corner, above its
  // status bar, raises, shows and activates it (the editors' Variables
  // command).
  void ShowAtMainWindow();
  // Starts a cycle at row 1.
  void RequestValues();
  // UM_VARWATCH_REFRESH: a running program halted and its place is shown.
  void OnVarWatchRefresh();
  // Queues OnVarWatchRefresh, as the editors post it.
  void PostRefresh();
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;
  // Timer 26: asks again unless a transfer is busy.
  void OnTimer(int timerId);
  // Either radio button clicked: periodic polling on or off.
  void OnModeClicked();

  bool IsPeriodic() const;
  bool IsTimerSet() const;
  bool IsCycleRunning() const { return m_bCycleRunning; }
  // Replaces how jobs reach the worker (tests).
  void SetJobPoster(JobPoster poster) { m_poster = std::move(poster); }

 public slots:
  void reject() override;

 protected:
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void OnInitDialog();
  void makeGrid();
  void ask(int row);
  void showAnswer(unsigned char status, const QString& answer);
  void setTimerIfPeriodic();
  // The lowest place of the watch's top edge at which it still ends above
  // the main window's status bar (and the screen's bottom).
  int lowestTop(const QWidget& main) const;
  static int pollIntervalMs();
  static void postToWorker(CVarWatch& watch, const QString& command);

  QGroupBox* m_group = nullptr;
  QRadioButton* m_btnBreakpoint = nullptr;
  std::unique_ptr<platform::WindowTimers> m_timers;
  JobPoster m_poster;
  bool m_bCycleRunning = false;
};

}  // namespace documents
