#include "link/ComThread.h"

#include "LineHold.h"
#include "LinkTransport.h"
#include "PortStopWire.h"
#include "RuleTime.h"
#include "StopChains.h"
#include "StopLine.h"
#include "link/LinkTexts.h"
#include "platform/Codec.h"
#include "platform/ReplyHandlerScope.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <utility>

namespace comlink {

// What the worker and the UI thread share for waiting: the closing mark and
// the end of a reply handler. Held by shared pointers, so a reply that is
// dropped after the worker object has gone still has something to tell.
struct CComThread::Sync {
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<bool> closing{false};
  // When the end (the last stops and the close) must be through (set with
  // closing).
  std::atomic<qint64> endStopsDeadline{0};
  // How long anyone waits for the worker to end: the first Shutdown's
  // wait, however often it is asked again (0: not asked yet).
  std::atomic<qint64> shutdownWaitDeadline{0};
  // A link message box is waiting or shown: the same box is not piled up.
  std::atomic<bool> messageShown{false};
  // The same for the box that refuses a command while a transfer runs.
  std::atomic<bool> refusalShown{false};

  void notify() {
    { std::lock_guard lock(mutex); }
    changed.notify_all();
  }
};

namespace {

// The idle retry of unconfirmed stops never comes sooner than this after
// the last, whatever is due: a link that is down or busy with a program
// write does not spin it.
constexpr qint64 kStopRetryLeastMs = 200;
// From the moment the program closes, the stops that go out at its end
// and the close of the port or socket after them have this long, so that
// the worker ends within the ten seconds its owner waits. Every wait on
// the wire ends by the bound, inside a write too (CComPort::SetEndBy).
constexpr qint64 kEndStopsBoundMs = 8000;
// The sends end this long before the bound: the close waits the rest for
// the device to send them.
constexpr qint64 kEndCloseReserveMs = 1000;

// Travels with a posted reply; when the reply call has run or has been
// dropped unrun (its window destroyed), its end tells the waiting worker.
class ReplyTicket {
 public:
  ReplyTicket(std::shared_ptr<std::atomic<bool>> handled, std::function<void()> notify)
      : m_handled(std::move(handled)), m_notify(std::move(notify)) {}
  ReplyTicket(const ReplyTicket&) = delete;
  ReplyTicket& operator=(const ReplyTicket&) = delete;
  ~ReplyTicket() {
    m_handled->store(true);
    m_notify();
  }

