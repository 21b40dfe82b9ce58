#include "link/ComThread.h"

#include "platform/Codec.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <condition_variable>

namespace comlink {

// What the worker and the UI thread share for waiting: the closing mark and
// the end of a reply handler. Held by shared pointers, so a reply that is
// dropped after the worker object has gone still has something to tell.
struct CComThread::Sync {
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<bool> closing{false};

  void notify() {
    { std::lock_guard lock(mutex); }
    changed.notify_all();
  }
};

namespace {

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

}  // namespace

CComThread::CComThread(QObject* parent)
    : QThread(parent), m_requests(std::make_unique<QObject>()), m_sync(std::make_shared<Sync>()) {
  m_requests->moveToThread(this);
  m_port.m_events.progressPosition = [this](int position) { Q_EMIT progressPosition(position); };
  m_port.m_events.progressRemove = [this] { Q_EMIT progressRemove(); };
  m_port.m_events.serverBlockAck = [this] { Q_EMIT serverBlockAck(); };
  m_port.m_events.serverSendText = [this](const QByteArray& text) { Q_EMIT serverSendText(text); };
  m_port.m_events.connectionChanged = [this](bool connected) {
    PublishState();
    Q_EMIT controllerConnectionChanged(connected);
  };
}

CComThread::~CComThread() {
  if (isRunning()) {
    Shutdown();
    wait();  // the worker gives every wait up once closing: it ends
  }
}

void CComThread::run() {
  exec();
  m_port.ReleaseDevices();
  PublishState();
}

// ---- Queue ----

template <class Handler>
void CComThread::Post(unsigned kind, Handler&& handler) {
  QMetaObject::invokeMethod(
      m_requests.get(),
      [this, kind, handler = std::forward<Handler>(handler)]() mutable {
        m_nCurrentRequest.store(kind);
        handler();
        m_nCurrentRequest.store(0);
        PublishState();
      },
      Qt::QueuedConnection);
}

void CComThread::PostOpenPort(ReplyTarget target, const QString& portName, const QString& settings) {
  Post(UM_COMTHREAD_OPEN_PORT,
       [this, target, portName, settings] { OnOpenPort(target, portName, settings); });
}

void CComThread::PostSingleCommand(ReplyTarget target, const QByteArray& command,
                                   const QByteArray& mode) {
  Post(UM_COMTHREAD_SINGLE_CMD,
       [this, target, command, mode] { OnSingleCommand(target, command, mode); });
}

void CComThread::PostInterfaceInfo(ReplyTarget target) {
  Post(UM_COMTHREAD_IFACE_INFO, [this, target] { OnReadInterfaceInfo(target); });
}

void CComThread::PostSearch(ReplyTarget target) {
  Post(UM_COMTHREAD_SEARCH, [this, target] { OnSearchController(target); });
}

void CComThread::PostJob(ReplyTarget target, std::unique_ptr<JobRequest> request) {
  Post(UM_COMTHREAD_JOB, [this, target, request = std::move(request)]() mutable {
    OnJob(target, std::move(request));
  });
}

void CComThread::PostQuit() {
  Post(UM_COMTHREAD_QUIT, [this] { OnQuit(); });
}

void CComThread::PostAxisInfo(ReplyTarget target) {
  Post(UM_COMTHREAD_AXIS_INFO, [this, target] { OnAxisInfo(target); });
}

void CComThread::PostQtvFirmware(ReplyTarget target, std::unique_ptr<QtvFirmwareRecord> record) {
  Post(UM_COMTHREAD_QTV_FIRMWARE, [this, target, record = std::move(record)]() mutable {
    OnQtvFirmware(target, std::move(record));
  });
}

void CComThread::PostEraseIndexer(unsigned /*eraseBits*/, QPointer<QObject> /*dialog*/) {
  // Erasing is not built into this link: the request is handled in turn and
  // writes nothing.
  Post(UM_COMTHREAD_ERASE_INDEXER, [] {});
}

void CComThread::PostDelay(ReplyTarget target, unsigned milliseconds) {
  Post(UM_COMTHREAD_DELAY, [this, target, milliseconds] { OnDelay(target, milliseconds); });
}

void CComThread::PostLongJob(ReplyTarget target, std::unique_ptr<JobRequest> request) {
  Post(UM_COMTHREAD_LONG_JOB, [this, target, request = std::move(request)]() mutable {
    OnLongJob(target, std::move(request));
  });
}

void CComThread::PostZrbBios(ReplyTarget /*target*/, std::unique_ptr<ZrbBiosRecord> record) {
  // The BIOS download is not built into this link: the record is freed in
  // turn and nothing is written.
  Post(UM_COMTHREAD_ZRB_BIOS, [record = std::move(record)]() mutable { record.reset(); });
}

// ---- Settings ----

void CComThread::SetTimeoutMs(unsigned milliseconds) {
  Post(0, [this, milliseconds] { m_port.m_nTimeoutMs = milliseconds; });
}
void CComThread::SetPollInterval(int milliseconds) {
  Post(0, [this, milliseconds] { m_port.m_nPollIntervalMs = milliseconds; });
}
void CComThread::SetAddress(const QByteArray& address) {
  Post(0, [this, address] { m_port.m_strAddress = address; });
}
void CComThread::SetChecksum(bool on) {
  Post(0, [this, on] { m_port.m_bChecksum = on; });
}
void CComThread::SetEventChar(char eventChar) {
  Post(0, [this, eventChar] { m_port.SetEventChar(eventChar); });
}
void CComThread::SetBlockSend(bool on) {
  Post(0, [this, on] { m_port.m_bBlockSend = on; });
}
void CComThread::SetReadUntilLf(bool on) {
  Post(0, [this, on] { m_port.m_bReadUntilLf = on; });
}
void CComThread::SetLinkKind(int linkKind) {
  Post(0, [this, linkKind] { m_port.m_nLinkKind = linkKind; });
}
void CComThread::SetControllerType(int controllerType) {
  Post(0, [this, controllerType] { m_port.m_nControllerType = controllerType; });
}
void CComThread::SetRelayServer(bool on) {
  Post(0, [this, on] { m_port.m_bRelayServer = on; });
}
void CComThread::OpenClose(const QString& portName, const QString& settings, char eventChar) {
  Post(0, [this, portName, settings, eventChar] {
    m_port.OpenClose(portName, settings, false, eventChar);
  });
}
void CComThread::ConnectController(const QString& address, const QString& portText) {
  Post(0, [this, address, portText] {
    const ConnectResult result = m_port.ConnectController(address, portText);
    Q_EMIT controllerConnected(result);
  });
}
void CComThread::DisconnectController() {
  Post(0, [this] { m_port.DisconnectController(); });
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
  now.m_bConnected = m_port.m_bConnected;
  now.m_bRelayServer = m_port.m_bRelayServer;
  now.m_nStatus = m_port.m_nStatus;
  now.m_strPortName = m_port.m_strPortName;
  now.m_strSettings = m_port.m_strSettings;
  now.m_cEventChar = m_port.m_cEventChar;
  now.m_nControllerType = m_port.m_nControllerType;
  {
    std::lock_guard lock(m_stateMutex);
    if (m_state == now) return;
    m_state = std::move(now);
  }
  Q_EMIT linkStateChanged();
}

bool CComThread::IsClosing() const {
  return m_sync->closing.load() || QCoreApplication::closingDown();
}

void CComThread::MarkClosing() {
  m_sync->closing.store(true);
  m_port.m_bAbort.store(true);
  m_sync->notify();
}

bool CComThread::Shutdown(std::chrono::milliseconds waitLimit) {
  MarkClosing();
  if (!isRunning()) return true;
  PostQuit();
  return wait(QDeadlineTimer(waitLimit));
}

// Runs the receiver's handler on the UI thread and waits until it has
// returned, or has been dropped with its window, or the application closes.
// The call owns the reply's data, so giving the wait up leaves nothing on
// the worker's stack behind.
void CComThread::Deliver(const ReplyTarget& target, ReplyCall call) {
  if (!target.IsSet() || IsClosing()) return;
  auto handled = std::make_shared<std::atomic<bool>>(false);
  auto ticket = std::make_shared<ReplyTicket>(handled, [sync = m_sync] { sync->notify(); });
  QMetaObject::invokeMethod(
      this,
      [this, target, call = std::move(call), ticket] {
        if (IsClosing()) return;
        if (JobReplyReceiver* receiver = target.Receiver()) call(*receiver);
      },
      Qt::QueuedConnection);
  ticket.reset();
  std::unique_lock lock(m_sync->mutex);
  m_sync->changed.wait(lock, [&] { return handled->load() || m_sync->closing.load(); });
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
  if (m_port.Transact(command, &answer, true)) {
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

void CComThread::OnJob(const ReplyTarget& target, std::unique_ptr<JobRequest> request) {
  JobReply reply;
  reply.append(request->value(0));
  for (qsizetype i = 1; i < request->size(); ++i) {
    const QString& command = request->at(i);
    if (command.isEmpty()) {
      reply.append(QString());
      m_port.m_nStatus = JOB_STATUS_NONE;
      continue;
    }
    QString answer;
    if (!m_port.Transact(platform::toCp1252(command), &answer, true)) {
      m_port.m_nStatus = JOB_STATUS_LINK_ERROR;
      break;
    }
    reply.append(answer);
    StepProgress();
  }
  if (reply.size() != request->size()) m_port.m_nStatus = JOB_STATUS_LINK_ERROR;
  const unsigned char status = m_port.m_nStatus;
  request.reset();
  PublishState();
  Deliver(target, [status, reply = std::move(reply)](JobReplyReceiver& receiver) {
    receiver.OnJobReply(status, reply);
  });
}

// The long transaction of the ZRB/YKD firmware work is not built into this
// link: a long job ends as a failed transaction would, with the job name
// alone and the link error status.
void CComThread::OnLongJob(const ReplyTarget& target, std::unique_ptr<JobRequest> request) {
  JobReply reply{request->value(0)};
  request.reset();
  m_port.m_nStatus = JOB_STATUS_LINK_ERROR;
  PublishState();
  Deliver(target, [reply = std::move(reply)](JobReplyReceiver& receiver) {
    receiver.OnLongJobReply(JOB_STATUS_LINK_ERROR, reply);
  });
}

// The interface query is not built into this link: every value is "N/A".
void CComThread::OnReadInterfaceInfo(const ReplyTarget& target) {
  const QStringList answers(3, QStringLiteral("N/A"));
  Deliver(target, [answers](JobReplyReceiver& receiver) { receiver.OnInterfaceInfoReply(answers); });
}

// The bus search is not built into this link: it finds nothing (and, as the
// search itself, answers nothing while the port is closed).
void CComThread::OnSearchController(const ReplyTarget& target) {
  if (!m_port.m_bOpen) return;
  Deliver(target, [](JobReplyReceiver& receiver) {
    receiver.OnSearchReply(false, QStringList{QString(), QString()});
  });
}

// The axis query is not built into this link: it fails as a whole.
void CComThread::OnAxisInfo(const ReplyTarget& target) {
  Deliver(target, [](JobReplyReceiver& receiver) {
    receiver.OnAxisInfoReply(JOB_STATUS_LINK_ERROR, nullptr);
  });
}

// The QTV firmware download is not built into this link: the image is
// freed and the result says that not every block was acknowledged.
void CComThread::OnQtvFirmware(const ReplyTarget& target, std::unique_ptr<QtvFirmwareRecord> record) {
  const QString jobName =
      record->kind == 0 ? QStringLiteral("QTV_FW_LOADSYS") : QStringLiteral("QTV_FW_LOADIDX");
  record.reset();
  Deliver(target, [jobName](JobReplyReceiver& receiver) {
    receiver.OnJobReply(0, JobReply{jobName});
  });
}

void CComThread::OnDelay(const ReplyTarget& target, unsigned milliseconds) {
  if (milliseconds > 0) SleepUnlessClosing(milliseconds);
  Deliver(target, [milliseconds](JobReplyReceiver& receiver) { receiver.OnDelayDone(milliseconds); });
}

void CComThread::OnQuit() {
  m_port.CancelPendingIo();
  quit();
}

}  // namespace comlink
