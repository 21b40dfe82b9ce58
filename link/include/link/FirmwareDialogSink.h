#pragma once
// What the worker writes into the firmware dialog while it runs a download:
// the progress bar, the block counters, the stage and result texts with their
// status marks, and the buttons it enables again at the end.
//
// The dialog derives from its Qt class and from FirmwareDialogSink and hands
// itself to the worker as a FirmwareDialogTarget inside the request. The
// worker never touches a widget: every call below is queued to the thread
// that created the CComThread (the UI thread) and runs there, in the order
// the worker made them, without the worker waiting. A dialog that has been
// closed meanwhile gets nothing (QPointer).

#include <QObject>
#include <QPointer>
#include <QString>

#include <concepts>

namespace comlink {

// Control ids of the firmware dialog that the worker writes.
inline constexpr int IDC_FW_PROGRESS = 1266;         // progress bar
inline constexpr int IDC_FW_INDEXER_BLOCKS = 1265;   // block counter (indexer, BIOS)
inline constexpr int IDC_FW_SYSTEM_BLOCKS = 1270;    // block counter (system firmware)
inline constexpr int IDC_FW_INDEXER1_RESULT = 1267;
inline constexpr int IDC_FW_INDEXER2_RESULT = 1268;
inline constexpr int IDC_FW_STAGE_URLOADER = 1273;
inline constexpr int IDC_FW_STAGE_BOOTSTRAP = 1274;
inline constexpr int IDC_FW_STAGE_BIOS = 1275;
inline constexpr int IDC_FW_STAGE_COMPLETE = 1276;
inline constexpr int IDC_FW_FIRST_BUTTON = 1257;     // buttons 1257..1264
inline constexpr int IDC_FW_LAST_BUTTON = 1264;
inline constexpr int IDC_FW_CLOSE = 2;

// The three marks the dialog shows beside a text.
enum class FirmwareMark { Ok, Deleted, Error };

class FirmwareDialogSink {
 public:
  virtual ~FirmwareDialogSink() = default;

  // Progress bar IDC_FW_PROGRESS.
  virtual void StepProgress() = 0;
  virtual void SetProgressPos(int position) = 0;
  virtual void SetProgressRange(int lower, int upper) = 0;
  virtual void SetProgressStep(int step) = 0;
  virtual void ShowProgress(bool visible) = 0;
  // A text control's text.
  virtual void SetControlText(int controlId, const QString& text) = 0;
  // The status icon beside a text control.
  virtual void SetMark(int textControlId, FirmwareMark mark) = 0;
  virtual void EnableControl(int controlId, bool enabled) = 0;

 protected:
  FirmwareDialogSink() = default;
  FirmwareDialogSink(const FirmwareDialogSink&) = default;
  FirmwareDialogSink& operator=(const FirmwareDialogSink&) = default;
};

// The dialog a download reports into, watched by a QPointer on its QObject
// side. Copied freely between threads; Sink() only on the dialog's thread.
class FirmwareDialogTarget {
 public:
  FirmwareDialogTarget() = default;  // no dialog
  template <class Dialog>
    requires std::derived_from<Dialog, QObject> && std::derived_from<Dialog, FirmwareDialogSink>
  explicit FirmwareDialogTarget(Dialog* dialog) : m_object(dialog), m_sink(dialog) {}

  FirmwareDialogSink* Sink() const { return m_object ? m_sink : nullptr; }
  bool IsSet() const { return m_sink != nullptr; }

 private:
  QPointer<QObject> m_object;
  FirmwareDialogSink* m_sink = nullptr;
};

}  // namespace comlink