 private:
  std::shared_ptr<std::atomic<bool>> m_handled;
  std::function<void()> m_notify;
};

// The link a stop belongs to, as the mirror shows the link in use.
detail::StopLink StopLinkOf(const LinkState& state) {
  return detail::StopLinkOf(state.m_nLinkKind, state.m_strPortName, state.m_strControllerAddress,
                            state.m_strControllerPort, state.m_nControllerType);
}

}  // namespace

CComThread::CComThread(QObject* parent)
    : QThread(parent),
      m_requests(std::make_unique<QObject>()),
      m_sync(std::make_shared<Sync>()),
      m_stops(std::make_unique<detail::StopLine>()),
      m_hold(std::make_unique<detail::LineHold>([this] { LineMayBeFree(); })),
      m_chains(std::make_unique<detail::StopChains>()) {
  m_requests->moveToThread(this);
  m_stops->SetWriteOpenFlag(&m_hold->WriteOpenFlag());
  m_stopWire = std::make_unique<detail::PortStopWire>(
      m_port, [this](const QString& text) { ShowStopMessage(text); },
      [this](const QString& question, detail::StopWire::Answered answered) {
        AskStopQuestion(question, std::move(answered));
      });
  m_port.m_waitBreaks.longAnswer = [this] { return m_stops->CutsLongAnswer() || m_hold->CancelCutsLongAnswers(); };
  m_port.m_waitBreaks.answerWait = [this] { return m_stops->CutsAnswerWait(); };
  m_port.m_waitBreaks.stopWaits = [this] { return m_stops->CutsLongAnswer(); };
  m_port.m_events.unansweredTextAnswered = [this](unsigned char status) {
    PublishState();
    Q_EMIT unansweredTextAnswered(status);
  };
  m_port.m_events.progressPosition = [this](int position) {
    m_nBlockSendOffset.store(position);
    Q_EMIT progressPosition(position);
  };
  m_port.m_events.progressRemove = [this] { Q_EMIT progressRemove(); };
  m_port.m_events.serverBlockAck = [this] { Q_EMIT serverBlockAck(); };
  m_port.m_events.serverSendText = [this](const QByteArray& text) { Q_EMIT serverSendText(text); };
  m_port.m_events.connectionChanged = [this](bool connected) {
    PublishState();
    Q_EMIT controllerConnectionChanged(connected);
  };
  m_port.m_events.message = [this](unsigned stringId) { ShowLinkMessage(stringId); };
  // The windows learn of the loss (the port pane shows it closed) before
  // the message about it is shown: both are queued to the UI thread, in
  // this order.
  m_port.m_events.serialPortLost = [this] {
    PublishState();
    Q_EMIT serialPortLost();
    // Stops waiting for the port: their text says the port is gone.
    const bool stopsTold = !IsClosing() && m_stops->PortLost(*m_stopWire);
    if (!m_bReceiverReportsLoss && !stopsTold) ShowLinkMessage(text::kSerialPortLost);
  };
}

// The worker gives every wait up once closing, its last stops and the
// close after them have a bound of their own, and a device that still
// holds output is let go beside it (SerialTransport::CloseBy): it ends
// within the wait. Should it not, destroying a running thread would abort
// the program, and a thread cannot be ended safely from outside: the
// process ends here instead, as its owner's last resort (the program's
// own owner leaves a worker that did not end to the process's end, so
// that this is never reached on its way out; the windows are gone and the
// quit's notice shown by then).
CComThread::~CComThread() {
  if (isRunning() && !Shutdown()) {
    qCritical("The communication worker did not end within its bound; the program ends here.");
    std::quick_exit(EXIT_FAILURE);
  }
  // Requests and replies dropped with the object release their marks into
  // nothing: m_hold goes with it.
}

void CComThread::SetTransferBusyFlag(const std::atomic<bool>* flag) {
  m_pTransferBusy = flag;
  m_hold->SetBusyFlag(flag);
}

void CComThread::run() {
  exec();
  SendStopsAtTheEnd();
  PublishState();
}

// ---- Queue ----

template <class Handler>
void CComThread::Post(unsigned kind, Handler&& handler, bool isStop) {
  QMetaObject::invokeMethod(
      m_requests.get(),
      [this, kind, isStop, handler = std::forward<Handler>(handler)]() mutable {
        m_nCurrentRequest.store(kind);
        const bool linkWasUp = LinkUp();
        const detail::StopLink linkBefore = m_stopWire->Link();
        // A new stop goes out before the old ones are tried again.
        const bool onTheLine = UsesTheLine(kind) && !isStop;
        // A stop not confirmed at this address goes before the job; while
        // it stays so, the job's commands do not go: an old stop must never
        // follow them.
        m_port.m_bHeldForStop = onTheLine && StopsMayGoOut() && !m_stops->BeforeJob(*m_stopWire);
        handler();
        m_port.m_bHeldForStop = false;
        if (kind != UM_COMTHREAD_QUIT && StopsMayGoOut()) {
          const bool cameUp = LinkUp() && (!linkWasUp || !(m_stopWire->Link() == linkBefore));
          if (cameUp) m_stops->LinkCameUp(*m_stopWire);
          ScheduleStopRetry();
        }
        m_nCurrentRequest.store(0);
        PublishState();
      },
      Qt::QueuedConnection);
}

// The requests whose commands go to the controller at the bus address.
bool CComThread::UsesTheLine(unsigned kind) {
  switch (kind) {
    case UM_COMTHREAD_JOB:
    case UM_COMTHREAD_LONG_JOB:
    case UM_COMTHREAD_SINGLE_CMD:
    case UM_COMTHREAD_IFACE_INFO:
    case UM_COMTHREAD_AXIS_INFO:
    case UM_COMTHREAD_QTV_FIRMWARE:
    case UM_COMTHREAD_ERASE_INDEXER:
    case UM_COMTHREAD_ZRB_BIOS:
      return true;
    default:
      return false;
  }
}

// Not while the controller takes program text (a frame would land in it;
// the write's end lets them go), and not once closing (the end of the
// worker sends them).
bool CComThread::StopsMayGoOut() const { return !m_hold->WriteOpen() && !IsClosing(); }

template <class Handler>
bool CComThread::PostOnLine(unsigned kind, Use use, Handler&& outer) {
  // The chain the request begins or continues goes with it.
  auto handler = [this, chain = m_chains->MarkNewRequest(), outer = std::forward<Handler>(outer)]() mutable {
    m_chains->BeginRequest(chain);
    outer();
    m_chains->EndRequest();
  };
  if (use == Use::Ordinary) {
    if (TransferRuns()) {
      TellTransferRuns();
      return false;
    }
    Post(kind, std::move(handler));
    return true;
  }
  // Nothing is answered once the program closes: a chain learns it here.
  if (IsClosing()) return false;
  auto mark = m_hold->MarkRequest();
  Post(kind, [this, mark, handler = std::move(handler)]() mutable {
    m_nCurrentTransferRequest = mark->Number();
    m_currentMark = mark;
    if (!TransferRequestCancelled()) LongAnswersReadWhole();
    m_stops->SetTransferRequest(true);
    handler();
    m_stops->SetTransferRequest(false);
    m_nCurrentTransferRequest = 0;
    // A reply took the mark along (its handler releases it); a request that
    // delivered none is done with now.
    if (const std::shared_ptr<detail::HoldMark> undelivered = std::exchange(m_currentMark, nullptr))
      undelivered->Release();
  });
  return true;
}

template <class Handler>
bool CComThread::SetOnLine(Use use, Handler&& handler) {
  if (use == Use::Ordinary && TransferRuns()) {
    TellTransferRuns();
    return false;
  }
  Post(0, std::forward<Handler>(handler));
  return true;
}

bool CComThread::PostOpenPort(ReplyTarget target, const QString& portName, const QString& settings) {
  return PostOnLine(UM_COMTHREAD_OPEN_PORT, Use::Ordinary,
                    [this, target, portName, settings] { OnOpenPort(target, portName, settings); });
}

bool CComThread::PostSingleCommand(ReplyTarget target, const QByteArray& command, const QByteArray& mode) {
  return PostOnLine(UM_COMTHREAD_SINGLE_CMD, Use::Ordinary,
                    [this, target, command, mode] { OnSingleCommand(target, command, mode); });
}

bool CComThread::PostInterfaceInfo(ReplyTarget target) {
  return PostOnLine(UM_COMTHREAD_IFACE_INFO, Use::Ordinary, [this, target] { OnReadInterfaceInfo(target); });
}

bool CComThread::PostSearch(ReplyTarget target) {
  if (TransferRuns()) {
    TellTransferRuns();
    return false;
  }
  m_bAbortSearch.store(false);
  return PostOnLine(UM_COMTHREAD_SEARCH, Use::Ordinary, [this, target] { OnSearchController(target); });
}

bool CComThread::PostJob(ReplyTarget target, std::unique_ptr<JobRequest> request, Use use) {
  return PostOnLine(UM_COMTHREAD_JOB, use, [this, target, request = std::move(request)]() mutable {
    OnJob(target, std::move(request));
  });
}

bool CComThread::PostJob(ReplyTarget target, std::unique_ptr<JobRequest> request) {
  return PostJob(target, std::move(request), Use::Ordinary);
}

void CComThread::PostStopJob(ReplyTarget target, std::unique_ptr<JobRequest> request) {
  m_chains->StopPosted();
  const bool writeOpen = m_hold->WriteOpen();
  // From now on a long answer being read (a program receive) ends, one
  // queued before the stop does not begin, and any other answer wait but a
  // transfer request's ends within the short stop wait (StopLine).
  m_stops->Queue(std::move(target), std::move(request), writeOpen, m_postedAddress);
  // Run from the queue when the worker is idle, or between two commands of
  // the job on the wire, whichever comes first.
  Post(UM_COMTHREAD_JOB, [this] { RunQueuedStops(); }, true);
  if (writeOpen) AskToEndTheWrite();
}

// The transfer ends its write so that the stop can go out (UI thread).
void CComThread::AskToEndTheWrite() {
  if (m_hold->WriteOpen() && m_stopInsideWrite) m_stopInsideWrite();
}

bool CComThread::StopQueued() const { return m_stops->Queued(); }

// Worker thread: the stops posted so far, in order. Called from the queue,
// or between two commands of another job (a parameter receive of a hundred
// reads), so that a stop is the next frame on the wire whatever runs.
bool CComThread::RunQueuedStops() {
  bool sent = false;
  while (std::optional<detail::StopRequest> stop = m_stops->TakeNext()) {
    // Once closing, a transaction is given up at once: the stop waits for
    // the end of the thread, where it is sent with the abort lifted.
    if (IsClosing()) continue;
    if (m_hold->WriteOpen()) {
      // The write opened after the stop was posted (the announcement was on
      // the wire): the transfer is asked now.
      if (!std::exchange(stop->writeEndAsked, true))
        QMetaObject::invokeMethod(this, [this] { AskToEndTheWrite(); }, Qt::QueuedConnection);
      m_stops->Park(std::move(*stop));
      continue;
    }
    SendStop(std::move(*stop));
    sent = true;
  }
  return sent;
}

void CComThread::SendStop(detail::StopRequest stop) {
  // Between two commands of another job, that job's own state waits aside:
  // the stop's reply carries no hold mark of it.
  const quint64 transferRequest = std::exchange(m_nCurrentTransferRequest, 0);
  std::shared_ptr<detail::HoldMark> mark = std::exchange(m_currentMark, nullptr);
  const std::optional<detail::StopChains::Mark> chain = m_chains->SetAside();
  const bool lostBefore = m_port.m_bLost;
  const detail::StopRound round = m_stops->Run(*m_stopWire, stop);
  JobReply reply{stop.request->value(0)};
  for (const std::optional<detail::StopAnswer>& answer : round.answers) {
    reply.append(answer ? answer->data : QString());
    reply.m_answerStatus.append(static_cast<char>(answer ? answer->status : JOB_STATUS_LINK_ERROR));
  }
  if (round.outOfStep) reply.m_answerCut = AnswerCut::OutOfStep;
  for (size_t i = 0; i < round.answers.size(); ++i) {
    if (round.answers[i]) continue;
    reply.m_failedCommand = stop.request->value(static_cast<qsizetype>(i) + 1);
    break;
  }
  if (!round.AllConfirmed() && m_port.m_bLost)
    reply.m_linkLoss = lostBefore ? LinkLoss::Earlier : LinkLoss::DuringThisJob;
  // The stop line has told the user what this round left unconfirmed, in
  // its own words: the requester adds no time-out of its own.
  else if (!round.AllConfirmed())
    reply.m_answerCut = AnswerCut::StopNotConfirmed;
  m_port.m_nStatus = !round.AllConfirmed()  ? JOB_STATUS_LINK_ERROR
                     : round.answers.empty() ? m_port.m_nStatus
                                             : static_cast<unsigned char>(reply.m_answerStatus.back());
  const unsigned char status = m_port.m_nStatus;
  stop.request.reset();
  PublishState();
  Deliver(stop.target, [status, reply](JobReplyReceiver& receiver) { receiver.OnJobReply(status, reply); });
  m_currentMark = std::move(mark);
  m_nCurrentTransferRequest = transferRequest;
  m_chains->PutBack(chain);
  ScheduleStopRetry();
}

void CComThread::SetProgramWriteOpen(bool open) {
  // Queued: it runs after the request whose reply closed the write and
  // before whatever the transfer posts next.
  if (!m_hold->SetWriteOpen(open) || open) return;
  Post(0, [this] { SendStopsThatWaited(); });
}

void CComThread::SendStopsThatWaited() {
  if (m_hold->WriteOpen() || IsClosing()) return;
  for (detail::StopRequest& stop : m_stops->TakeParked()) SendStop(std::move(stop));
}

bool CComThread::LinkUp() const { return m_stopWire->LinkUp(); }

// One timer at a time, at the earliest retry due on the link in use; a
// timer set for later finds its time not come and leaves it to the one
// set since.
void CComThread::ScheduleStopRetry() {
  if (IsClosing()) return;
  const std::optional<qint64> in = m_stops->NextRetryInMs(m_stopWire->Link(), m_port.m_strAddress);
  if (!in) return;
  const qint64 wait = std::max<qint64>(*in, detail::RuleMs(kStopRetryLeastMs));
  if (m_bStopRetryScheduled && m_stopRetryAt.remainingTime() <= wait) return;
  m_bStopRetryScheduled = true;
  m_stopRetryAt = QDeadlineTimer(wait);
  QTimer::singleShot(std::chrono::milliseconds(wait), Qt::PreciseTimer, m_requests.get(),
                     [this] { RetryUnconfirmedStops(); });
}

// Runs on the worker's event loop between requests.
void CComThread::RetryUnconfirmedStops() {
  if (!m_bStopRetryScheduled || m_stopRetryAt.remainingTime() > detail::RuleMs(kStopRetryLeastMs) / 2) return;
  m_bStopRetryScheduled = false;
  if (LinkUp() && StopsMayGoOut()) m_stops->Retry(*m_stopWire);
  // A stop posted during the try ended it: it goes next, before whatever
  // was posted ahead of it.
  if (StopQueued() && !IsClosing()) RunQueuedStops();
  PublishState();
  ScheduleStopRetry();
}

// Shown by the UI thread from its event loop; the worker goes on at once.
// Each is its own box: one that says a stop was not confirmed is never
// folded into another.
void CComThread::ShowStopMessage(const QString& message) {
  if (IsClosing()) return;
  QMetaObject::invokeMethod(
      this,
      [sync = m_sync, message] {
        if (!sync->closing.load())
          platform::AfxMessageBox(message, platform::MB_OK | platform::MB_ICONWARNING | platform::MB_REPORT);
      },
      Qt::QueuedConnection);
}

void CComThread::AskStopQuestion(const QString& question,
                                 std::function<void(detail::StopWire&, bool, bool)> answered) {
  if (IsClosing()) return;
  QPointer<CComThread> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, sync = m_sync, question, answered = std::move(answered)]() mutable {
        if (sync->closing.load()) return;
        const bool yes = platform::AfxMessageBox(question, platform::MB_YESNO | platform::MB_ICONWARNING) ==
                         platform::IDYES;
        // The program may have begun to close while the box was open.
        if (!self || sync->closing.load()) return;
        self->Post(0, [self = self.data(), yes, answered = std::move(answered)] {
          answered(*self->m_stopWire, yes, self->StopsMayGoOut());
        });
      },
      Qt::QueuedConnection);
}

