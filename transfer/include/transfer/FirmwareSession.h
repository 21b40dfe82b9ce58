#pragma once
// What the firmware chains of the engines reach while an erase or download
// runs: the worker (FirmwareLink), the firmware dialog's controls
// (comlink::FirmwareDialogSink) and the application's transfer-busy flag.
//
// Every job, long job and delay of a firmware chain is answered to the
// firmware dialog, which hands the engines' steps back to them; the dialog
// stays open while a session runs. The program's link is a thin adapter over
// CComThread (WorkerFirmwareLink); tests put a recording fake in, so the
// chains run as plain C++ with the replies fed in by hand.

#include "link/FirmwareDialogSink.h"
#include "link/FirmwareRecords.h"
#include "link/JobProtocol.h"

#include <QByteArray>

#include <atomic>
#include <memory>

namespace transfer {

class FirmwareLink {
 public:
  virtual ~FirmwareLink() = default;
  // A command can go out: the serial port is open or the link is TCP.
  virtual bool IsLinkUsable() const = 0;
  // The worker's bus-address prefix as it is now.
  virtual QByteArray Address() const = 0;
  virtual void PostJob(const comlink::JobRequest& request) = 0;
  virtual void PostLongJob(const comlink::JobRequest& request) = 0;
  // The worker waits, then answers OnDelayDone.
  virtual void PostDelay(unsigned milliseconds) = 0;
  // The worker runs the whole QTV download into the dialog and answers
  // {"QTV_FW_LOADSYS"} / {"QTV_FW_LOADIDX"} with 1 or 0.
  virtual void PostQtvFirmware(std::unique_ptr<comlink::QtvFirmwareRecord> record) = 0;
  virtual void PostEraseIndexer(unsigned indexerBits) = 0;
  // Settings, taking effect between the requests posted before and after.
  virtual void SetTimeoutMs(unsigned milliseconds) = 0;
  virtual void SetAddress(const QByteArray& address) = 0;
  virtual void SetEventChar(char eventChar) = 0;
};

inline constexpr char kEventCharEtx = 0x03;
inline constexpr char kEventCharLf = 0x0A;
inline constexpr unsigned kDefaultTimeoutMs = 5000;

// One erase or download, from the moment the dialog disables its buttons
// until every end path has enabled them again.
class FirmwareSession {
 public:
  FirmwareSession(FirmwareLink& link, comlink::FirmwareDialogSink& dialog, std::atomic<bool>* busy)
      : m_link(link), m_dialog(dialog), m_busy(busy) {}

  FirmwareLink& Link() { return m_link; }
  comlink::FirmwareDialogSink& Dialog() { return m_dialog; }

  // Buttons 1257 to 1264 and Close off, busy flag set (panels stop polling).
  void Begin();
  // Buttons on again, busy flag clear.
  void End();
  bool Running() const { return m_running; }

  // The progress bar from 0 to upper, step 1, at 0, shown.
  void StartProgress(int upper);
  // The end of a system download: static 1270 "Download complete" or
  // "Download ERROR", the system icon and static 1269 "Ok!" / "ERROR!".
  void ShowSystemResult(bool ok);

 private:
  void enableButtons(bool enabled);

  FirmwareLink& m_link;
  comlink::FirmwareDialogSink& m_dialog;
  std::atomic<bool>* m_busy;
  bool m_running = false;
};

// Control ids of the dialog the chains write besides the worker's.
inline constexpr int IDC_FW_INDEXER_TEXT = 1265;
inline constexpr int IDC_FW_SYSTEM_STATUS = 1269;
inline constexpr int IDC_FW_SYSTEM_TEXT = 1270;

}  // namespace transfer
