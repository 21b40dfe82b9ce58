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
// quit request and waits up to 10 s for the thread. A stop of a moving axis
// or of a running program still goes out before the port closes
// (PostStopJob); the sends and the close end within 8 s, every wait on the
// wire included, so the destructor's wait (no longer than the first
// Shutdown's) ends with the thread ended.
//
// One thing at a time on the line: while a transfer runs, nothing but its
// own requests (TransferLine) reaches the controller between its commands
// (TransferRuns); the hold itself is a piece of its own (src/LineHold.h).

#include "link/ComPort.h"
#include "link/ControllerQueries.h"
#include "link/ControllerSocket.h"
#include "link/FirmwareDialogSink.h"
#include "link/FirmwareRecords.h"
#include "link/JobProtocol.h"
#include "link/JobReplyReceiver.h"

#include <QPointer>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace comlink {

namespace detail {
class LineHold;
class HoldMark;
class StopChains;
class StopLine;
class StopWire;
struct StopRequest;
}  // namespace detail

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
  // Why the last transaction failed, where it tells (an answer out of step,
  // cut at its deadline or for a stop); None otherwise.
  AnswerCut m_answerCut = AnswerCut::None;
  // Cut for a stop (AnswerCut::GaveWayToStop) before the command went out.
  bool m_bCutCommandUnsent = false;
  bool m_bConnected = false;
  // The controller the TCP link was last connected to (address and port).
  QString m_strControllerAddress;
  QString m_strControllerPort;
  // The serial device went away and the user has been told (LinkLoss);
  // how often that happened since the start.
  bool m_bLinkLost = false;
  unsigned m_nLinkLosses = 0;
  bool m_bRelayServer = false;
  // The last bus search was ended by a stop that waited to go out.
  bool m_bSearchEndedForStop = false;
  // The last bus search was cancelled by the user (or ended as the
  // program closed) before it had tried every address.
  bool m_bSearchCancelled = false;
  unsigned char m_nStatus = 0;
  QString m_strPortName;
  QString m_strSettings;
  // Why the last serial open failed (another program holds the port, a
  // rate or stop bits the line cannot carry); empty otherwise.
  QString m_strOpenError;
  char m_cEventChar = ETX;
  int m_nControllerType = CONTROLLER_WXP;
  // What the peer of the current link kind has sent: every byte read, the
  // bytes dropped because no transaction asked for them, and the most held
  // at once between transactions (at most 4096, the transports' bound);
  // and of the dropped ones those that came before an answer's STX, those
  // that came while the line settled after a failed transaction, and those
  // that came after an answer's end mark.
  qint64 m_nInputBytes = 0;
  qint64 m_nDroppedInputBytes = 0;
  qint64 m_nPeakHeldInputBytes = 0;
  qint64 m_nStrayInputBytes = 0;
  qint64 m_nLateInputBytes = 0;
  qint64 m_nTrailingInputBytes = 0;
  // A ZRB/YKD program text was reported unanswered and the link listens
  // for its late answer until then (expired: it does not). A command
  // posted meanwhile goes out only after that answer, or then.
  QDeadlineTimer m_textAnswerListenUntil;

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
  // It also keeps a transfer's hold between its requests (TransferRuns).
  void SetTransferBusyFlag(const std::atomic<bool>* flag);

  // ---- Requests, by their message ----
  // Every request is posted on the UI thread. While a transfer holds the
  // line (TransferRuns) a request posted here is refused there and then: it
  // is dropped unsent, false comes back and the user is told (one box at a
  // time, queued, in the current language), so that a requester waiting for
  // a reply can keep its state straight. A transfer posts its own requests
  // through a TransferLine (TransferLine.h), which marks them as its own.
  //
  // UM_COMTHREAD_OPEN_PORT: toggles the serial port; replies OnPortOpened.
  bool PostOpenPort(ReplyTarget target, const QString& portName, const QString& settings);
  // UM_COMTHREAD_SINGLE_CMD: one transaction; mode "CS1" / "CS0" switches
  // the checksum after an answer. Replies OnSingleCommandReply.
  bool PostSingleCommand(ReplyTarget target, const QByteArray& command, const QByteArray& mode);
  // UM_COMTHREAD_IFACE_INFO: replies OnInterfaceInfoReply.
  bool PostInterfaceInfo(ReplyTarget target);
  // UM_COMTHREAD_SEARCH: tries every bus address and baud rate until a
  // controller identifies itself; replies OnSearchReply (none while the port
  // is closed). Clears the search's cancel flag. While it runs it emits
  // progressStep() per rate and busAddressSelected() per address.
  bool PostSearch(ReplyTarget target);
  // The search's cancel flag (the main frame's cancel button): set from any
  // thread; the search stops before its next try and replies "not found".
  void AbortSearch() { m_bAbortSearch.store(true); }
  bool SearchAborted() const { return m_bAbortSearch.load(); }
  // UM_COMTHREAD_JOB: runs the commands in order; replies OnJobReply.
  bool PostJob(ReplyTarget target, std::unique_ptr<JobRequest> request);
  // UM_COMTHREAD_JOB carrying the stop of a moving axis or of a running
  // program. A long answer being read (read until LF) is given up at once
  // and one queued before it is not begun (both reply AnswerCut::Stopped),
  // a search try on the wire is given up at once, any other command's
  // answer wait at most a second after the post; the stop does not wait
  // for a line out of step to settle. Each of its commands goes out at
  // once, the next after at most a second; their answers are counted as
  // they come, and only a command's own answer confirms it (src/StopLine.h
  // has the rules: what is sent again, when, on which link, and what the
  // user is told). The job fails when one was not confirmed. When the
  // worker is shut down before the stop has gone out, it goes out after
  // the transaction on the wire was given up and before the port closes
  // (no reply then; StopsLeftAtQuit tells what did not reach the
  // controller). The one request a transfer's hold never refuses:
  // stopping what moves comes before any transfer. While the controller
  // takes what comes as program text (SetProgramWriteOpen) the stop would
  // stop nothing and damage the program: the stop-inside-write handler
  // ends the write (the family's cancel after the block on the wire, or
  // the one frame that cannot be split), and the stop goes out as soon as
  // the write is closed.
  void PostStopJob(ReplyTarget target, std::unique_ptr<JobRequest> request);
  // What ends a write when a stop comes inside it (the transfer engines).
  // Called on the UI thread from PostStopJob, once per stop. nullptr: none.
  void SetStopInsideWriteHandler(std::function<void()> handler) { m_stopInsideWrite = std::move(handler); }
  // How far the frame being sent in pieces has got (bytes), as last told.
  qint64 BlockSendOffset() const { return m_nBlockSendOffset.load(); }
  // The bytes of that frame the line has taken so far and the pace it
  // takes them at (any thread).
  FramePace BlockSendPace() const { return m_port.FramePaceNow(); }
  // A transfer tells, from its reply handler, that the controller now takes
  // every frame as text of the program being written (true), or that the
  // write is whole (false); the end of the transfer closes it in any case.
  // Stops that waited meanwhile go out then, before the transfer's next
  // request. UI thread.
  void SetProgramWriteOpen(bool open);
  // The user sends the program again: the link stops listening for the
  // answer of the text reported unanswered before; the next command waits
  // no longer than a settle for it (an answer that comes meanwhile is still
  // told as the text's). Any thread.
  void EndTextAnswerListening();
  // UM_COMTHREAD_QUIT: cancels pending port I/O and ends the thread.
  void PostQuit();
  // UM_COMTHREAD_AXIS_INFO: replies OnAxisInfoReply.
  bool PostAxisInfo(ReplyTarget target);
  // UM_COMTHREAD_QTV_FIRMWARE: downloads the image, reporting into the
  // record's dialog; replies OnJobReply {"QTV_FW_LOADSYS"} or
  // {"QTV_FW_LOADIDX"} with status 1 (every block acknowledged) or 0.
  bool PostQtvFirmware(ReplyTarget target, std::unique_ptr<QtvFirmwareRecord> record);
  // UM_COMTHREAD_ERASE_INDEXER: bits 1 / 2 erase indexer 1 / 2, bits 4 / 8
  // end their download; no reply, the dialog shows the outcome.
  bool PostEraseIndexer(unsigned eraseBits, FirmwareDialogTarget dialog);
  // UM_COMTHREAD_DELAY: waits, then replies OnDelayDone.
  bool PostDelay(ReplyTarget target, unsigned milliseconds);
  // UM_COMTHREAD_LONG_JOB: each command through the long transaction;
  // replies OnLongJobReply with the whole answer frames.
  bool PostLongJob(ReplyTarget target, std::unique_ptr<JobRequest> request);
  // UM_COMTHREAD_ZRB_BIOS: loader and BIOS download; no reply, the
  // record's dialog shows each stage.
  bool PostZrbBios(ReplyTarget target, std::unique_ptr<ZrbBiosRecord> record);

  // ---- Link settings, queued with the requests ----
  // A setting that changes the line (time-out, address, checksum, event
  // character, block send, read until LF, link kind, family, relay mode,
  // open, close, connect) never changes between a transfer's commands:
  // posted by anyone but the transfer while it holds the line, it is
  // refused as a request is (false, the user told).
  bool SetTimeoutMs(unsigned milliseconds);
  void SetPollInterval(int milliseconds);
  bool SetAddress(const QByteArray& address);  // "" or one character "0".."F"
  bool SetChecksum(bool on);
  bool SetEventChar(char eventChar);
  bool SetBlockSend(bool on);
  // expectedBytes: the size the answer is announced to have (0: the
  // serial receive limit holds).
  bool SetReadUntilLf(bool on, qsizetype expectedBytes = 0);
  bool SetLinkKind(int linkKind);
  bool SetControllerType(int controllerType);
  bool SetRelayServer(bool on);
  // The answer time-out of each try of the bus search (250 ms).
  void SetSearchTimeoutMs(unsigned milliseconds);
  // The link's own open/close toggle (empty texts close it).
  bool OpenClose(const QString& portName, const QString& settings, char eventChar);
  // Closes the serial port when it is open (port name and settings kept);
  // nothing otherwise.
  bool ClosePort();
  // Controller TCP: closes the serial port, connects; the outcome arrives as
  // controllerConnected().
  bool ConnectController(const QString& address, const QString& portText);
  bool DisconnectController();

  // ---- The line hold ----
  // The one rule of "a transfer runs", for every check in the program: a
  // transfer holds the line from its first request (posted through a
  // TransferLine) for as long as one of its requests has not been done
  // with (queued, on the wire, or its reply handler has not returned yet) or
  // the transfer-busy flag stays set. The hold ends when both are clear,
  // that is once the reply handler of the transfer's last request has
  // returned without posting again. UI thread.
  bool TransferRuns() const;
  // A command the user gave while a transfer runs: true after telling the
  // user, at once, "A transfer is still running..." (no second box while one
  // is shown); false when no transfer runs. UI thread.
  bool RefuseWhileTransferRuns();
  // Runs the action on the UI thread as soon as no transfer holds the line:
  // at once when none does, else right after the reply handler that ends
  // the hold has returned, before any other event is handled. What a
  // transfer hands over at its end (the run's start, the end of a run whose
  // send failed) goes out so, after the transfer's last command.
  void RunWhenLineFree(std::function<void()> action);
  // Ends the transfer's requests posted so far: a job on the wire stops
  // after the command being answered, and those not begun send nothing;
  // each replies what it got with JobReply::m_bCancelled set. Requests the
  // transfer posts afterwards (the commands that close it) run whole.
  void CancelTransferRequests();
  // Cuts a long answer being read for the transfer (a program receive) at
  // once, and one not begun yet: its job replies m_bCancelled. The requests
  // themselves stay. UI thread.
  void CutLongAnswer();

  // ---- Motion the program shows ----
  // A panel tells whether it shows an axis of the controller moving (a jog
  // held, a free run, a move under way): a program send is refused with a
  // word while any does, so that a program write never starts under a
  // moving axis. A panel that goes away counts as showing none. UI thread.
  void SetShowsMotion(const QObject* panel, bool moving);
  bool ShowsMotion() const;
  // A stop the controller has not confirmed yet: an axis may still be
  // moving, so a program send or a firmware update is refused as beside a
  // moving axis. Any thread.
  // Stops not confirmed on the link in use (its port or host and its
  // controller type): what a program send or firmware update there would
  // hold back. Stops that wait for another link hold nothing here.
  bool HasUnconfirmedStops() const;
  // Those stops, one item per address: "Axis 1, Axis 2 (address 0 on
  // /dev/ttyUSB0)".
  QStringList UnconfirmedStopsHere() const;
  // After the thread has ended: the stops that did not reach their
  // controller or were not confirmed by it, one line each for the quit's
  // notice (empty: none).
  QStringList StopsLeftAtQuit() const;
  // After the thread has ended: the end's bound ran out before the last
  // stops were through, or the device still held output when it was
  // closed; whether those stops went out is not known.
  bool QuitRanOutOfTime() const;
  // What the quit would send now, or name as waiting for another link: the
  // stops posted and not handed to the line yet, and those not confirmed
  // on any link, one item per address and link (as StopsLeftAtQuit). Taken
  // before Shutdown, it is what the quit's notice names when the worker
  // has not ended in time. Any thread.
  QStringList StopsOwedAtQuit() const;

  // The mirror of the link, as of the last request the worker handled.
  LinkState State() const;
  // The request kind being handled (UM_COMTHREAD_...), 0 when idle or
  // applying a setting.
  unsigned CurrentRequest() const { return m_nCurrentRequest.load(); }

  // From now on replies are dropped and a transaction on the wire is given
  // up; nothing waits for the UI thread any more.
  void MarkClosing();
  bool IsClosing() const;
  // MarkClosing, post the quit request and wait for the thread to end; the
  // stops that did not go out are sent before the port closes, and the
  // port and socket closed, within 8 s of the call. The worker is waited
  // for once: a later call waits no longer than the first one's wait.
  // False when it has not ended by then.
  bool Shutdown(std::chrono::milliseconds wait = std::chrono::milliseconds(10000));

 Q_SIGNALS:
  // PBM_STEPIT on the status-bar progress bar (only while transfer-busy).
  void progressStep();
  // PBM_SETPOS: block send offset or received byte count.
  void progressPosition(int position);
  // The status-bar progress bar is to go (ZRB/YKD block send timed out).
  void progressRemove();
  // A ZRB/YKD program text whose job failed unanswered
  // (AnswerCut::FrameUnanswered) has been answered since, with this status
  // byte (ACK taken, NAK refused); the link recognised the answer as the
  // text's own (nothing had gone out after the text, or it was the first
  // frame a stop sent behind the text read).
  void unansweredTextAnswered(unsigned char status);
  // UM_SERVER_BLOCK_ACK and UM_SERVER_SEND_TEXT for the relay window.
  void serverBlockAck();
  void serverSendText(const QByteArray& text);
  // The outcome of ConnectController (UM_SOCKET_CONNECTED when connected).
  void controllerConnected(comlink::ConnectResult result);
  // The controller socket connected or closed: the connection pane changes.
  void controllerConnectionChanged(bool connected);
  // The serial device went away while the port was open (hang-up, adapter
  // pulled): the port is closed already and the user has been told.
  void serialPortLost();
  // State() has changed.
  void linkStateChanged();
  // The bus search has set the link's bus address: commandId is the address
  // command of the address (ID_CONTROLLER_ADDRESS_0 + 0..15) or
  // kClearAddressCommand when the search found nothing and cleared it. The
  // address bar shows it; the link already uses it.
  void busAddressSelected(int commandId);

 protected:
  void run() override;

 private:
  friend class TransferLine;
  // Whose request or setting it is: anyone's, refused while a transfer
  // holds the line, or the transfer's own (TransferLine).
  enum class Use { Ordinary, Transfer };
  struct Sync;
  using ReplyCall = std::function<void(JobReplyReceiver&)>;
  using Transaction = std::function<bool(const QByteArray& command, QString* answer)>;

  template <class Handler>
  void Post(unsigned kind, Handler&& handler, bool isStop = false);
  // A request or setting: refused (false, the user told) when it is not the
  // transfer's own while a transfer holds the line; a transfer's request is
  // counted as held until it is done with.
  template <class Handler>
  bool PostOnLine(unsigned kind, Use use, Handler&& handler);
  template <class Handler>
  bool SetOnLine(Use use, Handler&& handler);
  // The requests and settings a transfer posts, by whose they are.
  bool PostJob(ReplyTarget target, std::unique_ptr<JobRequest> request, Use use);
  bool PostLongJob(ReplyTarget target, std::unique_ptr<JobRequest> request, Use use);
  bool PostDelay(ReplyTarget target, unsigned milliseconds, Use use);
  bool PostQtvFirmware(ReplyTarget target, std::unique_ptr<QtvFirmwareRecord> record, Use use);
  bool PostEraseIndexer(unsigned eraseBits, FirmwareDialogTarget dialog, Use use);
  bool PostZrbBios(std::unique_ptr<ZrbBiosRecord> record, Use use);
  bool SetTimeoutMs(unsigned milliseconds, Use use);
  bool SetAddress(const QByteArray& address, Use use);
  bool SetEventChar(char eventChar, Use use);
  bool SetBlockSend(bool on, Use use);
  bool SetReadUntilLf(bool on, qsizetype expectedBytes, Use use);
  void TellTransferRuns();
  // A transfer's request was done with: when the line is free now, what
  // waits for it runs (on the UI thread).
  void LineMayBeFree();
  void RunFreeLineActions();
  // The transfer request being handled was ended by CancelTransferRequests.
  bool TransferRequestCancelled() const;
  // lossLeft: the reply carries a loss the receiver was to tell; when the
  // receiver is gone, the worker's own message tells it.
  void Deliver(const ReplyTarget& target, ReplyCall call, bool lossLeft = false);
  // The boxes the handler deferred come back, to be shown after it.
  std::vector<std::function<void()>> RunReplyHandler(JobReplyReceiver& receiver, const ReplyCall& call,
                                                     std::function<void()> letWorkerGoOn);
  void PublishState();
  void StepProgress();
  void SleepUnlessClosing(unsigned milliseconds);
  void ShowLinkMessage(unsigned stringId);
  void TellDialog(const FirmwareDialogTarget& dialog, std::function<void(FirmwareDialogSink&)> call);

  void OnOpenPort(const ReplyTarget& target, const QString& portName, const QString& settings);
  void OnSingleCommand(const ReplyTarget& target, const QByteArray& command, const QByteArray& mode);
  JobReply RunCommands(const ReplyTarget& target, const JobRequest& request, const Transaction& transact);
  JobReply RunEachCommand(const JobRequest& request, const Transaction& transact);
  static bool JobFailed(const JobRequest& request, const JobReply& reply);
  void OnJob(const ReplyTarget& target, std::unique_ptr<JobRequest> request);
  void OnLongJob(const ReplyTarget& target, std::unique_ptr<JobRequest> request);
  void OnReadInterfaceInfo(const ReplyTarget& target);
  void OnSearchController(const ReplyTarget& target);
  void OnAxisInfo(const ReplyTarget& target);
  void OnQtvFirmware(const ReplyTarget& target, std::unique_ptr<QtvFirmwareRecord> record);
  void OnEraseIndexer(unsigned eraseBits, const FirmwareDialogTarget& dialog);
  void OnZrbBiosDownload(std::unique_ptr<ZrbBiosRecord> record);
  void OnDelay(const ReplyTarget& target, unsigned milliseconds);
  void OnQuit();
  void SendStop(detail::StopRequest stop);
  void SendStopsThatWaited();
  void SendStopsAtTheEnd();
  // Returns whether a stop went out (one parked for a program write did
  // not).
  bool RunQueuedStops();
  void AskToEndTheWrite();
  void LongAnswersReadWhole();
  bool AnswerCutByCancel();
  // While a stop is unconfirmed on the open link the worker tries it
  // again now and then on its own, so that a link that answers again
  // without being asked still gets it (worker thread).
  void ScheduleStopRetry();
  void RetryUnconfirmedStops();
  bool LinkUp() const;
  static bool UsesTheLine(unsigned kind);
  bool StopsMayGoOut() const;
  void ShowStopMessage(const QString& text);
  // A yes/no question about stops, asked on the UI thread while the worker
  // goes on; the answer comes back to the worker as a request.
  void AskStopQuestion(const QString& question, std::function<void(detail::StopWire&, bool, bool)> answered);

  // Bus search (BusSearch.cpp).
  struct SearchHit;
  std::optional<SearchHit> SearchBus(const QByteArray& identify);
  bool SearchStopped() const;
  std::optional<QString> TryIdentify(const QByteArray& identify);
  void SelectSearchAddress(int address);
  void ReopenPort(const QString& settings);
  QString CurrentRateText() const;
  // Firmware (Firmware.cpp).
  bool RunQtvPass(const QtvFirmwareRecord& record, char indexer);
  bool FinishIndexerPass(char indexer, bool passOk, const FirmwareDialogTarget& dialog);
  bool RunZrbBios(const ZrbBiosRecord& record);
  bool SendBiosBlocks(const QByteArray& data, const FirmwareDialogTarget& dialog);
  void ReportStage(const FirmwareDialogTarget& dialog, int controlId, unsigned stageId, bool ok);
  void EnableFirmwareButtons(const FirmwareDialogTarget& dialog);

  CComPort m_port;  // the worker thread only
  std::atomic<bool> m_bAbortSearch{false};
  unsigned m_nSearchTimeoutMs = 250;
  bool m_bSearchEndedForStop = false;  // worker thread
  bool m_bSearchCancelled = false;  // worker thread
  bool m_bBusy = false;
  // The job on the wire answers a receiver that tells the user of a lost
  // device itself: the worker keeps quiet about it.
  bool m_bReceiverReportsLoss = false;
  const std::atomic<bool>* m_pTransferBusy = nullptr;
  std::unique_ptr<QObject> m_requests;  // lives in the worker thread: requests are queued to it
  std::shared_ptr<Sync> m_sync;
  std::atomic<unsigned> m_nCurrentRequest{0};
  mutable std::mutex m_stateMutex;
  LinkState m_state;
  // Every stop's state: queued, waiting for a write's end, not sent
  // whole, not confirmed, on the wire (src/StopLine.h).
  std::unique_ptr<detail::StopLine> m_stops;
  // The link object as the stops see it (worker thread).
  std::unique_ptr<detail::StopWire> m_stopWire;
  bool m_bStopRetryScheduled = false;  // worker thread
  QDeadlineTimer m_stopRetryAt;        // worker thread
  // What the stops sent at the end did not bring to their controller
  // (guarded by m_stateMutex).
  QStringList m_stopsLeftAtEnd;
  bool m_bQuitOutOfTime = false;
  // The line's hold (UI thread, but for what it says of its parts), and the
  // worker's view of the transfer request being handled: its mark, which
  // the reply carries to the UI (0 / null for anyone else's).
  std::unique_ptr<detail::LineHold> m_hold;
  quint64 m_nCurrentTransferRequest = 0;
  std::shared_ptr<detail::HoldMark> m_currentMark;
  bool StopQueued() const;
  // The stops posted and the chain each request continues: a chain the
  // user's stop came between ends there (src/StopChains.h).
  std::unique_ptr<detail::StopChains> m_chains;
  std::function<void()> m_stopInsideWrite;
  // The bus address set last (UI thread; none before the first): a stop
  // posted after it goes there, though it overtakes the queue.
  std::optional<QByteArray> m_postedAddress;
  std::atomic<qint64> m_nBlockSendOffset{0};
  // Panels that show an axis moving (UI thread).
  std::vector<QPointer<const QObject>> m_panelsShowingMotion;
};

}  // namespace comlink