// The last thing on the wire before the port closes (StopLine::SendAtEnd),
// then the close of the socket and the port, all within the bound counted
// from the moment closing began: the sends, each write and each owed end
// mark included, end kEndCloseReserveMs before it, and the close waits
// until the bound for the device to send them, then closes without
// waiting longer.
void CComThread::SendStopsAtTheEnd() {
  QDeadlineTimer until(detail::RuleMs(kEndStopsBoundMs));
  if (const qint64 deadline = m_sync->endStopsDeadline.load(); deadline != 0) until.setDeadline(deadline);
  QDeadlineTimer sendsBy;
  sendsBy.setDeadline(until.deadline() - detail::RuleMs(kEndCloseReserveMs));
  m_port.SetEndBy(sendsBy);
  m_port.m_bAbort.store(false);
  QStringList left = m_stops->SendAtEnd(*m_stopWire, sendsBy);
  m_port.m_bAbort.store(true);
  const bool cut = sendsBy.hasExpired();
  const bool sent = m_port.ReleaseDevices(until);
  std::lock_guard lock(m_stateMutex);
  m_stopsLeftAtEnd = std::move(left);
  m_bQuitOutOfTime = cut || !sent;
}

QStringList CComThread::StopsLeftAtQuit() const {
  std::lock_guard lock(m_stateMutex);
  return m_stopsLeftAtEnd;
}

