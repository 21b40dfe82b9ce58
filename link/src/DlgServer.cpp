#include "link/DlgServer.h"

#include "ControlIds.h"
#include "link/ComThread.h"
#include "link/Frames.h"
#include "link/LinkUiTexts.h"
#include "platform/Codec.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

namespace comlink {

namespace {

const QString kRelayJob = QStringLiteral("RELAY");
constexpr unsigned kRelayTimeoutMs = 5000;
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
  m_server->setMaxPendingConnections(1);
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
  m_chunks.clear();
  m_bCollecting = false;
}

void CDlgServer::onNewConnection() {
  QTcpSocket* client = m_server ? m_server->nextPendingConnection() : nullptr;
  if (!client) return;
  if (m_client) {  // one client at a time
    client->abort();
    client->deleteLater();
    return;
  }
  m_client = client;
  m_server->pauseAccepting();
  connect(m_client, &QTcpSocket::readyRead, this, &CDlgServer::onClientReadable);
  // The client went: the window stops listening; a new client needs a new listen.
  connect(m_client, &QTcpSocket::disconnected, this, [this] { m_listen->setChecked(false); });
  showStatus(platform::LoadResString(uitext::kConnectedTo) + m_client->peerAddress().toString());
}

void CDlgServer::onClientReadable() {
  while (m_client && m_client->bytesAvailable() > 0) {
    QByteArray chunk = m_client->read(kChunkLimit);
    if (const qsizetype zero = chunk.indexOf('\0'); zero >= 0) chunk.truncate(zero);
    m_chunks.enqueue(chunk);
  }
  handleNextChunk();
}

void CDlgServer::handleNextChunk() {
  while (!m_bCommandPending && !m_chunks.isEmpty()) {
    const QByteArray chunk = m_chunks.dequeue();
    if (chunk.contains("SEND")) {
      m_block.clear();
      m_bCollecting = true;
      sendToClient(kBlockStarted);
    } else if (m_bCollecting && chunk.contains(EOT)) {
      m_block += chunk;
      m_bCollecting = false;
      runCommand(m_block, true);
    } else if (m_bCollecting) {
      m_block += chunk;
      sendToClient(kBlockPieceOk);
    } else {
      runCommand(chunk, false);
    }
  }
}

void CDlgServer::runCommand(const QByteArray& command, bool blockMode) {
  m_bCommandPending = true;
  m_bBlockPending = blockMode;
  if (blockMode) m_comThread.SetBlockSend(true);
  m_comThread.PostJob(ReplyTarget(this), MakeJobRequest(kRelayJob, {platform::fromCp1252(command)}));
  if (blockMode) m_comThread.SetBlockSend(false);
}

void CDlgServer::OnJobReply(unsigned char status, const JobReply& reply) {
  if (reply.value(0) != kRelayJob) return;
  m_bCommandPending = false;
  const QByteArray data = status == JOB_STATUS_LINK_ERROR ? QByteArray() : platform::toCp1252(reply.value(1));
  sendToClient(RelayAnswerFrame(m_nControllerType, status, data));
  handleNextChunk();
}

void CDlgServer::sendToClient(const QByteArray& bytes) {
  if (m_client) m_client->write(bytes);
}

void CDlgServer::showStatus(const QString& text) { m_status->setText(text); }

}  // namespace comlink
