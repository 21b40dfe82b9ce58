/*
 * Finds controllers by UDP broadcast and gives one a new IP address. StartDiscovery and
 * StartSetAddress both go through send, which opens a socket for each local address, sends the
 * packet and starts the deadline; readAnswers and finish then report by signal. One run is active
 * at a time, since send cancels the previous one, and the sockets, m_mode, m_sent and m_requested
 * belong to that run.
 */
#include "link/UdpSetup.h"

#include "link/LinkUiTexts.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

#include <algorithm>

namespace comlink {

namespace {

const QByteArray kIdentification = QByteArrayLiteral("velnora(R) Trunvale");
// These offsets hold for answers only. In the packets sent, the MAC follows the identification and
// the address comes after it.
constexpr qsizetype kAddressOffset = 16;
constexpr qsizetype kMacOffset = 26;

QByteArray makePacket(const QByteArray& mac, const QByteArray& address, const char* kind) {
  QByteArray packet = kIdentification + mac + address + QByteArray(kind);
  // 19 bytes of identification, 6 of MAC, 4 of address and 3 of kind make 32, so changing the
  // length of one part breaks the packet.
  Q_ASSERT(packet.size() == kUdpPacketSize);
  return packet;
}

template <std::size_t N>
QByteArray bytesOf(const std::array<quint8, N>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(N));
}

template <std::size_t N>
std::array<quint8, N> bytesAt(const QByteArray& datagram, qsizetype offset) {
  // Does not check the length: offset + N must lie within the datagram, which
  // ParseControllerAnswer ensures beforehand.
  std::array<quint8, N> bytes{};
  for (std::size_t i = 0; i < N; ++i) bytes[i] = quint8(datagram[offset + qsizetype(i)]);
  return bytes;
}

}  // namespace

// The MAC field is filled with the character '0', not with zero bytes, and the address field is
// 255.255.255.255.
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
    // Two digits for each byte, so 5 and 10 give "05:0A".
    macText += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
  }
  return text + QStringLiteral(" - ") + macText;
}

std::optional<ControllerAnswer> ParseControllerAnswer(const QByteArray& datagram) {
  // The last read ends at 26 + 6 = 32 bytes, so shorter datagrams must be dropped before bytesAt
  // runs.
  if (datagram.size() < kUdpPacketSize) return std::nullopt;
  // The text ends at the first zero byte, or with the datagram when there is none.
  const QByteArray text = datagram.left(datagram.indexOf('\0') < 0 ? datagram.size() : datagram.indexOf('\0'));
  if (!text.contains("Sorvantix") && !text.contains("QTV")) return std::nullopt;
  ControllerAnswer answer;
  answer.text = QString::fromLatin1(text);
  answer.address = bytesAt<4>(datagram, kAddressOffset);
  answer.mac = bytesAt<6>(datagram, kMacOffset);
  return answer;
}

QList<UdpLocalAddress> LocalIpv4Addresses() {
  QList<UdpLocalAddress> addresses;
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    if (!interface.flags().testFlag(QNetworkInterface::IsUp) ||
        interface.flags().testFlag(QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& entry : interface.addressEntries())
      if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
        addresses.append({entry.ip(), interface.index()});
  }
  return addresses;
}

CUdpSetup::CUdpSetup(UdpSetupTarget target, QObject* parent) : QObject(parent), m_target(std::move(target)) {
  m_deadline.setSingleShot(true);
  connect(&m_deadline, &QTimer::timeout, this, &CUdpSetup::finish);
}

CUdpSetup::~CUdpSetup() = default;

std::optional<UdpFailure> CUdpSetup::StartDiscovery(int answerWaitMs) {
  // Without a localAddresses function the list is empty, and the search ends through the deadline
  // with nothing sent.
  const QList<UdpLocalAddress> from = m_target.localAddresses ? m_target.localAddresses() : QList<UdpLocalAddress>();
  return send(MakeAskPacket(), Mode::Discovery, answerWaitMs, from);
}

std::optional<UdpFailure> CUdpSetup::StartSetAddress(const MacAddress& mac, const Ipv4Octets& address,
                                                     int waitMs, const QHostAddress& from) {
  m_requested = address;
  // 0 means the interface is unknown, and sendFrom then leaves the choice to the system.
  int interfaceIndex = 0;
  if (m_target.localAddresses)
    for (const UdpLocalAddress& local : m_target.localAddresses())
      if (local.address == from) interfaceIndex = local.interfaceIndex;
  const QHostAddress source = from.isNull() ? QHostAddress(QHostAddress::AnyIPv4) : from;
  return send(MakeSetPacket(mac, address), Mode::SetAddress, waitMs, {{source, interfaceIndex}});
}