bool CComThread::QuitRanOutOfTime() const {
  std::lock_guard lock(m_stateMutex);
  return m_bQuitOutOfTime;
}

QStringList CComThread::StopsOwedAtQuit() const {
  const LinkState now = State();
  return m_stops->ItemsOwedAtEnd(StopLinkOf(now), now.m_strAddress);
}

// The link in use as the mirror shows it (any thread).
bool CComThread::HasUnconfirmedStops() const { return !UnconfirmedStopsHere().isEmpty(); }

QStringList CComThread::UnconfirmedStopsHere() const { return m_stops->ItemsOn(StopLinkOf(State())); }

void CComThread::PostQuit() {
  Post(UM_COMTHREAD_QUIT, [this] { OnQuit(); });
}

bool CComThread::PostAxisInfo(ReplyTarget target) {
  return PostOnLine(UM_COMTHREAD_AXIS_INFO, Use::Ordinary, [this, target] { OnAxisInfo(target); });
}

bool CComThread::PostQtvFirmware(ReplyTarget target, std::unique_ptr<QtvFirmwareRecord> record, Use use) {
  return PostOnLine(UM_COMTHREAD_QTV_FIRMWARE, use, [this, target, record = std::move(record)]() mutable {
    OnQtvFirmware(target, std::move(record));
  });
}

bool CComThread::PostQtvFirmware(ReplyTarget target, std::unique_ptr<QtvFirmwareRecord> record) {
  return PostQtvFirmware(target, std::move(record), Use::Ordinary);
}

bool CComThread::PostEraseIndexer(unsigned eraseBits, FirmwareDialogTarget dialog, Use use) {
  return PostOnLine(UM_COMTHREAD_ERASE_INDEXER, use,
                    [this, eraseBits, dialog] { OnEraseIndexer(eraseBits, dialog); });
}

bool CComThread::PostEraseIndexer(unsigned eraseBits, FirmwareDialogTarget dialog) {
  return PostEraseIndexer(eraseBits, dialog, Use::Ordinary);
}

bool CComThread::PostDelay(ReplyTarget target, unsigned milliseconds, Use use) {
  return PostOnLine(UM_COMTHREAD_DELAY, use, [this, target, milliseconds] { OnDelay(target, milliseconds); });
}

bool CComThread::PostDelay(ReplyTarget target, unsigned milliseconds) {
  return PostDelay(target, milliseconds, Use::Ordinary);
}

bool CComThread::PostLongJob(ReplyTarget target, std::unique_ptr<JobRequest> request, Use use) {
  return PostOnLine(UM_COMTHREAD_LONG_JOB, use, [this, target, request = std::move(request)]() mutable {
    OnLongJob(target, std::move(request));
  });
}

bool CComThread::PostLongJob(ReplyTarget target, std::unique_ptr<JobRequest> request) {
  return PostLongJob(target, std::move(request), Use::Ordinary);
}

bool CComThread::PostZrbBios(std::unique_ptr<ZrbBiosRecord> record, Use use) {
  return PostOnLine(UM_COMTHREAD_ZRB_BIOS, use, [this, record = std::move(record)]() mutable {
    OnZrbBiosDownload(std::move(record));
  });
}

bool CComThread::PostZrbBios(ReplyTarget /*target*/, std::unique_ptr<ZrbBiosRecord> record) {
  return PostZrbBios(std::move(record), Use::Ordinary);
}

// ---- Settings ----

