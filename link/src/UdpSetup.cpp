#include "link/UdpSetup.h"

#include "link/LinkUiTexts.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <algorithm>

namespace comlink {

namespace {

const QByteArray kIdentification = QByteArrayLiteral("velnora(R) Trunvale");
constexpr qsizetype kAddressOffset = 16;
constexpr qsizetype kMacOffset = 26;

QByteArray makePacket(const QByteArray& mac, const QByteArray& address, const char* kind) {
  QByteArray packet = kIdentification + mac + address + QByteArray(kind);
  Q_ASSERT(packet.size() == kUdpPacketSize);
  return packet;
}

template <std::size_t N>
QByteArray bytesOf(const std::array<quint8, N>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(N));
}

template <std::size_t N>
std::array<quint8, N> bytesAt(const QByteArray& datagram, qsizetype offset) {
  std::array<quint8, N> bytes{};
  for (std::size_t i = 0; i < N; ++i) bytes[i] = quint8(datagram[offset + qsizetype(i)]);
  return bytes;
}

}  // namespace

QByteArray MakeAskPacket() { return makePacket(QByteArray(6, '0'), QByteArray(4, '\xFF'), "ASK"); }

QByteArray MakeSetPacket(const MacAddress& mac, const Ipv4Octets& address) {
  return makePacket(bytesOf(mac), bytesOf(address), "SET");
}

QString ControllerAnswer::AddressText() const {
  return QStringLiteral("%1.%2.%3.%4").arg(address[0]).arg(address[1]).arg(address[2]).arg(address[3]);
}

QString ControllerAnswer::DescriptionText() const {
  QString macText;
  for (quint8 byte : mac) {
    if (!macText.isEmpty()) macText += ':';
    macText += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
  }
  return text + QStringLiteral(" - ") + macText;
}

std::optional<ControllerAnswer> ParseControllerAnswer(const QByteArray& datagram) {
  if (datagram.size() < kUdpPacketSize) return std::nullopt;
  const QByteArray text = datagram.left(datagram.indexOf('\0') < 0 ? datagram.size() : datagram.indexOf('\0'));
  if (!text.contains("Sorvantix") && !text.contains("QTV")) return std::nullopt;
  ControllerAnswer answer;
  answer.text = QString::fromLatin1(text);
  answer.address = bytesAt<4>(datagram, kAddressOffset);
  answer.mac = bytesAt<6>(datagram, kMacOffset);
  return answer;
}

CUdpSetup::CUdpSetup(UdpSetupTarget target, QObject* parent) : QObject(parent), m_target(target) {
  m_deadline.setSingleShot(true);
  connect(&m_deadline, &QTimer::timeout, this, &CUdpSetup::finish);
}

CUdpSetup::~CUdpSetup() = default;

std::optional<UdpFailure> CUdpSetup::StartDiscovery(int answerWaitMs) {
  return send(MakeAskPacket(), Mode::Discovery, answerWaitMs);
}

std::optional<UdpFailure> CUdpSetup::StartSetAddress(const MacAddress& mac, const Ipv4Octets& address,
                                                     int waitMs) {
  m_requested = address;
  return send(MakeSetPacket(mac, address), Mode::SetAddress, waitMs);
}

void CUdpSetup::Cancel() {
  m_deadline.stop();
  if (m_socket) m_socket.release()->deleteLater();
}

// Bound to every local address on the port, shared, so that answers sent to
// the broadcast address are received as well as those sent to us.
std::optional<UdpFailure> CUdpSetup::send(const QByteArray& packet, Mode mode, int waitMs) {
  Cancel();
  auto socket = std::make_unique<QUdpSocket>();
  if (!socket->bind(QHostAddress(QHostAddress::AnyIPv4), m_target.localPort,
                    QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
    return UdpFailure{uitext::kUdpCreateFailed, 0};
  if (socket->writeDatagram(packet, m_target.destination, m_target.destinationPort) != packet.size())
    return UdpFailure{uitext::kUdpSendError, int(socket->error())};
  m_socket = std::move(socket);
  m_sent = packet;
  m_mode = mode;
  m_nWaitMs = waitMs;
  connect(m_socket.get(), &QUdpSocket::readyRead, this, &CUdpSetup::readAnswers);
  m_deadline.start(waitMs);
  return std::nullopt;
}

// Our own broadcast comes back to us and noise may arrive: only controller
// answers count, and only they extend the wait.
void CUdpSetup::readAnswers() {
  while (m_socket && m_socket->hasPendingDatagrams()) {
    const QByteArray data = m_socket->receiveDatagram(kUdpAnswerLimit).data();
    if (data == m_sent) continue;
    const std::optional<ControllerAnswer> answer = ParseControllerAnswer(data);
    if (!answer) continue;
    if (m_mode == Mode::SetAddress) {
      Cancel();
      emit setAddressFinished(answer->address == m_requested ? SetAddressResult::Done
                                                              : SetAddressResult::WrongAddress);
      return;
    }
    m_deadline.start(m_nWaitMs);
    emit controllerFound(*answer);
  }
}

void CUdpSetup::finish() {
  const Mode mode = m_mode;
  Cancel();
  if (mode == Mode::Discovery)
    emit discoveryFinished();
  else
    emit setAddressFinished(SetAddressResult::Timeout);
}

}  // namespace comlink
