#include "link/DlgServer.h"

#include "ControlIds.h"
#include "link/ComThread.h"
#include "link/Frames.h"
#include "link/LinkTexts.h"
#include "link/LinkUiTexts.h"
#include "platform/Codec.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <utility>

namespace comlink {

namespace {

const QString kRelayJob = QStringLiteral("RELAY");
constexpr unsigned kRelayTimeoutMs = 5000;
// One receive of the client: at most this much is one chunk, and at most
// this much is held unread.
constexpr qint64 kChunkLimit = 65535;
const QByteArray kBlockStarted = QByteArray("\x02\x06\x03\r\n");
const QByteArray kBlockPieceOk = QByteArrayLiteral("OK");

using detail::made;

// The last IPv4 address of this host that is not the loopback one.
QString localAddressText() {
  QString text = QStringLiteral("127.0.0.1");
  for (const QHostAddress& address : QNetworkInterface::allAddresses())
    if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) text = address.toString();
  return text;
}

}  // namespace

QByteArray RelayAnswerFrame(int controllerType, unsigned char status, const QByteArray& data) {
  QByteArray frame;
  frame.append(STX).append(char(status)).append(data).append(ETX);
  if (controllerType == CONTROLLER_ZRB_YKD) frame.append(CR).append(LF);
  return frame;
}

CDlgServer::CDlgServer(CComThread& comThread, int controllerType, QWidget* parent)
    : QDialog(parent), m_comThread(comThread), m_nControllerType(controllerType) {
  using platform::LoadResString;
  setWindowTitle(LoadResString(uitext::kCommServer));
  auto* grid = new QGridLayout(this);
  m_address = made(new QLineEdit(localAddressText(), this), IDC_IP_ADDRESS);
  m_port = made(new QLineEdit(QStringLiteral("8000"), this), IDC_PORT);
  m_listen = made(new QPushButton(LoadResString(uitext::kListenPort), this), IDC_LISTEN);
  m_listen->setCheckable(true);
  m_status = made(new QLabel(this), IDC_STATUS);
  grid->addWidget(made(new QLabel(LoadResString(uitext::kRelayIpAddress), this), IDC_LABEL_IP), 0, 0);
  grid->addWidget(m_address, 0, 1);
  grid->addWidget(made(new QLabel(LoadResString(uitext::kRelayPortNumber), this), IDC_LABEL_PORT), 1, 0);
  grid->addWidget(m_port, 1, 1);
  grid->addWidget(m_listen, 2, 0);
  grid->addWidget(m_status, 2, 1);
  showStatus(LoadResString(uitext::kOfflineStatus));

  m_comThread.SetTimeoutMs(kRelayTimeoutMs);
  m_comThread.SetRelayServer(true);
  connect(&m_comThread, &CComThread::serverBlockAck, this, [this] { sendToClient(kBlockPieceOk); });
  connect(&m_comThread, &CComThread::serverSendText, this, [this](const QByteArray& text) { sendToClient(text); });
  connect(m_listen, &QPushButton::toggled, this, &CDlgServer::onListenToggled);
}

CDlgServer::~CDlgServer() {
  // The client's last signals must not reach the window being destroyed.
  if (m_client) m_client->disconnect(this);
  m_comThread.SetTimeoutMs(kRelayTimeoutMs);
  m_comThread.SetRelayServer(false);
}

quint16 CDlgServer::ListeningPort() const { return m_server && m_server->isListening() ? m_server->serverPort() : 0; }

// A port that cannot be listened on says so instead of showing a listener
// that is not there.
void CDlgServer::onListenToggled(bool checked) {
  if (!checked) {
    stopListening();
    return;
  }
  m_server = new QTcpServer(this);
  connect(m_server, &QTcpServer::newConnection, this, &CDlgServer::onNewConnection);
  if (!m_server->listen(QHostAddress(m_address->text().trimmed()), quint16(m_port->text().trimmed().toUInt()))) {
    QSignalBlocker quiet(m_listen);
    m_listen->setChecked(false);
    stopListening();
    platform::AfxMessageBox(uitext::kListenFailed, platform::MB_OK | platform::MB_ICONERROR);
    return;
  }
  showStatus(platform::LoadResString(uitext::kWaitingForConnection));
}

void CDlgServer::stopListening() {
  showStatus(platform::LoadResString(uitext::kOfflineStatus));
  if (m_server) m_server->deleteLater();
  m_server = nullptr;
  if (m_client) {
    m_client->disconnect(this);
    m_client->abort();
    m_client->deleteLater();
  }
  m_client = nullptr;
  m_block.clear();
  m_bCollecting = false;
}