bool CComThread::SetTimeoutMs(unsigned milliseconds, Use use) {
  return SetOnLine(use, [this, milliseconds] { m_port.m_nTimeoutMs = milliseconds; });
}
bool CComThread::SetTimeoutMs(unsigned milliseconds) {
  return SetTimeoutMs(milliseconds, Use::Ordinary);
}
void CComThread::SetPollInterval(int milliseconds) {
  Post(0, [this, milliseconds] { m_port.m_nPollIntervalMs = milliseconds; });
}
bool CComThread::SetAddress(const QByteArray& address, Use use) {
  if (!SetOnLine(use, [this, address] { m_port.m_strAddress = address; })) return false;
  m_postedAddress = address;
  return true;
}
bool CComThread::SetAddress(const QByteArray& address) {
  return SetAddress(address, Use::Ordinary);
}
bool CComThread::SetChecksum(bool on) {
  return SetOnLine(Use::Ordinary, [this, on] { m_port.m_bChecksum = on; });
}
bool CComThread::SetEventChar(char eventChar, Use use) {
  return SetOnLine(use, [this, eventChar] { m_port.SetEventChar(eventChar); });
}
bool CComThread::SetEventChar(char eventChar) {
  return SetEventChar(eventChar, Use::Ordinary);
}
bool CComThread::SetBlockSend(bool on, Use use) {
  return SetOnLine(use, [this, on] { m_port.m_bBlockSend = on; });
}
bool CComThread::SetBlockSend(bool on) {
  return SetBlockSend(on, Use::Ordinary);
}
bool CComThread::SetReadUntilLf(bool on, qsizetype expectedBytes, Use use) {
  return SetOnLine(use, [this, on, expectedBytes] {
    m_port.m_bReadUntilLf = on;
    m_port.m_nLongAnswerBytes = on ? expectedBytes : 0;
  });
}
bool CComThread::SetReadUntilLf(bool on, qsizetype expectedBytes) {
  return SetReadUntilLf(on, expectedBytes, Use::Ordinary);
}
bool CComThread::SetLinkKind(int linkKind) {
  return SetOnLine(Use::Ordinary, [this, linkKind] { m_port.m_nLinkKind = linkKind; });
}
bool CComThread::SetControllerType(int controllerType) {
  return SetOnLine(Use::Ordinary, [this, controllerType] { m_port.m_nControllerType = controllerType; });
}
bool CComThread::SetRelayServer(bool on) {
  return SetOnLine(Use::Ordinary, [this, on] { m_port.m_bRelayServer = on; });
}
void CComThread::SetSearchTimeoutMs(unsigned milliseconds) {
  Post(0, [this, milliseconds] { m_nSearchTimeoutMs = milliseconds; });
}
bool CComThread::OpenClose(const QString& portName, const QString& settings, char eventChar) {
  return SetOnLine(Use::Ordinary, [this, portName, settings, eventChar] {
    m_port.OpenClose(portName, settings, false, eventChar);
  });
}
bool CComThread::ClosePort() {
  return SetOnLine(Use::Ordinary, [this] {
    if (m_port.m_bOpen) m_port.OpenClose(m_port.m_strPortName, m_port.m_strSettings, false, m_port.m_cEventChar);
  });
}
bool CComThread::ConnectController(const QString& address, const QString& portText) {
  return SetOnLine(Use::Ordinary, [this, address, portText] {
    const ConnectResult result = m_port.ConnectController(address, portText);
    Q_EMIT controllerConnected(result);
  });
}
bool CComThread::DisconnectController() {
  return SetOnLine(Use::Ordinary, [this] { m_port.DisconnectController(); });
}

// ---- The line hold ----

bool CComThread::TransferRuns() const { return m_hold->Held(); }

bool CComThread::RefuseWhileTransferRuns() {
  if (!TransferRuns()) return false;
  if (!m_sync->refusalShown.exchange(true)) {
    platform::AfxMessageBox(platform::LoadResString(text::kTransferRunning),
                            platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_REPORT);
    m_sync->refusalShown.store(false);
  }
  return true;
}

// A request refused at its post: told from the event loop, not from inside
// whatever posted it (a timer, a reply handler, a key press).
void CComThread::TellTransferRuns() {
  if (IsClosing() || m_sync->refusalShown.exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [sync = m_sync] {
        if (!sync->closing.load())
          platform::AfxMessageBox(platform::LoadResString(text::kTransferRunning),
                                  platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_REPORT);
        sync->refusalShown.store(false);
      },
      Qt::QueuedConnection);
}

void CComThread::RunWhenLineFree(std::function<void()> action) {
  if (m_hold->RunNowOrWhenFree(action)) action();
}

void CComThread::LineMayBeFree() {
  if (QThread::currentThread() == thread()) {
    RunFreeLineActions();
    return;
  }
  QMetaObject::invokeMethod(this, [this] { RunFreeLineActions(); }, Qt::QueuedConnection);
}

void CComThread::RunFreeLineActions() {
  if (TransferRuns()) return;
  // A transfer that ended leaves no write open, however it ended.
  SetProgramWriteOpen(false);
  std::vector<std::function<void()>> actions = m_hold->TakeActionsIfFree();
  if (IsClosing()) return;
  for (std::function<void()>& action : actions) action();
}

// A long answer being read (a program receive) is cut at once as well: the
// user who ends a transfer does not wait for the whole answer.
void CComThread::CancelTransferRequests() {
  m_hold->CancelRequestsSoFar();
  CutLongAnswer();
}

void CComThread::CutLongAnswer() { m_hold->CutLongAnswers(); }

// Worker thread, after a failed transaction: the long answer was cut for
// the user's cancel (not, or not only, for a stop).
bool CComThread::AnswerCutByCancel() {
  return m_hold->CancelCutsLongAnswers() && m_port.m_answerCut == AnswerCut::Stopped;
}

// Worker thread: a transfer request the cancel left alone (one posted after
// it) reads its long answers whole again, unless a stop waits.
void CComThread::LongAnswersReadWhole() { m_hold->ReadLongAnswersWhole(); }

bool CComThread::TransferRequestCancelled() const {
  return m_hold->Cancelled(m_nCurrentTransferRequest);
}

// ---- Motion the program shows ----

void CComThread::SetShowsMotion(const QObject* panel, bool moving) {
  std::erase_if(m_panelsShowingMotion, [panel](const QPointer<const QObject>& shown) {
    return shown.isNull() || shown.data() == panel;
  });
  if (moving && panel) m_panelsShowingMotion.emplace_back(panel);
}

bool CComThread::ShowsMotion() const {
  return std::any_of(m_panelsShowingMotion.begin(), m_panelsShowingMotion.end(),
                     [](const QPointer<const QObject>& panel) { return !panel.isNull(); });
}

// ---- Mirror, replies, shutdown ----

LinkState CComThread::State() const {
  std::lock_guard lock(m_stateMutex);
  return m_state;
}

