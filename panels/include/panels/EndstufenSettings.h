#pragma once
// The power-stage settings sheet of the QTV and ZRB/YKD controllers: one
// page per axis with the stop, run and boost currents, the step resolution
// and the delay time. A page reads its values each time it is shown; OK and
// Apply write the pages that were shown, and only once every read has been
// applied, and "SA" stores them only when every write succeeded. Each value
// goes back as the user set it or exactly as it was read: one outside a
// widget's range is shown as read, and one whose read failed is not written.

#include "panels/DeviceDecoders.h"
#include "panels/PanelLink.h"
#include "platform/ReadValue.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QDialogButtonBox;
class QHBoxLayout;
class QLineEdit;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace panels {

// The order of a confirmation: which pages to write once no read is on the
// way, and whether the writes may be stored.
class StageSheetFlow {
 public:
  enum class Page { NotShown, Reading, Applied, ReadFailed };
  enum class Confirm { None, Apply, Ok };

  explicit StageSheetFlow(int pages) : m_pages(std::size_t(pages), Page::NotShown) {}
  void Activated(int page) { m_pages.at(std::size_t(page)) = Page::Reading; }
  void ReadDone(int page, bool applied) { m_pages.at(std::size_t(page)) = applied ? Page::Applied : Page::ReadFailed; }
  Page State(int page) const { return m_pages.at(std::size_t(page)); }

  // OK or Apply: true when the writes may start now (no read on the way).
  bool RequestConfirm(Confirm confirm);
  Confirm Pending() const { return m_confirm; }
  bool ReadsPending() const;
  // The pages to write: those whose read was applied and that have
  // something to write. Starts the writes.
  std::vector<int> StartWrites(const std::function<bool(int)>& hasWrites = {});
  // A write's result; true when it was the last one. Then Save() says
  // whether "SA" may follow.
  bool WriteDone(int page, bool ok);
  bool WritesRunning() const { return m_writesLeft > 0; }
  bool Save() const { return m_allWritten && m_written > 0; }
  int Written() const { return m_written; }
  void Finish() { m_confirm = Confirm::None; }

 private:
  std::vector<Page> m_pages;
  Confirm m_confirm = Confirm::None;
  int m_writesLeft = 0;
  int m_written = 0;
  bool m_allWritten = true;
};

class CEndstufenSheet;

class CEndstufenSettings : public QWidget, public comlink::JobReplyReceiver {
  Q_OBJECT
 public:
  CEndstufenSettings(CEndstufenSheet& sheet, int index, PanelLink& link);

  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;
  // The page's tab was selected.
  void OnSetActive();
  // Posts the write of the values to write.
  void OnApply();
  // What a write sends: each value as read or as the user set it; none
  // where the read failed and the user set nothing.
  StageValues Values() const;

  QString m_strAxis;
  bool m_bSmallStage = false;
  bool m_bValuesShown = false;

 Q_SIGNALS:
  void modified();

 private:
  void buildControls();
  void setRanges();
  void setTexts();
  void showValues(const StageValues& values);
  void updateTexts();
  void changed();

  CEndstufenSheet& m_sheet;
  int m_index;
  PanelLink& m_link;
  bool m_bInitialised = false;
  bool m_bApplyingRead = false;
  std::array<QSlider*, 3> m_sliders{};
  std::array<platform::ReadValue, 5> m_values;  // the three sliders, the step and the delay spin
  std::array<QHBoxLayout*, 3> m_scales{};
  QSpinBox* m_spinStep = nullptr;
  QLineEdit* m_editStep = nullptr;
  QSpinBox* m_spinDelay = nullptr;
  QLineEdit* m_editDelay = nullptr;
};

class CEndstufenSheet : public QDialog, public comlink::JobReplyReceiver {
  Q_OBJECT
 public:
  CEndstufenSheet(int reportedAxes, QWidget* parent = nullptr, JobPoster& poster = AppJobPoster());
  ~CEndstufenSheet() override;

  int PageCount() const;
  CEndstufenSettings* Page(int index) const;
  void SelectPage(int index);
  const StageSheetFlow& Flow() const { return m_flow; }
  PanelLink& Link() { return m_link; }
  // OK (closes after storing) and Apply.
  void OnOk();
  void OnApplyNow();

  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;

  // From the pages.
  void PageReadDone(int index, bool applied);
  void PageWriteDone(int index, bool ok);

 public Q_SLOTS:
  void reject() override;

 private:
  void confirm(StageSheetFlow::Confirm kind);
  void startWrites();
  void finishConfirm();
  void setBusy(bool busy);

  PanelLink m_link;
  StageSheetFlow m_flow;
  QTabWidget* m_tabs = nullptr;
  QDialogButtonBox* m_buttons = nullptr;
  bool m_bCancelled = false;
};

}  // namespace panels