// One client is served; any other is closed at once rather than left
// waiting unserved.
void CDlgServer::onNewConnection() {
  while (QTcpSocket* client = m_server ? m_server->nextPendingConnection() : nullptr) {
    if (m_client) {
      client->abort();
      client->deleteLater();
    } else {
      serveClient(client);
    }
  }
}

void CDlgServer::serveClient(QTcpSocket* client) {
  m_client = client;
  m_client->setReadBufferSize(kChunkLimit);
  connect(m_client, &QTcpSocket::readyRead, this, &CDlgServer::onClientReadable);
  // The client went: the window stops listening; a new client needs a new listen.
  connect(m_client, &QTcpSocket::disconnected, this, [this] { m_listen->setChecked(false); });
  showStatus(platform::LoadResString(uitext::kConnectedTo) + m_client->peerAddress().toString());
}

// Reads the client only while no command of it is on its way; what is held
// is at most the read buffer (kChunkLimit), the rest stays with TCP.
void CDlgServer::onClientReadable() {
  while (m_client && !m_bCommandPending && m_client->bytesAvailable() > 0) {
    m_nPeakHeld = std::max(m_nPeakHeld, m_client->bytesAvailable());
    QByteArray chunk = m_client->read(kChunkLimit);
    m_nClientBytes += chunk.size();
    if (const qsizetype zero = chunk.indexOf('\0'); zero >= 0) chunk.truncate(zero);
    handleChunk(chunk);
  }
}

void CDlgServer::handleChunk(const QByteArray& chunk) {
  if (chunk.contains("SEND")) {
    m_block.clear();
    m_bCollecting = true;
    sendToClient(kBlockStarted);
    return;
  }
  if (m_bCollecting && m_block.size() + chunk.size() > kBlockLimit) {
    // A block without end: refused, and the client that sends it is closed.
    m_bCollecting = false;
    m_block.clear();
    refuse();
    if (m_client) m_client->disconnectFromHost();
    return;
  }
  if (m_bCollecting && chunk.contains(EOT)) {
    m_block += chunk;
    m_bCollecting = false;
    runCommand(std::exchange(m_block, {}), true);
  } else if (m_bCollecting) {
    m_block += chunk;
    sendToClient(kBlockPieceOk);
  } else if (chunk.size() > kCommandLimit) {
    refuse();  // the link's send buffer could not hold it
  } else {
    runCommand(chunk, false);
  }
}

// A command that is not sent is answered as a failed one.
void CDlgServer::refuse() { sendToClient(RelayAnswerFrame(m_nControllerType, JOB_STATUS_LINK_ERROR, {})); }

void CDlgServer::runCommand(const QByteArray& command, bool blockMode) {
  // A transfer of this program holds the line: the client's command would
  // land between its commands. It is answered as failed at once, and the
  // window says why.
  if (m_comThread.TransferRuns()) {
    showStatus(platform::LoadResString(text::kTransferRunning));
    refuse();
    // Once the transfer is over the status line says again what the
    // window does.
    if (!std::exchange(m_bStatusBackPending, true)) {
      m_comThread.RunWhenLineFree([window = QPointer<CDlgServer>(this)] {
        if (!window) return;
        window->m_bStatusBackPending = false;
        window->showStatus(window->stateText());
      });
    }
    return;
  }
  m_bCommandPending = true;
  m_commandClient = m_client;
  if (blockMode) m_comThread.SetBlockSend(true);
  m_comThread.PostJob(ReplyTarget(this), MakeJobRequest(kRelayJob, {platform::fromCp1252(command)}));
  if (blockMode) m_comThread.SetBlockSend(false);
}

void CDlgServer::OnJobReply(unsigned char status, const JobReply& reply) {
  if (reply.value(0) != kRelayJob) return;
  m_bCommandPending = false;
  const QByteArray data = status == JOB_STATUS_LINK_ERROR ? QByteArray() : platform::toCp1252(reply.value(1));
  if (m_commandClient && m_commandClient == m_client)
    sendToClient(RelayAnswerFrame(m_nControllerType, status, data));
  onClientReadable();  // what the client sent meanwhile
}

void CDlgServer::sendToClient(const QByteArray& bytes) {
  if (m_client) m_client->write(bytes);
}

void CDlgServer::showStatus(const QString& text) { m_status->setText(text); }

// What the window is doing: serving a client, listening, or neither.
QString CDlgServer::stateText() const {
  using platform::LoadResString;
  if (m_client) return LoadResString(uitext::kConnectedTo) + m_client->peerAddress().toString();
  if (m_server) return LoadResString(uitext::kWaitingForConnection);
  return LoadResString(uitext::kOfflineStatus);
}

}  // namespace comlink
