/*
 * Answers each ETX it receives with one fixed frame from a background thread, and provides
 * blocking clients that send a frame and wait for an ETX to come back. StartPty or StartTcp opens
 * the endpoint and a wake pipe, then starts the thread, which polls without a time-out. The
 * destructor therefore clears m_running, writes to the pipe to end that poll, and joins before it
 * closes the descriptors the thread was using.
 */
#include "MinimalPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace linkbench {
namespace {

constexpr char kEtx = 0x03;

// Raw mode matters because 0x03, the ETX, is also the terminal's usual interrupt character and
// would otherwise not arrive as data.
void makeRaw(int fd) {
  termios raw{};
  ::tcgetattr(fd, &raw);
  ::cfmakeraw(&raw);
  // With these two values a read blocks until at least one byte is there, with no timer.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(fd, TCSANOW, &raw);
}

void noDelay(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// A write may take only part of the data, so this goes on from where the last one stopped.
bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// Reads until an ETX has come; false when the peer has gone.
bool readUntilEtx(int fd, char* buffer, size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n <= 0) return false;
    if (std::memchr(buffer, kEtx, size_t(n))) return true;
  }
}

}  // namespace

const QByteArray& MinimalPeer::Answer() {
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, "\x060"
  // would be one character, not ACK and "0".
  static const QByteArray answer("\x02\x06" "0\x03");
  return answer;
}

MinimalPeer::~MinimalPeer() {
  // True only if a thread was started, so a peer that never ran skips the join.
  if (m_running.exchange(false)) {
    [[maybe_unused]] auto n = ::write(m_wake[1], "x", 1);
    m_thread.join();
  }
  for (int fd : {m_listenFd, m_ptyMaster, m_ptySlave, m_wake[0], m_wake[1]})
    if (fd >= 0) ::close(fd);
}

QString MinimalPeer::StartPty() {
  char name[256] = {};
  if (::openpty(&m_ptyMaster, &m_ptySlave, name, nullptr, nullptr) != 0) return {};
  makeRaw(m_ptySlave);
  // Set before the thread starts, or Serve could find it false and return at once.
  m_running = true;
  ::pipe(m_wake);
  m_thread = std::thread([this] { Serve(); });
  return QString::fromLocal8Bit(name);
}

quint16 MinimalPeer::StartTcp() {
  m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  // The port stays 0, so the kernel picks a free one; getsockname reads it back below.
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(m_listenFd, 4) != 0)
    return 0;
  socklen_t length = sizeof address;
  ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
  m_running = true;
  ::pipe(m_wake);
  m_thread = std::thread([this] { Serve(); });
  return ntohs(address.sin_port);
}

// One answer per ETX received, written at once.
void MinimalPeer::Serve() {
  std::vector<int> peers;
  if (m_ptyMaster >= 0) peers.push_back(m_ptyMaster);
  char buffer[4096];
  while (m_running.load()) {
    // Rebuilt on each pass, since clients come and go. The loop below walks this list, so it may
    // change peers meanwhile.
    std::vector<pollfd> polled{{m_wake[0], POLLIN, 0}};
    if (m_listenFd >= 0) polled.push_back({m_listenFd, POLLIN, 0});
    for (int fd : peers) polled.push_back({fd, POLLIN, 0});
    if (::poll(polled.data(), polled.size(), -1) <= 0) continue;
    for (const pollfd& p : polled) {
      if (!(p.revents & (POLLIN | POLLHUP | POLLERR)) || p.fd == m_wake[0]) continue;
      if (p.fd == m_listenFd) {
        const int client = ::accept(m_listenFd, nullptr, nullptr);
        if (client >= 0) {
          noDelay(client);
          peers.push_back(client);
        }
        continue;
      }
      const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
      if (n <= 0) {
        if (p.fd != m_ptyMaster) {
          ::close(p.fd);
          std::erase(peers, p.fd);
        }
        continue;
      }
      // Counts ETX bytes, not reads: two frames in one read get two answers, and a split frame
      // gets its answer when its end arrives.
      for (ssize_t i = 0; i < n; ++i)
        if (buffer[i] == kEtx) writeAll(p.fd, Answer().constData(), size_t(Answer().size()));
    }
  }
  for (int fd : peers)
    if (fd != m_ptyMaster) ::close(fd);
}

RawTermiosLoop::RawTermiosLoop(const QString& path) {
  m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
  if (m_fd >= 0) makeRaw(m_fd);
}

RawTermiosLoop::~RawTermiosLoop() {
  if (m_fd >= 0) ::close(m_fd);
}

bool RawTermiosLoop::Transact(const QByteArray& frame) {
  return writeAll(m_fd, frame.constData(), size_t(frame.size())) &&
         readUntilEtx(m_fd, m_buffer, sizeof m_buffer);
}

RawSocketLoop::RawSocketLoop(quint16 port) {
  m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(m_fd);
    m_fd = -1;
    return;
  }
  noDelay(m_fd);
}

RawSocketLoop::~RawSocketLoop() {
  if (m_fd >= 0) ::close(m_fd);
}

bool RawSocketLoop::Transact(const QByteArray& frame) {
  // MSG_NOSIGNAL turns a vanished peer into a failed send instead of a SIGPIPE that ends the
  // process.
  return m_fd >= 0 && ::send(m_fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL) == frame.size() &&
         readUntilEtx(m_fd, m_buffer, sizeof m_buffer);
}

}  // namespace linkbench
