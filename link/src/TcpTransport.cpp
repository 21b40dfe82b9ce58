#include "TcpTransport.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <sys/socket.h>

namespace comlink::detail {
namespace {

// The last close wakes for what the peer sends, and at least this often
// to look whether it has taken everything: no event tells an emptied send
// queue, and the wait is bounded by the quit's bound anyway.
constexpr qint64 kCloseSliceMs = 20;

}  // namespace

TcpTransport::TcpTransport() = default;

TcpTransport::~TcpTransport() {
  if (!m_socket) return;
  QObject::disconnect(m_socket.get(), nullptr, nullptr, nullptr);
  m_socket->abort();
}

ConnectResult TcpTransport::Connect(const QString& address, quint16 port, int timeoutMs,
                                    const std::atomic<bool>& abort) {
  Close();
  auto socket = std::make_unique<CMySocketStrg>();
  const ConnectResult result = socket->ConnectTo(address, port, timeoutMs, abort);
  if (!result.connected) return result;
  // Between transactions the socket reads at most this much before the
  // input is dropped; a flooding peer cannot fill the memory.
  socket->setReadBufferSize(kIdleHoldLimit);
  QObject::connect(socket.get(), &QAbstractSocket::readyRead, [this] { DropHeldInput(); });
  QObject::connect(socket.get(), &QAbstractSocket::disconnected, [this] { Lost(); });
  m_socket = std::move(socket);
  ForgetOutOfStep();
  ForgetOwedEnd();
  return result;
}

// The socket may be closed from inside one of its own signals (the peer
// closed), so it is deleted once that signal has returned.
void TcpTransport::Close() {
  if (!m_socket) return;
  CMySocketStrg* socket = m_socket.release();
  QObject::disconnect(socket, nullptr, nullptr, nullptr);
  socket->abort();
  socket->deleteLater();
}

bool TcpTransport::CloseBy(QDeadlineTimer until) {
  if (!m_socket) return true;
  const int fd = Descriptor();
  ::shutdown(fd, SHUT_WR);
  DropHeldInput();
  // Reads what has come; false once the peer has closed or gone.
  const auto dropInput = [this, fd] {
    for (;;) {
      const long got = ::recv(fd, m_scratch.get(), kIdleHoldLimit, MSG_DONTWAIT);
      if (got > 0) CountDropped(m_scratch.get(), got);
      else return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    }
  };
  // What the kernel still holds for the peer, sent and not acknowledged
  // included.
  bool peerThere = dropInput();
  while (peerThere && QueuedOutput() > 0 && !until.hasExpired()) {
    pollfd polled{fd, POLLIN, 0};
    const int slice = static_cast<int>(std::clamp<qint64>(until.remainingTime(), 1, kCloseSliceMs));
    if (::poll(&polled, 1, slice) > 0) peerThere = dropInput();
  }
  const bool sent = QueuedOutput() == 0;
  Close();
  return sent;
}

int TcpTransport::Descriptor() const { return m_socket ? int(m_socket->socketDescriptor()) : -1; }

long TcpTransport::WriteSome(const char* data, qsizetype size) {
  return ::send(Descriptor(), data, static_cast<size_t>(size), MSG_NOSIGNAL);
}

void TcpTransport::DropHeldInput() {
  if (!m_socket || m_socket->bytesAvailable() == 0) return;
  DropHeld(m_socket->bytesAvailable(), [this](char* data, qint64 size) {
    return m_socket ? m_socket->read(data, size) : qint64(0);
  });
}

}  // namespace comlink::detail