void CComThread::PublishState() {
  LinkState now;
  now.m_bOpen = m_port.m_bOpen;
  now.m_nLinkKind = m_port.m_nLinkKind;
  now.m_nTimeoutMs = m_port.m_nTimeoutMs;
  now.m_nPollIntervalMs = m_port.m_nPollIntervalMs;
  now.m_strAddress = m_port.m_strAddress;
  now.m_bChecksum = m_port.m_bChecksum;
  now.m_bBlockSend = m_port.m_bBlockSend;
  now.m_bReadUntilLf = m_port.m_bReadUntilLf;
  now.m_bTimedOut = m_port.m_bTimedOut;
  now.m_answerCut = m_port.m_answerCut;
  now.m_bCutCommandUnsent = m_port.m_bCutCommandUnsent;
  now.m_bConnected = m_port.m_bConnected;
  now.m_bLinkLost = m_port.m_bLost;
  now.m_nLinkLosses = m_port.m_nLosses;
  now.m_strControllerAddress = m_port.m_strControllerAddress;
  now.m_strControllerPort = m_port.m_strControllerPort;
  now.m_bRelayServer = m_port.m_bRelayServer;
  now.m_bSearchEndedForStop = m_bSearchEndedForStop;
  now.m_bSearchCancelled = m_bSearchCancelled;
  now.m_nStatus = m_port.m_nStatus;
  now.m_strPortName = m_port.m_strPortName;
  now.m_strSettings = m_port.m_strSettings;
  now.m_strOpenError = m_port.m_strOpenError;
  now.m_cEventChar = m_port.m_cEventChar;
  now.m_nControllerType = m_port.m_nControllerType;
  const detail::InputCounters& input = m_port.InputCounters();
  now.m_nInputBytes = input.receivedBytes;
  now.m_nDroppedInputBytes = input.droppedBytes;
  now.m_nPeakHeldInputBytes = input.peakHeldBytes;
  now.m_nStrayInputBytes = input.strayBytes;
  now.m_nLateInputBytes = input.lateBytes;
  now.m_nTrailingInputBytes = input.trailingBytes;
  now.m_textAnswerListenUntil = m_port.TextAnswerListenUntil();
  {
    std::lock_guard lock(m_stateMutex);
    if (m_state == now) return;
    m_state = std::move(now);
  }
  Q_EMIT linkStateChanged();
}

// The mirror shows the shorter wait at once: the worker may be inside the
// settle that now ends, and publishes again only after its command.
void CComThread::EndTextAnswerListening() {
  m_port.EndTextAnswerListening();
  {
    std::lock_guard lock(m_stateMutex);
    const QDeadlineTimer settle(qint64(m_state.m_nTimeoutMs));
    if (m_state.m_textAnswerListenUntil.hasExpired() || m_state.m_textAnswerListenUntil <= settle) return;
    m_state.m_textAnswerListenUntil = settle;
  }
  Q_EMIT linkStateChanged();
}

bool CComThread::IsClosing() const {
  return m_sync->closing.load() || QCoreApplication::closingDown();
}

// Once: a later call must not set the abort flag again, which the end
// lifts for its last stops.
void CComThread::MarkClosing() {
  if (m_sync->closing.exchange(true)) return;
  m_sync->endStopsDeadline.store(QDeadlineTimer(detail::RuleMs(kEndStopsBoundMs)).deadline());
  m_port.m_bAbort.store(true);
  m_sync->notify();
}

bool CComThread::Shutdown(std::chrono::milliseconds waitLimit) {
  MarkClosing();
  if (!isRunning()) return true;
  QDeadlineTimer until(waitLimit);
  qint64 first = 0;
  if (!m_sync->shutdownWaitDeadline.compare_exchange_strong(first, until.deadline()))
    until.setDeadline(std::min(first, until.deadline()));
  PostQuit();
  return wait(until);
}

// Runs the receiver's handler on the UI thread and waits until it has
// returned, or has been dropped with its window, or the application closes.
// The call owns the reply's data, so giving the wait up leaves nothing on
// the worker's stack behind.
//
// The reply of a transfer's request carries its mark: the request is done
// with once the handler has returned (it may have posted the next request of
// the chain). The worker goes on first; then, before any other event, what
// waits for the line to be free runs when this was the transfer's last
// request.
void CComThread::Deliver(const ReplyTarget& target, ReplyCall call, bool lossLeft) {
  if (!target.IsSet() || IsClosing()) return;
  auto handled = std::make_shared<std::atomic<bool>>(false);
  auto ticket = std::make_shared<ReplyTicket>(handled, [sync = m_sync] { sync->notify(); });
  QMetaObject::invokeMethod(
      this,
      [this, target, call = std::move(call), ticket, mark = std::move(m_currentMark), lossLeft,
       chain = m_chains->ReplyChain()]() mutable {
        // What the handler posts, and what waited for the line to be free,
        // continues the reply's chain; the boxes after it do not.
        const std::optional<quint64> outerChain = m_chains->EnterReply(chain);
        std::vector<std::function<void()>> boxes;
        if (!IsClosing()) {
          if (JobReplyReceiver* receiver = target.Receiver())
            boxes = RunReplyHandler(*receiver, call, [&ticket] { ticket.reset(); });
          else if (lossLeft)
            // The window that was to tell of the loss went meanwhile.
            boxes.emplace_back([] {
              platform::AfxMessageBox(platform::LoadResString(text::kSerialPortLost),
                                      platform::MB_OK | platform::MB_REPORT);
            });
        }
        ticket.reset();
        if (mark) mark->Release();
        m_chains->LeaveReply(outerChain);
        // The handler's boxes come now: the worker is on its way, and what
        // waited for the line to be free has run.
        for (const std::function<void()>& show : boxes) show();
      },
      Qt::QueuedConnection);
  ticket.reset();
  std::unique_lock lock(m_sync->mutex);
  m_sync->changed.wait(lock, [&] { return handled->load() || m_sync->closing.load(); });
}

// The handler runs in a scope that never lets a box or dialog hold the
// worker (platform/ReplyHandlerScope.h). A modal loop that does not pass
// through the program's dialogs (a dialog's exec()) is found by an event
// posted before the handler starts: handled while the handler still runs,
// it was handled by a loop inside the handler, and the worker goes on.
std::vector<std::function<void()>> CComThread::RunReplyHandler(JobReplyReceiver& receiver, const ReplyCall& call,
                                                               std::function<void()> letWorkerGoOn) {
  auto running = std::make_shared<bool>(true);
  platform::ReplyHandlerScope scope(std::move(letWorkerGoOn));
  QMetaObject::invokeMethod(
      this, [running, scope = &scope] { if (*running) scope->LetWorkerGoOn(); }, Qt::QueuedConnection);
  call(receiver);
  *running = false;
  return scope.TakeDeferred();
}

