#pragma once
// The TCP client to a controller's own Ethernet port, used in blocking mode on
// the worker thread, and the texts of its connection state.

#include <QString>
#include <QTcpSocket>

#include <atomic>

namespace comlink {

// What a connect attempt ended in. errorCode uses the socket error numbers
// the connection messages are written for (10061 refused, 10060 timed out,
// ...); 0 when connected.
struct ConnectResult {
  bool connected = false;
  bool startFailed = false;  // the attempt could not even start
  int errorCode = 0;
};

class CMySocketStrg : public QTcpSocket {
  Q_OBJECT
 public:
  explicit CMySocketStrg(QObject* parent = nullptr);

  // Connects to the address and port, waiting at most timeoutMs (given up
  // early when abort is set). On success the socket sends without delay.
  ConnectResult ConnectTo(const QString& address, quint16 port, int timeoutMs,
                          const std::atomic<bool>& abort);
};

// The port text read as a decimal number the way the settings store it: the
// leading digits, 0 when there are none, wrapped into 16 bits.
quint16 PortNumberFromText(const QString& portText);

// The error number of a socket error, in the numbering of ConnectErrorText.
int SocketErrorCode(QAbstractSocket::SocketError error);

// The message box text for a connect that failed later ("The attempt to
// connect was forcefully rejected.\n", ...).
QString ConnectErrorText(int errorCode);
// The message box text for a connect that could not start
// ("Connection failed!\r\nError Code: %d").
QString ConnectStartFailedText(int errorCode);
// The connection pane: "Online: " + address + ":" + port of the controller
// the link is connected to, else "OFFLINE!". The address the socket used is
// shown, so that a connect from the settings page before OK, to an address
// not yet stored, is shown as it is.
QString ControllerConnectionText(bool connected, const QString& address, const QString& port);

}  // namespace comlink
