#pragma once
// The panels of a WXP system's modules other than the axis modules: the
// digital I/O module (CWxpIo) and the main module with its status report
// (CWXPMain). Their commands and answers are in ModuleAnswers.h.

#include "panels/ModuleAnswers.h"
#include "panels/PanelWidgets.h"
#include "platform/docview/View.h"

#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace panels {

inline constexpr int ID_TIMER_IO_POLL = 50;
inline constexpr int ID_TIMER_MAIN_STATUS = 56;

// A module panel's host view: its link closes the frame on a link error.
class CModuleView : public platform::View, public comlink::JobReplyReceiver {
  Q_OBJECT
 public:
  explicit CModuleView(JobPoster& poster);
  PanelLink& Link() { return m_link; }

 protected:
  // m_nModuleIndex + 1 of the application.
  static int ModuleNumber();
  // The module title the shell put into the application.
  static QString ModuleTitle();
  void closeFrame();
  // Activating the frame posts UM_PANEL_REFRESH to the tab host, which
  // passes it to every page.
  void refreshOnActivation(CPanelTab* tab);

  PanelLink m_link;
};

// Digital I/O module: eight inputs, eight outputs switched by a click on
// their lamps, two fault lamps and the status reset.
class CWxpIo : public CModuleView {
  Q_OBJECT
 public:
  explicit CWxpIo(JobPoster& poster = AppJobPoster());
  void OnInitialUpdate() override;
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;

  CLamp* Input(int i) const { return m_inputs[std::size_t(i - 1)]; }
  CLamp* Output(int o) const { return m_outputs[std::size_t(o - 1)]; }
  CLamp* ShortcutLamp() const { return m_shortcut; }
  CLamp* IsoFailLamp() const { return m_isoFail; }
  bool PollArmed() const { return m_timers.IsSet(ID_TIMER_IO_POLL); }
  void ClickOutput(int o);

  int m_nModule = 0;

 private:
  void resetStatus();

  WindowTimerPort m_timers;
  PollTimer m_poll;
  std::array<CLamp*, 8> m_inputs{};
  std::array<CLamp*, 8> m_outputs{};
  CLamp* m_shortcut = nullptr;
  CLamp* m_isoFail = nullptr;
};

// Main module: thirteen lamps of the controller status word, the status
// reset, the programming language, the display kind and the status report
// "Version.txt".
class CWXPMain : public CModuleView {
  Q_OBJECT
 public:
  explicit CWXPMain(JobPoster& poster = AppJobPoster());
  void OnInitialUpdate() override;
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;

  CLamp* Lamp(int bit) const { return m_lamps[std::size_t(bit)]; }
  QComboBox* DisplayList() const { return m_comboDisplay; }
  QLineEdit* LanguageField() const { return m_language; }
  QPushButton* ReportButton() const { return m_report; }
  bool ReportRunning() const { return m_chain.Running(); }
  // Button 1784: asks for the file and starts the report chain.
  void SaveReport();

 private:
  void onReportReply(unsigned char status, const comlink::JobReply& reply);
  void endReport();

  WindowTimerPort m_timers;
  PollTimer m_poll;
  std::array<CLamp*, kMainStatusLamps> m_lamps{};
  QComboBox* m_comboDisplay = nullptr;
  QLineEdit* m_language = nullptr;
  QPushButton* m_report = nullptr;
  StatusReportChain m_chain;
  QString m_strReportPath;
};

}  // namespace panels