// Queued to the dialog's thread; a dialog closed meanwhile gets nothing.
void CComThread::TellDialog(const FirmwareDialogTarget& dialog,
                            std::function<void(FirmwareDialogSink&)> call) {
  if (!dialog.IsSet()) return;
  QMetaObject::invokeMethod(
      this,
      [dialog, call = std::move(call)] {
        if (FirmwareDialogSink* sink = dialog.Sink()) call(*sink);
      },
      Qt::QueuedConnection);
}

// The link's plain message boxes are shown by the UI thread; the worker goes
// on at once. While one is open, the same kind of failure adds no second.
void CComThread::ShowLinkMessage(unsigned stringId) {
  if (IsClosing() || m_sync->messageShown.exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [sync = m_sync, stringId] {
        if (!sync->closing.load())
          platform::AfxMessageBox(platform::LoadResString(stringId), platform::MB_OK | platform::MB_REPORT);
        sync->messageShown.store(false);
      },
      Qt::QueuedConnection);
}

void CComThread::StepProgress() {
  if (m_pTransferBusy && m_pTransferBusy->load()) Q_EMIT progressStep();
}

void CComThread::SleepUnlessClosing(unsigned milliseconds) {
  std::unique_lock lock(m_sync->mutex);
  m_sync->changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [&] { return m_sync->closing.load(); });
}

// ---- Handlers ----

void CComThread::OnOpenPort(const ReplyTarget& target, const QString& portName,
                            const QString& settings) {
  bool success = true;
  if (m_port.m_bOpen) {
    m_port.OpenClose({}, {}, false, ETX);
  } else {
    const char eventChar = m_port.m_nControllerType == CONTROLLER_ZRB_YKD ? LF : ETX;
    // A first open that works is closed and made again; a first failure is
    // retried once.
    if (m_port.OpenClose(portName, settings, false, eventChar))
      m_port.OpenClose(portName, settings, false, eventChar);
    success = m_port.OpenClose(portName, settings, false, eventChar);
  }
  PublishState();
  Deliver(target, [success](JobReplyReceiver& receiver) { receiver.OnPortOpened(success); });
}

void CComThread::OnSingleCommand(const ReplyTarget& target, const QByteArray& command,
                                 const QByteArray& mode) {
  if (m_bBusy) return;
  m_bBusy = true;
  QString answer;
  unsigned char status = JOB_STATUS_LINK_ERROR;
  if (m_chains->RequestEndedByStop() && !m_hold->WriteOpen()) {
    // Typed before the user's stop and still queued when it overtook the
    // queue: older than the stop, so it does not go (the log says so).
    m_port.RefuseUnsentForStop();
    m_chains->ChainTold();
  } else if (m_port.Transact(command, &answer, true)) {
    status = m_port.m_nStatus;
    if (mode == "CS1") m_port.m_bChecksum = true;
    else if (mode == "CS0") m_port.m_bChecksum = false;
  } else {
    answer.clear();
  }
  PublishState();
  Deliver(target, [status, answer](JobReplyReceiver& receiver) {
    receiver.OnSingleCommandReply(status, answer);
  });
  m_bBusy = false;
}

// The commands of a job in order: an empty one is answered empty with the
// status NONE and sends nothing; the first failed transaction ends the job
// with the link error, whatever made it fail. A failure where the serial
// device went away says when it went (LinkLoss).
JobReply CComThread::RunCommands(const ReplyTarget& target, const JobRequest& request,
                                 const Transaction& transact) {
  const bool lostBefore = m_port.m_bLost;
  m_bReceiverReportsLoss = target.ReportsLinkLoss();
  JobReply reply = RunEachCommand(request, transact);
  m_bReceiverReportsLoss = false;
  if (reply.m_bCancelled) {
    m_port.m_nStatus = JOB_STATUS_LINK_ERROR;
    return reply;
  }
  if (JobFailed(request, reply) && m_port.m_bLost)
    reply.m_linkLoss = lostBefore ? LinkLoss::Earlier : LinkLoss::DuringThisJob;
  reply.m_bLossLeftToReceiver = reply.m_linkLoss == LinkLoss::DuringThisJob && target.ReportsLinkLoss();
  return reply;
}

// A job fails when it ended before its last command.
bool CComThread::JobFailed(const JobRequest& request, const JobReply& reply) {
  return reply.size() != request.size();
}

// A failed job tells why its command failed, when the link knows (an
// answer out of step, cut at its deadline or for a stop).
JobReply CComThread::RunEachCommand(const JobRequest& request, const Transaction& transact) {
  JobReply reply{request.value(0)};
  // The next job of a chain the user's stop came between: none of it goes.
  // Not inside a program write: the controller takes every frame as text
  // until the transfer ends the write with its own frames, and the stop
  // waits for that.
  if (m_chains->RequestEndedByStop() && !m_hold->WriteOpen()) {
    // Reading until LF was set for this request's one transaction, which
    // never begins: the next one reads as usual. A program receive keeps
    // its own word for a stop that came before it began.
    const bool longAnswer = std::exchange(m_port.m_bReadUntilLf, false);
    reply.m_answerCut = longAnswer ? AnswerCut::Stopped : AnswerCut::EndedForStop;
    reply.m_failedCommand = request.value(1);
    m_port.m_nStatus = JOB_STATUS_LINK_ERROR;
    m_chains->ChainTold();
    return reply;
  }
  for (qsizetype i = 1; i < request.size(); ++i) {
    // A stop posted meanwhile goes out before this job's next command, and
    // the job ends there: nothing of it (a move, a run's start, the rest of
    // a download) may follow the user's stop. One parked for a program
    // write lets the write run on; the transfer ends the write itself.
    if (i > 1 && StopQueued() && RunQueuedStops()) {
      reply.m_answerCut = AnswerCut::EndedForStop;
      m_chains->ChainTold();
      break;
    }
    if (TransferRequestCancelled()) {
      reply.m_bCancelled = true;
      break;
    }
    const QString& command = request.at(i);
    if (command.isEmpty()) {
      reply.append(QString());
      m_port.m_nStatus = JOB_STATUS_NONE;
      reply.m_answerStatus.append(static_cast<char>(JOB_STATUS_NONE));
      continue;
    }
    QString answer;
    if (!transact(platform::toCp1252(command), &answer)) {
      reply.m_answerCut = m_port.m_answerCut;
      reply.m_failedCommand = command;
      m_port.m_nStatus = JOB_STATUS_LINK_ERROR;
      if (TransferRequestCancelled() || AnswerCutByCancel()) reply.m_bCancelled = true;
      break;
    }
    reply.append(answer);
    reply.m_answerStatus.append(static_cast<char>(m_port.m_nStatus));
  }
  return reply;
}

