#pragma once
// The panel of a PID/PWM module ("HAGM": I/O monitor and controller
// settings, after reading the module's type, units and scales) or of a
// temperature module (every other module of the template: the monitor of
// its four temperatures only).

#include "panels/ModulePanels.h"

#include <QLineF>
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class CKCBusyProgressCtrl;
class QLineEdit;
class QPushButton;

namespace panels {

inline constexpr int ID_TIMER_PWM_POLL = 58;

class CWxpPwmMonitor;
class CWxpPwmSettings;

class CWxpPwmMain : public CModuleView {
  Q_OBJECT
 public:
  explicit CWxpPwmMain(JobPoster& poster = AppJobPoster());
  ~CWxpPwmMain() override;
  void OnInitialUpdate() override;
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;

  CPanelTab* Tab() const { return m_tab.data(); }
  CWxpPwmMonitor* Monitor() const { return m_monitor; }
  CWxpPwmSettings* Settings() const { return m_settings; }

  int m_nModule = 0;
  int m_nCurPage = 0;
  QString m_strModuleTitle;
  QString m_strPidType;
  QString m_strPidUnits;
  QString m_strPidScales;

 private:
  // A PID module's type, units and scales, from which the pages are built.
  void askPid();
  void buildPages();

  QPointer<CPanelTab> m_tab;
  CWxpPwmMonitor* m_monitor = nullptr;
  CWxpPwmSettings* m_settings = nullptr;
};

// I/O monitor: four analog channels, status lamps and (PID/PWM module) four
// digital inputs and outputs.
class CWxpPwmMonitor : public CPanelPage {
  Q_OBJECT
 public:
  CWxpPwmMonitor(PanelLink& link, CWxpPwmMain& host);
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;

  QLineEdit* Value(int c) const { return m_values[std::size_t(c - 1)]; }
  CKCBusyProgressCtrl* Bar(int c) const { return m_bars[std::size_t(c - 1)]; }
  CLamp* Lamp(int id) const;
  void ClickOutput(int k);
  double Divisor(int c) const { return m_adScale[std::size_t(c - 1)]; }
  const QString& Unit(int c) const { return m_astrUnit[std::size_t(c - 1)]; }

 protected:
  void OnEnable(bool enabled) override;

 private:
  void showAnalog(const QStringList& fields);

  WindowTimerPort m_timers;
  PollTimer m_poll;
  int m_nModule = 0;
  bool m_bPid = false;
  std::array<CKCBusyProgressCtrl*, 4> m_bars{};
  std::array<QLineEdit*, 4> m_values{};
  std::array<double, 4> m_adScale{10.0, 10.0, 10.0, 10.0};
  std::array<QString, 4> m_astrUnit;
  std::array<CLamp*, 14> m_lamps{};  // 2506 to 2519
};

// The arrow of the settings diagram: one straight line with an optional
// head, drawn from the control's client rectangle.
struct ArrowShape {
  QLineF line;
  bool headAtEnd = false;
  bool headAtStart = false;
  bool roundStart = false;
};
// The shape of a direction (0 to 6) in a w x h control; nullopt draws
// nothing.
std::optional<ArrowShape> ArrowShapeOf(int direction, int w, int h);

class CDrawArrow : public QWidget {
  Q_OBJECT
 public:
  explicit CDrawArrow(QWidget* parent = nullptr);
  int m_nDirection = 0;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Controller settings of a PID/PWM module: P, I, D, R of four controllers
// and the module's F.
class CWxpPwmSettings : public CPanelPage {
  Q_OBJECT
 public:
  CWxpPwmSettings(PanelLink& link, CWxpPwmMain& host);
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;
  QLineEdit* Box(int i) const { return m_boxes[std::size_t(i)]; }  // 0 to 16
  CDrawArrow* Arrow(int row) const { return m_aArrow[std::size_t(row)]; }
  // Button 2596.
  void Apply();

 private:
  int m_nModule = 0;
  std::array<QLineEdit*, kPidFields> m_boxes{};
  std::array<CDrawArrow*, 5> m_aArrow{};
};

}  // namespace panels
