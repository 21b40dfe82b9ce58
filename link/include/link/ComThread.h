#pragma once
// CComThread: the one communication worker. A QThread with its own event
// loop that owns the controller link (CComPort) and is the only place where
// commands go to the controller.
//
// Requests (Post...) are queued calls into the worker, handled one at a time
// in the order posted, together with the link settings (Set..., OpenClose,
// ConnectController), so a setting takes effect exactly between the requests
// posted before and after it. A reply runs the receiver's handler on the
// thread that created the CComThread (the UI thread) while the worker waits
// (see JobReplyReceiver.h). Progress steps, relay acknowledgements and
// connection changes are queued signals, never blocking.
//
// Windows read the link through State(), a mirror the worker refreshes after
// every request it handles.
//
// Life: the application creates the worker before any window and start()s
// it; at the end it calls Shutdown(), which marks the application as closing
// (replies are dropped, a transaction on the wire is given up), posts the
// quit request and waits up to 10 s for the thread.

#include "link/ComPort.h"
#include "link/ControllerSocket.h"
#include "link/FirmwareRecords.h"
#include "link/JobProtocol.h"
#include "link/JobReplyReceiver.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace comlink {

// The link state as windows see it.
struct LinkState {
  bool m_bOpen = false;
  int m_nLinkKind = LINK_SERIAL;
  unsigned m_nTimeoutMs = 5000;
  int m_nPollIntervalMs = 500;
  QByteArray m_strAddress;
  bool m_bChecksum = false;
  bool m_bBlockSend = false;
  bool m_bReadUntilLf = false;
  bool m_bTimedOut = false;
  bool m_bConnected = false;
  bool m_bRelayServer = false;
  unsigned char m_nStatus = 0;
  QString m_strPortName;
  QString m_strSettings;
  char m_cEventChar = ETX;
  int m_nControllerType = CONTROLLER_WXP;

  // A command can go out: the serial port is open or the link is TCP.
  // Callers show "Interface is not open" (string 10005) otherwise.
  bool IsUsable() const { return m_bOpen || m_nLinkKind != LINK_SERIAL; }
  bool operator==(const LinkState&) const = default;
};

class CComThread : public QThread {
  Q_OBJECT
 public:
  explicit CComThread(QObject* parent = nullptr);
  // Shuts the worker down when it still runs.
  ~CComThread() override;

  // The application's transfer-busy flag: while it is set the worker emits
  // progressStep() after every command. Set before start(); may be null.
  void SetTransferBusyFlag(const std::atomic<bool>* flag) { m_pTransferBusy = flag; }

  // ---- Requests, by their message ----
  // UM_COMTHREAD_OPEN_PORT: toggles the serial port; replies OnPortOpened.
  void PostOpenPort(ReplyTarget target, const QString& portName, const QString& settings);
  // UM_COMTHREAD_SINGLE_CMD: one transaction; mode "CS1" / "CS0" switches
  // the checksum after an answer. Replies OnSingleCommandReply.
  void PostSingleCommand(ReplyTarget target, const QByteArray& command, const QByteArray& mode);
  // UM_COMTHREAD_IFACE_INFO: replies OnInterfaceInfoReply.
  void PostInterfaceInfo(ReplyTarget target);
  // UM_COMTHREAD_SEARCH: replies OnSearchReply (none while the port is closed).
  void PostSearch(ReplyTarget target);
  // UM_COMTHREAD_JOB: runs the commands in order; replies OnJobReply.
  void PostJob(ReplyTarget target, std::unique_ptr<JobRequest> request);
  // UM_COMTHREAD_QUIT: cancels pending port I/O and ends the thread.
  void PostQuit();
  // UM_COMTHREAD_AXIS_INFO: replies OnAxisInfoReply.
  void PostAxisInfo(ReplyTarget target);
  // UM_COMTHREAD_QTV_FIRMWARE: replies OnJobReply {"QTV_FW_LOADSYS"} or
  // {"QTV_FW_LOADIDX"} with status 1 (every block acknowledged) or 0.
  void PostQtvFirmware(ReplyTarget target, std::unique_ptr<QtvFirmwareRecord> record);
  // UM_COMTHREAD_ERASE_INDEXER: no reply.
  void PostEraseIndexer(unsigned eraseBits, QPointer<QObject> dialog);
  // UM_COMTHREAD_DELAY: waits, then replies OnDelayDone.
  void PostDelay(ReplyTarget target, unsigned milliseconds);
  // UM_COMTHREAD_LONG_JOB: replies OnLongJobReply.
  void PostLongJob(ReplyTarget target, std::unique_ptr<JobRequest> request);
  // UM_COMTHREAD_ZRB_BIOS: no reply.
  void PostZrbBios(ReplyTarget target, std::unique_ptr<ZrbBiosRecord> record);