void CComThread::OnJob(const ReplyTarget& target, std::unique_ptr<JobRequest> request) {
  // Once the application closes, nothing more goes out but the stops.
  if (IsClosing()) return;
  const JobReply reply =
      RunCommands(target, *request, [this](const QByteArray& command, QString* answer) {
        const bool answered = m_port.Transact(command, answer, true);
        if (answered) StepProgress();
        return answered;
      });
  if (JobFailed(*request, reply)) m_port.m_nStatus = JOB_STATUS_LINK_ERROR;
  const unsigned char status = m_port.m_nStatus;
  request.reset();
  PublishState();
  Deliver(target, [status, reply](JobReplyReceiver& receiver) { receiver.OnJobReply(status, reply); },
          reply.m_bLossLeftToReceiver);
}

// Each command through the long transaction; the answers are the whole
// received frames.
void CComThread::OnLongJob(const ReplyTarget& target, std::unique_ptr<JobRequest> request) {
  JobReply reply = RunCommands(target, *request, [this](const QByteArray& command, QString* answer) {
    return m_port.TransactLong(command, answer);
  });
  const unsigned char status = m_port.m_nStatus;
  request.reset();
  PublishState();
  const bool lossLeft = reply.m_bLossLeftToReceiver;
  Deliver(
      target, [status, reply = std::move(reply)](JobReplyReceiver& receiver) { receiver.OnLongJobReply(status, reply); },
      lossLeft);
}

// The controller's interface settings, each query with a short time-out;
// a value that cannot be read is "N/A" (the checksum switch for "ITR").
void CComThread::OnReadInterfaceInfo(const ReplyTarget& target) {
  const unsigned previousTimeout = m_port.m_nTimeoutMs;
  m_port.m_nTimeoutMs = static_cast<unsigned>(detail::RuleMs(200));
  const int type = m_port.m_nControllerType;
  QStringList answers(3);
  const QString notAvailable = QStringLiteral("N/A");
  if (type == CONTROLLER_ZRB_YKD || type == CONTROLLER_WXP) {
    if (!m_port.Transact("IC1R", &answers[0], false)) answers[0] = notAvailable;
    if (!m_port.Transact("IC2R", &answers[1], false)) answers[1] = notAvailable;
  }
  if (type == CONTROLLER_WXP) {
    if (!m_port.Transact("IC3R", &answers[2], false) || m_port.m_nStatus == JOB_STATUS_NAK)
      answers[2] = notAvailable;
  }
  if (type == CONTROLLER_ZRB_YKD || type == CONTROLLER_QTV) {
    if (!m_port.Transact("ITR", &answers[2], false))
      answers[2] = m_port.m_bChecksum ? QStringLiteral("1") : QStringLiteral("0");
  }
  m_port.m_nTimeoutMs = previousTimeout;
  PublishState();
  Deliver(target, [answers](JobReplyReceiver& receiver) { receiver.OnInterfaceInfoReply(answers); });
}

namespace {

// More modules than a bus can carry: a controller that never says NAK to
// "IA<k>" does not keep the worker asking for ever.
constexpr int kMaxModules = 64;

}  // namespace

// Axis count, conversion factors (P3) and positions (P20) of the first two
// axes, as "command;answer" items; a query that fails fails the whole.
void CComThread::OnAxisInfo(const ReplyTarget& target) {
  QStringList items;
  auto ask = [&](const QString& command) {
    QString answer;
    if (!m_port.Transact(command.toLatin1(), &answer, true)) return std::optional<QString>();
    items.append(command + ';' + answer);
    return std::optional<QString>(answer);
  };
  const bool answered = [&] {
    const std::optional<QString> axes = ask(QStringLiteral("S"));
    if (!axes) return false;
    const bool twoAxes = AnswerCount(*axes) >= 2;
    QString first = QStringLiteral("1");
    QString second = QStringLiteral("2");
    if (m_port.m_nControllerType == CONTROLLER_WXP) {
      int moduleOneAxes = 0;
      for (int module = 1;; ++module) {
        const QString command = QStringLiteral("IA%1").arg(module);
        QString answer;
        if (!m_port.Transact(command.toLatin1(), &answer, true)) return false;
        if (m_port.m_nStatus == JOB_STATUS_NAK || module > kMaxModules) break;
        items.append(command + ';' + answer);
        if (module == 1) moduleOneAxes = ModuleAxisCount(answer);
      }
      first = QStringLiteral("1.1");
      second = moduleOneAxes > 1 ? QStringLiteral("1.2") : QStringLiteral("2.1");
    }
    for (const char* parameter : {"P3R", "P20R"}) {
      if (!ask(first + QLatin1String(parameter))) return false;
      if (twoAxes && !ask(second + QLatin1String(parameter))) return false;
    }
    return true;
  }();
  // A failed query replies the link error, whatever status an earlier
  // command left.
  const unsigned char status = answered ? m_port.m_nStatus : JOB_STATUS_LINK_ERROR;
  PublishState();
  Deliver(target, [status, answered, items](JobReplyReceiver& receiver) {
    receiver.OnAxisInfoReply(status, answered ? &items : nullptr);
  });
}

void CComThread::OnDelay(const ReplyTarget& target, unsigned milliseconds) {
  if (milliseconds > 0 && !TransferRequestCancelled()) SleepUnlessClosing(milliseconds);
  Deliver(target, [milliseconds](JobReplyReceiver& receiver) { receiver.OnDelayDone(milliseconds); });
}

void CComThread::OnQuit() {
  m_port.CancelPendingIo();
  quit();
}

}  // namespace comlink
