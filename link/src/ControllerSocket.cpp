/*
 * Opens a TCP connection with a blocking wait and turns the outcome into user-visible text.
 * ConnectTo passes Qt errors through SocketErrorCode, and the resulting number selects a message
 * in ConnectErrorText. Connection state and port parsing are handled by separate free functions.
 */
#include "link/ControllerSocket.h"

#include "link/LinkTexts.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"

namespace comlink {

CMySocketStrg::CMySocketStrg(QObject* parent) : QTcpSocket(parent) {}

ConnectResult CMySocketStrg::ConnectTo(const QString& address, quint16 port, int timeoutMs,
                                       const std::atomic<bool>& abort) {
  connectToHost(address, port);
  // Still unconnected here means the attempt failed at once; the second result field tells this
  // apart from a failed wait.
  if (state() == UnconnectedState) return {false, true, SocketErrorCode(error())};
  // One wait: a connect wait that times out also gives the attempt up.
  if (abort.load() || !waitForConnected(timeoutMs)) {
    const int code = SocketErrorCode(error());
    // Qualified because the abort parameter hides the member function.
    QTcpSocket::abort();
    return {false, false, code};
  }
  setSocketOption(LowDelayOption, 1);
  return {true, false, 0};
}

// Reads leading digits and wraps modulo 65536, so "65537" gives 1; no digits give 0.
quint16 PortNumberFromText(const QString& portText) {
  const QString text = portText.trimmed();
  unsigned value = 0;
  for (const QChar ch : text) {
    if (!ch.isDigit()) break;
    value = (value * 10 + static_cast<unsigned>(ch.digitValue())) & 0xFFFFu;
  }
  return static_cast<quint16>(value);
}

// Maps to Winsock numbers, keeping message lookup the same on every platform; unmapped errors keep
// their small Qt value.
int SocketErrorCode(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return 10061;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::NetworkError: return 10051;
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
    case QAbstractSocket::AddressInUseError: return 10048;
    case QAbstractSocket::SocketResourceError: return 10024;
    case QAbstractSocket::UnsupportedSocketOperationError: return 10047;
    default: return static_cast<int>(error);
  }
}

namespace {

QString withNumber(unsigned textId, int number) {
  return platform::LoadResString(textId).replace(QLatin1String("%d"), QString::number(number));
}

}  // namespace

QString ConnectErrorText(int errorCode) {
  if (errorCode >= 10000) {
    // Code 10061 looks up base + 61; codes outside 10000 to 10099, or without a table entry, get
    // the generic numbered text.
    const auto id = text::kConnectErrorBase + static_cast<unsigned>(errorCode - 10000);
    if (errorCode < 10100 && platform::StringTable::instance().contains(id))
      return platform::LoadResString(id);
  }
  return withNumber(text::kOnConnectError, errorCode);
}

QString ConnectStartFailedText(int errorCode) {
  return withNumber(text::kConnectionFailed, errorCode);
}

QString ControllerConnectionText(bool connected, const QString& address, const QString& port) {
  if (!connected) return platform::LoadResString(text::kOffline);
  return platform::LoadResString(text::kOnline) + address + QLatin1Char(':') + port;
}

}  // namespace comlink