void CUdpSetup::Cancel() {
  m_deadline.stop();
  for (std::unique_ptr<QUdpSocket>& socket : m_sockets) {
    // Cancel can run inside a socket's own readyRead, by way of readAnswers. The socket is
    // therefore cut off at once but deleted only later, from the event loop.
    socket->disconnect(this);
    socket.release()->deleteLater();
  }
  m_sockets.clear();
}

std::optional<UdpFailure> CUdpSetup::send(const QByteArray& packet, Mode mode, int waitMs,
                                          const QList<UdpLocalAddress>& from) {
  Cancel();
  m_sent = packet;
  m_mode = mode;
  m_nWaitMs = waitMs;
  for (const UdpLocalAddress& local : from) {
    if (std::optional<UdpFailure> failure = sendFrom(local, packet)) {
      // One failing address ends the whole run: sockets already opened are closed and no finishing
      // signal follows, so the caller has to act on the returned failure.
      Cancel();
      return failure;
    }
  }
  listenForBroadcastAnswers();
  // With no local address nothing goes out: the wait ends at once.
  m_deadline.start(from.isEmpty() ? 0 : waitMs);
  return std::nullopt;
}

// A socket bound to the local address and the port, shared: the packet goes
// out from that address (and, where known, on its interface), and answers
// sent back to it arrive here.
std::optional<UdpFailure> CUdpSetup::sendFrom(const UdpLocalAddress& from, const QByteArray& packet) {
  auto socket = std::make_unique<QUdpSocket>();
  if (!socket->bind(from.address, m_target.localPort,
                    QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
    return UdpFailure{uitext::kUdpCreateFailed, 0};
  QNetworkDatagram datagram(packet, m_target.destination, m_target.destinationPort);
  if (from.interfaceIndex > 0) datagram.setInterfaceIndex(uint(from.interfaceIndex));
  if (socket->writeDatagram(datagram) != packet.size())
    return UdpFailure{uitext::kUdpSendError, int(socket->error())};
  QUdpSocket* raw = socket.get();
  // Connecting after the send loses no answer, because readyRead comes from the event loop. The
  // raw pointer stays valid as m_sockets owns the socket, and Cancel disconnects it before letting
  // go.
  connect(raw, &QUdpSocket::readyRead, this, [this, raw] { readAnswers(raw); });
  m_sockets.push_back(std::move(socket));
  return std::nullopt;
}

// Answers sent to the broadcast address reach only a socket bound to every
// address on the port (Linux); none is needed where the port is a free one.
void CUdpSetup::listenForBroadcastAnswers() {
  if (m_target.localPort == 0) return;
  auto socket = std::make_unique<QUdpSocket>();
  if (!socket->bind(QHostAddress(QHostAddress::AnyIPv4), m_target.localPort,
                    QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
    return;
  QUdpSocket* raw = socket.get();
  connect(raw, &QUdpSocket::readyRead, this, [this, raw] { readAnswers(raw); });
  m_sockets.push_back(std::move(socket));
}

// Our own broadcast comes back to us and noise may arrive: only controller
// answers count, and only they extend the wait.
void CUdpSetup::readAnswers(QUdpSocket* socket) {
  // Asked again before each datagram, since a slot on controllerFound may have cancelled the run.
  while (IsRunning() && socket->hasPendingDatagrams()) {
    const QByteArray data = socket->receiveDatagram(kUdpAnswerLimit).data();
    if (data == m_sent) continue;
    const std::optional<ControllerAnswer> answer = ParseControllerAnswer(data);
    if (!answer) continue;
    if (m_mode == Mode::SetAddress) {
      // The first controller answer decides the result. Cancelling before the signal lets a slot
      // start a new run that is not torn down afterwards.
      Cancel();
      emit setAddressFinished(answer->address == m_requested ? SetAddressResult::Done
                                                              : SetAddressResult::WrongAddress);
      return;
    }
    // The full wait starts again with each controller found, so a search ends that long after the
    // last answer, not after the start.
    m_deadline.start(m_nWaitMs);
    emit controllerFound(*answer);
  }
}

void CUdpSetup::finish() {
  const Mode mode = m_mode;
  // As in readAnswers, the run is closed before its signal, so a slot may start the next one.
  Cancel();
  if (mode == Mode::Discovery)
    emit discoveryFinished();
  else
    emit setAddressFinished(SetAddressResult::Timeout);
}

}  // namespace comlink
