#pragma once
// Finding Ethernet controllers and giving them an address over UDP: the
// 32-byte "ASK" and "SET" broadcast packets, the controller's answer, and
// CUdpSetup, which sends a packet and collects the answers without blocking
// the thread it lives on (readyRead with a deadline).

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QUdpSocket;

namespace comlink {

inline constexpr quint16 kUdpSetupPort = 22222;
inline constexpr qsizetype kUdpPacketSize = 32;
// The longest datagram read as a controller's answer.
inline constexpr qsizetype kUdpAnswerLimit = 1024;

using MacAddress = std::array<quint8, 6>;
using Ipv4Octets = std::array<quint8, 4>;

// Discovery: identification text, six "0" in place of a MAC address, four
// 0xFF in place of an address, "ASK".
QByteArray MakeAskPacket();
// Address setting: identification text, the controller's MAC address, the
// new address in dotted order, "SET".
QByteArray MakeSetPacket(const MacAddress& mac, const Ipv4Octets& address);

// A controller's answer: its text up to the first zero byte names the family
// ("Sorvantix" or "QTV"), bytes 16-19 hold its address, bytes 26-31 its MAC
// address.
struct ControllerAnswer {
  QString text;
  Ipv4Octets address{};
  MacAddress mac{};

  QString AddressText() const;  // "192.168.0.10"
  // The discovery list's second column: text + " - 00:1B:..".
  QString DescriptionText() const;
};
// nullopt for anything else: no family mark, or too short to hold the
// address and the MAC address.
std::optional<ControllerAnswer> ParseControllerAnswer(const QByteArray& datagram);

// A local IPv4 address packets go out from, and its network interface.
struct UdpLocalAddress {
  QHostAddress address;
  int interfaceIndex = 0;  // 0: left to the routing
};

// The IPv4 addresses of the network interfaces that are up, without the
// loopback ones.
QList<UdpLocalAddress> LocalIpv4Addresses();

// Where the packets go and where the answers are awaited: the broadcast
// address and port 22222 in the field, loopback and free ports in tests.
// Discovery sends from each local address; tests inject their own
// (127.0.0.1, 127.0.0.2).
struct UdpSetupTarget {
  QHostAddress destination = QHostAddress(QHostAddress::Broadcast);
  quint16 destinationPort = kUdpSetupPort;
  quint16 localPort = kUdpSetupPort;
  std::function<QList<UdpLocalAddress>()> localAddresses = LocalIpv4Addresses;
};

// The outcome of an address setting.
enum class SetAddressResult { Done, WrongAddress, Timeout };

// A failure that ends an operation before anything was sent: the message's
// string id and, for a send error, the socket's error number.
struct UdpFailure {
  unsigned stringId = 0;
  int errorCode = 0;
};

class CUdpSetup : public QObject {
  Q_OBJECT
 public:
  explicit CUdpSetup(UdpSetupTarget target = {}, QObject* parent = nullptr);
  ~CUdpSetup() override;

  // Sends the ASK packet once from every local address, each from a socket
  // bound to it; every controller answer, on any of them, arrives as
  // controllerFound, and discoveryFinished once no answer has come for
  // answerWaitMs. A running operation is ended first.
  std::optional<UdpFailure> StartDiscovery(int answerWaitMs = 2000);
  // Sends the SET packet from the local address of the chosen network
  // interface (any address when it is empty); setAddressFinished tells
  // whether a controller answered within waitMs and with the requested
  // address.
  std::optional<UdpFailure> StartSetAddress(const MacAddress& mac, const Ipv4Octets& address,
                                            int waitMs, const QHostAddress& from = {});
  // Ends the running operation without its finishing signal.
  void Cancel();
  bool IsRunning() const { return !m_sockets.empty(); }

 Q_SIGNALS:
  void controllerFound(const comlink::ControllerAnswer& answer);
  void discoveryFinished();
  void setAddressFinished(comlink::SetAddressResult result);

 private:
  enum class Mode { Discovery, SetAddress };
  std::optional<UdpFailure> send(const QByteArray& packet, Mode mode, int waitMs,
                                 const QList<UdpLocalAddress>& from);
  std::optional<UdpFailure> sendFrom(const UdpLocalAddress& from, const QByteArray& packet);
  void listenForBroadcastAnswers();
  void readAnswers(QUdpSocket* socket);
  void finish();

  UdpSetupTarget m_target;
  std::vector<std::unique_ptr<QUdpSocket>> m_sockets;
  QTimer m_deadline;
  QByteArray m_sent;
  Mode m_mode = Mode::Discovery;
  Ipv4Octets m_requested{};
  int m_nWaitMs = 0;
};

}  // namespace comlink