  // ---- Link settings, queued with the requests ----
  void SetTimeoutMs(unsigned milliseconds);
  void SetPollInterval(int milliseconds);
  void SetAddress(const QByteArray& address);  // "" or one character "0".."F"
  void SetChecksum(bool on);
  void SetEventChar(char eventChar);
  void SetBlockSend(bool on);
  void SetReadUntilLf(bool on);
  void SetLinkKind(int linkKind);
  void SetControllerType(int controllerType);
  void SetRelayServer(bool on);
  // The link's own open/close toggle (empty texts close it).
  void OpenClose(const QString& portName, const QString& settings, char eventChar);
  // Controller TCP: closes the serial port, connects; the outcome arrives as
  // controllerConnected().
  void ConnectController(const QString& address, const QString& portText);
  void DisconnectController();

  // The mirror of the link, as of the last request the worker handled.
  LinkState State() const;
  // The request kind being handled (UM_COMTHREAD_...), 0 when idle or
  // applying a setting.
  unsigned CurrentRequest() const { return m_nCurrentRequest.load(); }

  // From now on replies are dropped and a transaction on the wire is given
  // up; nothing waits for the UI thread any more.
  void MarkClosing();
  bool IsClosing() const;
  // MarkClosing, post the quit request and wait for the thread to end.
  bool Shutdown(std::chrono::milliseconds wait = std::chrono::milliseconds(10000));

 Q_SIGNALS:
  // PBM_STEPIT on the status-bar progress bar (only while transfer-busy).
  void progressStep();
  // PBM_SETPOS: block send offset or received byte count.
  void progressPosition(int position);
  // The status-bar progress bar is to go (ZRB/YKD block send timed out).
  void progressRemove();
  // UM_SERVER_BLOCK_ACK and UM_SERVER_SEND_TEXT for the relay window.
  void serverBlockAck();
  void serverSendText(const QByteArray& text);
  // The outcome of ConnectController (UM_SOCKET_CONNECTED when connected).
  void controllerConnected(comlink::ConnectResult result);
  // The controller socket connected or closed: the connection pane changes.
  void controllerConnectionChanged(bool connected);
  // State() has changed.
  void linkStateChanged();

 protected:
  void run() override;

 private:
  struct Sync;
  using ReplyCall = std::function<void(JobReplyReceiver&)>;

  template <class Handler>
  void Post(unsigned kind, Handler&& handler);
  void Deliver(const ReplyTarget& target, ReplyCall call);
  void PublishState();
  void StepProgress();
  void SleepUnlessClosing(unsigned milliseconds);

  void OnOpenPort(const ReplyTarget& target, const QString& portName, const QString& settings);
  void OnSingleCommand(const ReplyTarget& target, const QByteArray& command, const QByteArray& mode);
  void OnJob(const ReplyTarget& target, std::unique_ptr<JobRequest> request);
  void OnLongJob(const ReplyTarget& target, std::unique_ptr<JobRequest> request);
  void OnReadInterfaceInfo(const ReplyTarget& target);
  void OnSearchController(const ReplyTarget& target);
  void OnAxisInfo(const ReplyTarget& target);
  void OnQtvFirmware(const ReplyTarget& target, std::unique_ptr<QtvFirmwareRecord> record);
  void OnDelay(const ReplyTarget& target, unsigned milliseconds);
  void OnQuit();

  CComPort m_port;  // the worker thread only
  bool m_bBusy = false;
  const std::atomic<bool>* m_pTransferBusy = nullptr;
  std::unique_ptr<QObject> m_requests;  // lives in the worker thread: requests are queued to it
  std::shared_ptr<Sync> m_sync;
  std::atomic<unsigned> m_nCurrentRequest{0};
  mutable std::mutex m_stateMutex;
  LinkState m_state;
};

}  // namespace comlink
