#include "support/FakeController.h"

#include "support/PtyLine.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;
constexpr char kCr = 0x0D;
constexpr char kLf = 0x0A;
constexpr char kEot = 0x04;
constexpr long long kReadSliceMs = 20;

QByteArray xorChecksum(const QByteArray& bytes) {
  unsigned char sum = 0;
  for (const char byte : bytes) sum ^= static_cast<unsigned char>(byte);
  return QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
}

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// One peer: the pseudo-terminal's master side or one TCP client.
struct Connection {
  int fd = -1;
  bool serial = false;
  QByteArray buffer;
};

// Bytes due to go out at a time, and whether the peer then goes away.
struct Outgoing {
  Clock::time_point due;
  int fd = -1;
  QByteArray bytes;
  bool closeAfter = false;
  bool trickle = false;  // given up when the next frame comes
  bool babble = false;   // sent unasked (FakeController::babble)
  // The terminal's rate when it was queued (0: no terminal): sent after the
  // port has changed its rate, it arrives garbled, as on a real line.
  qint32 rate = 0;
};

// What a receiver set to another rate makes of bytes: framing errors, no
// byte as it was sent. None of them is a frame character any more, so a late
// answer across a change of rate never passes for an answer.
QByteArray garbledAcrossRates(const QByteArray& bytes) {
  QByteArray garbled = bytes;
  for (char& byte : garbled) byte = static_cast<char>(0x80 | (static_cast<unsigned char>(byte) & 0x7F));
  return garbled;
}

// A received frame taken apart.
struct ParsedFrame {
  QByteArray address;
  QByteArray command;
  bool hadChecksum = false;
  bool checksumValid = true;
};

ParsedFrame parseFrame(const QByteArray& frame, const QByteArray& ownAddress) {
  ParsedFrame parsed;
  QByteArray body = frame.mid(1, frame.indexOf(kEtx, 1) - 1);
  const qsizetype n = body.size();
  if (n >= 3 && body[n - 3] == ':') {
    bool hex = false;
    body.mid(n - 2).toInt(&hex, 16);
    if (hex) {
      parsed.hadChecksum = true;
      parsed.checksumValid = xorChecksum(body.left(n - 2)) == body.mid(n - 2).toUpper();
      body.chop(3);
    }
  }
  parsed.address = body.left(ownAddress.size());
  parsed.command = body.mid(ownAddress.size());
  return parsed;
}

}  // namespace

QByteArray fakeAnswerFrame(FakeFamily family, bool serial, const FakeAnswer& answer,
                           bool withChecksum) {
  QByteArray frame;
  frame += kStx;
  frame += answer.status;
  frame += answer.data;
  if (withChecksum) frame += ':' + xorChecksum(answer.data + ':');
  frame += kEtx;
  if (serial && family == FakeFamily::ZrbYkd) {
    frame += kCr;
    frame += kLf;
  }
  return frame;
}

struct FakeController::Impl {
  // An answer ready to go out, and the fault that shapes how.
  struct Prepared {
    FakeFault fault;
    QByteArray bytes;
  };

  mutable std::mutex mutex;
  FakeFamily family;
  QByteArray address;
  // Controllers at other addresses on this one's line (shareLine).
  std::vector<Impl*> stations;
  AnswerChecksum checksumPolicy = AnswerChecksum::LikeCommand;
  std::vector<std::pair<QRegularExpression, Handler>> table;  // tried last to first
  std::vector<FrameWatcher> watchers;
  int answerDelayMs = 0;
  std::deque<FakeFault> queuedFaults;
  std::map<QByteArray, FakeFault> commandFaults;
  std::vector<std::pair<QByteArray, FakeFault>> prefixFaults;  // in the order set
  FakeFault standingFault;
  FakeDevice device;
  QList<QByteArray> frames;
  QList<QByteArray> commands;
  QByteArray received;

  bool requireChecksum = false;
  qint32 lineRate = 0;
  QList<qint32> lineRates;

  // The ZRB/YKD loader download on the terminal, stage by stage.
  enum class BiosStage { Off, Rom, Stub, Loader, Bios };
  BiosStage biosStage = BiosStage::Off;
  qsizetype biosNeed = 0;
  qsizetype biosSize = 0;
  QByteArray bios;

  std::vector<Connection> connections;
  std::vector<Outgoing> outgoing;
  // Per connection: when the last frame came or the last bytes went out;
  // and the longest silence from either to the next bytes out.
  std::map<int, Clock::time_point> lastFrameOrOutput;
  qint64 longestOutputGapMs = 0;
  // Per connection: answers are not due before this (a held answer first).
  std::map<int, Clock::time_point> answersHeldUntil;
  // Floods: filler still to go out per connection, written whenever the
  // peer has room.
  std::map<int, qint64> floods;
  QByteArray floodChunk;
  // Bytes sent unasked on every connection, one piece every babbleEveryMs,
  // the next at nextBabble (empty: none).
  QByteArray babbleBytes;
  int babbleEveryMs = 0;
  Clock::time_point nextBabble{};
  // babbleAfterCommand: armed until its command comes.
  struct BabbleArmed {
    QByteArray command;
    QByteArray bytes;
    int everyMs = 0;
    int firstAfterMs = 0;
  };
  std::optional<BabbleArmed> babbleArmed;
  int ptySlave = -1;
  // The terminal is not read (stallTerminal); loopTurns counts the loop's
  // rounds, so a stall is known to be in force.
  bool terminalStalled = false;
  // A controller that reads the terminal slowly: at most this many bytes a
  // second (0: as fast as they come), a slice every kReadSliceMs.
  int terminalReadRate = 0;
  Clock::time_point nextTerminalRead{};
  // A controller that stops reading the terminal for a while: after this
  // many more bytes (-1: no pause to come), for pauseMs; not read until
  // pausedUntil.
  qint64 pauseAfter = -1;
  int pauseMs = 0;
  Clock::time_point pausedUntil{};
  quint64 loopTurns = 0;
  std::condition_variable turned;
  int listenFd = -1;
  int wake[2] = {-1, -1};
  std::atomic<bool> running{false};
  std::thread thread;
  clockid_t cpuClock{};

  explicit Impl(FakeFamily f) : family(f) {
    ::pipe(wake);
    setNonBlocking(wake[0]);
  }

  void ensureThread() {
    if (running.exchange(true)) return;
    thread = std::thread([this] { loop(); });
    pthread_getcpuclockid(thread.native_handle(), &cpuClock);
  }

  void poke() { [[maybe_unused]] auto n = ::write(wake[1], "x", 1); }

  void loop() {
    while (running.load()) {
      std::vector<pollfd> polled{{wake[0], POLLIN, 0}};
      {
        std::lock_guard lock(mutex);
        ++loopTurns;
        turned.notify_all();
        if (listenFd >= 0) polled.push_back({listenFd, POLLIN, 0});
        for (const Connection& c : connections) {
          if (c.serial && (terminalStalled || Clock::now() < nextTerminalRead || Clock::now() < pausedUntil)) continue;
          polled.push_back({c.fd, short(POLLIN | (floods.count(c.fd) ? POLLOUT : 0)), 0});
        }
      }
      ::poll(polled.data(), polled.size(), pollTimeoutMs());
      char drain[64];
      while (::read(wake[0], drain, sizeof drain) > 0) {}
      for (const pollfd& p : polled) {
        if (p.fd != wake[0] && p.fd != listenFd && (p.revents & POLLOUT)) pumpFlood(p.fd);
        if (p.fd == wake[0] || !(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        if (p.fd == listenFd) acceptClient();
        else readFrom(p.fd);
      }
      sendDue();
    }
  }

  int pollTimeoutMs() {
    std::lock_guard lock(mutex);
    if (terminalReadRate > 0 && Clock::now() < nextTerminalRead) return static_cast<int>(kReadSliceMs);
    if (Clock::now() < pausedUntil) return static_cast<int>(kReadSliceMs);
    if (outgoing.empty() && babbleBytes.isEmpty()) return -1;
    auto next = babbleBytes.isEmpty() ? Clock::time_point::max() : nextBabble;
    if (!outgoing.empty())
      next = std::min(next, std::min_element(outgoing.begin(), outgoing.end(), [](auto& a, auto& b) {
                              return a.due < b.due;
                            })->due);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    // Bytes past due wait for a peer that took no more: looked at again
    // each millisecond.
    return static_cast<int>(std::clamp<long long>(ms + 1, 1, 1000));
  }

  void acceptClient() {
    const int fd = ::accept(listenFd, nullptr, nullptr);
    if (fd < 0) return;
    setNonBlocking(fd);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard lock(mutex);
    connections.push_back({fd, false, {}});
  }

  // What one read may take: a slice of the slow reading rate on the
  // terminal, else a whole chunk.
  size_t readLimit(int fd) {
    std::lock_guard lock(mutex);
    const Connection* c = connectionOf(fd);
    if (!c || !c->serial) return 65536;
    long long limit = 65536;
    if (terminalReadRate > 0) {
      nextTerminalRead = Clock::now() + std::chrono::milliseconds(kReadSliceMs);
      limit = std::max<long long>(1, terminalReadRate * kReadSliceMs / 1000);
    }
    if (pauseAfter > 0) limit = std::min<long long>(limit, pauseAfter);
    return static_cast<size_t>(limit);
  }

  // Under the lock: n bytes were read from the terminal; the pause begins
  // once its bytes have come.
  void countTowardsPause(qint64 n) {
    if (pauseAfter < 0) return;
    pauseAfter = std::max<qint64>(0, pauseAfter - n);
    if (pauseAfter > 0) return;
    pausedUntil = Clock::now() + std::chrono::milliseconds(pauseMs);
    pauseAfter = -1;
  }

  Connection* connectionOf(int fd) {
    for (Connection& c : connections)
      if (c.fd == fd) return &c;
    return nullptr;
  }

  void readFrom(int fd) {
    char chunk[65536];
    const ssize_t n = ::read(fd, chunk, readLimit(fd));
    std::lock_guard lock(mutex);
    Connection* c = connectionOf(fd);
    if (!c) return;
    if (n <= 0) {
      if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        if (!c->serial) closeConnection(fd);
      }
      return;
    }
    received.append(chunk, n);
    if (c->serial) countTowardsPause(n);
    if (c->serial && biosStage != BiosStage::Off) {
      feedBios(*c, QByteArray(chunk, n));
      return;
    }
    c->buffer.append(chunk, n);
    takeFrames(*c);
  }

  // Under the lock. Consumes loader bytes stage by stage; what follows the
  // download is read as frames again.
  void feedBios(Connection& c, QByteArray bytes) {
    while (!bytes.isEmpty() && biosStage != BiosStage::Off) {
      if (biosStage == BiosStage::Rom) {
        const qsizetype zero = bytes.indexOf('\0');
        if (zero < 0) return;
        bytes.remove(0, zero + 1);
        biosReply(c, QByteArray(1, static_cast<char>(0xD5)));
        biosStage = BiosStage::Stub;
        biosNeed = 32;
        continue;
      }
      const qsizetype take = std::min(biosNeed, bytes.size());
      if (biosStage == BiosStage::Bios) bios += bytes.left(take);
      bytes.remove(0, take);
      biosNeed -= take;
      if (biosNeed > 0) continue;
      if (biosStage == BiosStage::Stub) {
        biosStage = BiosStage::Loader;
        biosNeed = 928;
      } else if (biosStage == BiosStage::Loader) {
        biosReply(c, "3");
        biosStage = BiosStage::Bios;
        biosNeed = biosSize;
      } else {
        biosReply(c, "@");
        biosStage = BiosStage::Off;
      }
    }
    c.buffer += bytes;
    takeFrames(c);
  }

  void biosReply(Connection& c, const QByteArray& bytes) {
    const FakeFault fault = takeFault();
    if (fault.kind == FakeFault::NoAnswer) return;
    queueOut(c, fault, fault.kind == FakeFault::Garbage ? fault.bytes : bytes);
  }

  FakeFault takeFault(const QByteArray& command) {
    if (auto it = commandFaults.find(command); it != commandFaults.end()) {
      const FakeFault fault = it->second;
      commandFaults.erase(it);
      return fault;
    }
    const auto prefixed = std::find_if(prefixFaults.begin(), prefixFaults.end(),
                                       [&](const auto& entry) { return command.startsWith(entry.first); });
    if (prefixed != prefixFaults.end()) {
      const FakeFault fault = prefixed->second;
      prefixFaults.erase(prefixed);
      return fault;
    }
    return takeFault();
  }

  FakeFault takeFault() {
    if (queuedFaults.empty()) return standingFault;
    FakeFault fault = queuedFaults.front();
    queuedFaults.pop_front();
    return fault;
  }

  void takeFrames(Connection& c) {
    for (;;) {
      const qsizetype stx = c.buffer.indexOf(kStx);
      const qsizetype eot = c.buffer.indexOf(kEot);
      const qsizetype start = stx < 0 ? eot : (eot < 0 ? stx : std::min(stx, eot));
      if (start < 0) {
        c.buffer.clear();
        return;
      }
      c.buffer.remove(0, start);
      if (c.buffer[0] == kEot) {
        const qsizetype ack = c.buffer.indexOf(kFakeAck, 1);
        if (ack < 0) return;
        const QByteArray frame = c.buffer.left(ack + 1);
        c.buffer.remove(0, ack + 1);
        answerIndexerFrame(c, frame);
        continue;
      }
      const qsizetype etx = c.buffer.indexOf(kEtx, 1);
      if (etx < 0) return;
      qsizetype end = etx + 1;
      if (c.serial && family == FakeFamily::ZrbYkd) {
        if (c.buffer.size() < etx + 3) return;
        if (c.buffer[etx + 1] == kCr && c.buffer[etx + 2] == kLf) end = etx + 3;
      }
      const QByteArray frame = c.buffer.left(end);
      c.buffer.remove(0, end);
      answerFrame(c, frame);
    }
  }

  // Under the lock.
  std::optional<FakeAnswer> answerFor(const QByteArray& command) {
    const QString text = QString::fromLatin1(command);
    for (auto it = table.rbegin(); it != table.rend(); ++it) {
      const QRegularExpressionMatch match = it->first.match(text);
      if (match.hasMatch()) return it->second(match, device);
    }
    if (command.contains(' ')) return answerEach(command);
    return FakeAnswer{kFakeNak, {}};
  }

  // Under the lock. Several commands in one text, separated by blanks: one
  // answer with each command's status byte before its data (the first one
  // is the frame's own status byte).
  std::optional<FakeAnswer> answerEach(const QByteArray& text) {
    FakeAnswer whole;
    bool first = true;
    for (const QByteArray& command : text.split(' ')) {
      if (command.isEmpty()) continue;
      const std::optional<FakeAnswer> one = answerFor(command);
      const FakeAnswer answer = one ? *one : FakeAnswer{kFakeNak, {}};
      if (first) whole.status = answer.status;
      else whole.data += answer.status;
      whole.data += answer.data;
      first = false;
    }
    return whole;
  }

  // Under the lock. A frame at a baud rate the controller is not set to
  // is noise to it.
  bool heardAtLineRate(const Connection& c) {
    if (!c.serial) return true;
    const qint32 rate = ptySlave >= 0 ? ptyLineRate(ptySlave) : 0;
    lineRates.append(rate);
    return lineRate == 0 || rate == lineRate;
  }

  // Under the lock. A peer that trickles stops once it is sent a new frame.
  void endTrickle(const Connection& c) {
    std::erase_if(outgoing, [&c](const Outgoing& x) { return x.fd == c.fd && x.trickle; });
  }

  void answerFrame(Connection& c, const QByteArray& frame) {
    endTrickle(c);
    frames.append(frame);
    lastFrameOrOutput[c.fd] = Clock::now();
    const bool heard = heardAtLineRate(c);
    const ParsedFrame parsed = parseFrame(frame, address);
    if (heard) {
      for (const FrameWatcher& watch : watchers) watch(parsed.address, parsed.command, device);
    }
    if (!heard) return;
    if (parsed.address != address) {
      // Another station on the bus: one that shares this line answers it.
      for (Impl* station : stations)
        if (std::optional<Prepared> out = station->answerAsStation(frame, c.serial)) queueOut(c, out->fault, out->bytes);
      return;
    }
    startArmedBabble(parsed.command);
    if (std::optional<Prepared> out = prepareFrameAnswer(parsed, c.serial)) queueOut(c, out->fault, out->bytes);
  }

  // Under the lock.
  void startArmedBabble(const QByteArray& command) {
    if (!babbleArmed || babbleArmed->command != command) return;
    babbleBytes = babbleArmed->bytes;
    babbleEveryMs = babbleArmed->everyMs;
    nextBabble = Clock::now() + std::chrono::milliseconds(std::max(babbleArmed->firstAfterMs, 0));
    babbleArmed.reset();
  }

  // Under the lock. The answer to a frame at this address, with the fault
  // that shapes its going out; none when it goes unanswered.
  std::optional<Prepared> prepareFrameAnswer(const ParsedFrame& parsed, bool serial) {
    commands.append(parsed.command);
    const FakeFault fault = takeFault(parsed.command);
    const bool accepted = parsed.checksumValid && (parsed.hadChecksum || !requireChecksum);
    std::optional<FakeAnswer> answer = accepted ? answerFor(parsed.command) : FakeAnswer{kFakeNak, {}};
    const bool checksum = checksumPolicy == AnswerChecksum::Always ||
                          (checksumPolicy == AnswerChecksum::LikeCommand && parsed.hadChecksum);
    return prepareAnswer(answer, fault, serial, checksum);
  }

  // A frame on the line of the controller this one shares: taken under this
  // one's lock, answered when it is to this address.
  std::optional<Prepared> answerAsStation(const QByteArray& frame, bool serial) {
    std::lock_guard lock(mutex);
    const ParsedFrame parsed = parseFrame(frame, address);
    for (const FrameWatcher& watch : watchers) watch(parsed.address, parsed.command, device);
    if (parsed.address != address) return std::nullopt;
    frames.append(frame);
    return prepareFrameAnswer(parsed, serial);
  }

  // EOT digit command ACK: indexer firmware frames, answered by raw bytes.
  void answerIndexerFrame(Connection& c, const QByteArray& frame) {
    endTrickle(c);
    frames.append(frame);
    if (!heardAtLineRate(c)) return;
    const QByteArray command = frame.mid(1, frame.size() - 2);
    commands.append(command);
    answerWith(c, answerFor(command), takeFault(), false);
  }

  void answerWith(Connection& c, std::optional<FakeAnswer> answer, const FakeFault& fault,
                  bool checksum) {
    if (std::optional<Prepared> out = prepareAnswer(answer, fault, c.serial, checksum))
      queueOut(c, out->fault, out->bytes);
  }

  std::optional<Prepared> prepareAnswer(std::optional<FakeAnswer> answer, const FakeFault& fault, bool serial,
                                        bool checksum) const {
    if (fault.kind == FakeFault::Nak) {
      const bool raw = answer && answer->raw;
      answer = raw ? FakeAnswer{kFakeNak, QByteArray(1, kFakeNak), true} : FakeAnswer{kFakeNak, {}};
    }
    if (!answer || fault.kind == FakeFault::NoAnswer) return std::nullopt;
    FakeFault timed = fault;
    if (answerDelayMs > 0) {
      // A slow controller: the answer as the fault has it, that much later.
      if (timed.kind == FakeFault::None) timed.kind = FakeFault::Late;
      timed.delayMs += answerDelayMs;
    }
    return Prepared{timed, answer->raw ? answer->data : fakeAnswerFrame(family, serial, *answer, checksum)};
  }

  void queueOut(Connection& c, const FakeFault& fault, const QByteArray& bytes) {
    const size_t first = outgoing.size();
    queueAnswer(c, fault, bytes, std::max(Clock::now(), answersHeldUntil[c.fd]));
    const qint32 rate = c.serial && ptySlave >= 0 ? ptyLineRate(ptySlave) : 0;
    for (size_t i = first; i < outgoing.size(); ++i) outgoing[i].rate = rate;
    if (!fault.holdsLaterAnswers) return;
    for (size_t i = first; i < outgoing.size(); ++i)
      answersHeldUntil[c.fd] = std::max(answersHeldUntil[c.fd], outgoing[i].due);
  }

  void queueAnswer(Connection& c, const FakeFault& fault, const QByteArray& bytes, Clock::time_point now) {
    const auto later = now + std::chrono::milliseconds(fault.delayMs);
    switch (fault.kind) {
      case FakeFault::Late: outgoing.push_back({later, c.fd, bytes, false}); break;
      case FakeFault::Garbage: outgoing.push_back({now, c.fd, fault.bytes, false}); break;
      case FakeFault::Split: {
        const qsizetype half = bytes.size() / 2;
        outgoing.push_back({now, c.fd, bytes.left(half), false});
        outgoing.push_back({later, c.fd, bytes.mid(half), false});
        break;
      }
      case FakeFault::Close: outgoing.push_back({now, c.fd, {}, true}); break;
      case FakeFault::Flood: startFlood(c.fd, fault.size, fault.bytes); break;
      case FakeFault::Prefix:
        if (fault.delayMs == 0) {
          outgoing.push_back({now, c.fd, fault.bytes + bytes, false});
        } else {
          outgoing.push_back({now, c.fd, fault.bytes, false});
          outgoing.push_back({later, c.fd, bytes, false});
        }
        break;
      case FakeFault::LateTail: {
        const qsizetype tail = std::min<qsizetype>(std::max<qsizetype>(fault.size, 1), bytes.size());
        outgoing.push_back({now, c.fd, bytes.left(bytes.size() - tail), false});
        outgoing.push_back({later, c.fd, bytes.right(tail), false});
        break;
      }
      case FakeFault::Trickle: {
        const qsizetype piece = std::max<qsizetype>(fault.size, 1);
        for (qsizetype i = 0; i * piece < fault.bytes.size(); ++i)
          outgoing.push_back({now + std::chrono::milliseconds(fault.delayMs * i), c.fd,
                              fault.bytes.mid(i * piece, piece), false, true});
        break;
      }
      case FakeFault::Trailer: outgoing.push_back({now, c.fd, bytes + fault.bytes, false}); break;
      case FakeFault::Paced: queuePaced(c, fault, bytes, now); break;
      default: outgoing.push_back({now, c.fd, bytes, false}); break;
    }
  }

  // Under the lock. Each piece is due when the pace has carried the bytes
  // before it: a controller that falls behind catches up, so the answer
  // never takes longer than its pace allows.
  void queuePaced(const Connection& c, const FakeFault& fault, const QByteArray& bytes, Clock::time_point now) {
    const qint64 perSecond = std::max<qint64>(fault.size, 1);
    const qsizetype piece = std::max<qsizetype>(1, perSecond * std::max(fault.delayMs, 1) / 1000);
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
      const auto due = now + std::chrono::microseconds(qint64(at) * 1000000 / perSecond);
      outgoing.push_back({due, c.fd, bytes.mid(at, piece), false});
    }
  }

  // Under the lock. The next piece of babble on each connection, unless
  // the last one still waits for a peer that takes nothing: it never piles
  // up. The pace holds to the clock, not to when the loop came round.
  void queueBabble(Clock::time_point now) {
    if (babbleBytes.isEmpty() || now < nextBabble) return;
    for (const Connection& c : connections) {
      const bool waiting = std::any_of(outgoing.begin(), outgoing.end(),
                                       [&c](const Outgoing& out) { return out.fd == c.fd && out.babble; });
      if (!waiting) outgoing.push_back({now, c.fd, babbleBytes, false, false, true});
    }
    const auto every = std::chrono::milliseconds(std::max(babbleEveryMs, 1));
    nextBabble += every;
    if (nextBabble <= now) nextBabble = now + every;
  }

  void sendDue() {
    std::lock_guard lock(mutex);
    const auto now = Clock::now();
    queueBabble(now);
    std::stable_sort(outgoing.begin(), outgoing.end(),
                     [](auto& a, auto& b) { return a.due < b.due; });
    std::vector<Outgoing> pending;
    std::vector<int> blocked;  // took no more this round: what follows waits behind
    std::vector<int> closing;
    const auto among = [](const std::vector<int>& fds, int fd) { return std::find(fds.begin(), fds.end(), fd) != fds.end(); };
    for (Outgoing& out : outgoing) {
      if (!connectionOf(out.fd) || among(closing, out.fd)) continue;
      if (out.due > now || among(blocked, out.fd)) {
        pending.push_back(std::move(out));
        continue;
      }
      const bool serial = connectionOf(out.fd)->serial;
      if (serial && out.rate != 0 && ptySlave >= 0 && ptyLineRate(ptySlave) != out.rate) {
        out.bytes = garbledAcrossRates(out.bytes);
        out.rate = 0;
      }
      const ssize_t n = out.bytes.isEmpty()
                            ? 0
                            : (serial ? ::write(out.fd, out.bytes.constData(), out.bytes.size())
                                      : ::send(out.fd, out.bytes.constData(), out.bytes.size(),
                                               MSG_NOSIGNAL));
      // The peer is slow (a full terminal buffer takes nothing): the rest
      // keeps its place, ahead of what is due after it.
      if ((n >= 0 && n < out.bytes.size()) || (n < 0 && (errno == EAGAIN || errno == EINTR))) {
        out.bytes.remove(0, std::max<ssize_t>(n, 0));
        blocked.push_back(out.fd);
        pending.push_back(std::move(out));
        continue;
      }
      if (n > 0) noteOutput(out.fd, Clock::now());
      if (out.closeAfter) closing.push_back(out.fd);
    }
    outgoing = std::move(pending);
    for (const int fd : closing) closeConnection(fd);
  }

  // Under the lock. The gap the peer saw before these bytes: what the
  // controller really made, its thread held back by a busy machine included.
  void noteOutput(int fd, Clock::time_point now) {
    if (const auto it = lastFrameOrOutput.find(fd); it != lastFrameOrOutput.end()) {
      const qint64 gap = std::chrono::duration_cast<std::chrono::milliseconds>(now - it->second).count();
      longestOutputGapMs = std::max(longestOutputGapMs, gap);
    }
    lastFrameOrOutput[fd] = now;
  }

  // Under the lock.
  void startFlood(int fd, qint64 size, QByteArray pattern) {
    if (pattern.isEmpty()) pattern = "Z";
    floodChunk = pattern.repeated(64 * 1024 / pattern.size() + 1).left(64 * 1024);
    floods[fd] += size;
  }

  // Writes filler until the peer has no room or the flood is out.
  void pumpFlood(int fd) {
    std::lock_guard lock(mutex);
    auto it = floods.find(fd);
    while (it != floods.end() && it->second > 0) {
      const qint64 want = std::min<qint64>(it->second, floodChunk.size());
      const Connection* c = connectionOf(fd);
      const ssize_t n = !c ? -1
                        : c->serial ? ::write(fd, floodChunk.constData(), size_t(want))
                                    : ::send(fd, floodChunk.constData(), size_t(want), MSG_NOSIGNAL);
      if (n <= 0) {
        if (n < 0 && errno == EAGAIN) return;
        break;
      }
      it->second -= n;
    }
    if (it != floods.end()) floods.erase(it);
  }

  // Under the lock. For the pseudo-terminal the whole device goes away.
  void closeConnection(int fd) {
    Connection* c = connectionOf(fd);
    if (!c) return;
    lastFrameOrOutput.erase(fd);
    if (c->serial && ptySlave >= 0) {
      ::close(ptySlave);
      ptySlave = -1;
    }
    ::close(fd);
    floods.erase(fd);
    std::erase_if(connections, [fd](const Connection& x) { return x.fd == fd; });
    std::erase_if(outgoing, [fd](const Outgoing& x) { return x.fd == fd; });
    answersHeldUntil.erase(fd);
  }

  void shutdown() {
    if (running.exchange(false)) {
      poke();
      thread.join();
    }
    std::lock_guard lock(mutex);
    while (!connections.empty()) closeConnection(connections.front().fd);
    if (listenFd >= 0) ::close(listenFd);
    listenFd = -1;
  }

  void addDefaultCommands();
};

void FakeController::Impl::addDefaultCommands() {
  auto add = [this](const char* pattern, Handler handler) {
    table.emplace_back(QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern)),
                                          QRegularExpression::DotMatchesEverythingOption),
                       std::move(handler));
  };
  add("S", [](const QRegularExpressionMatch&, FakeDevice& d) {
    return FakeAnswer{kFakeAck, QByteArray::number(d.axes)};
  });
  // An axis's stop: a controller takes it whatever the axis does (the
  // panels' commands add what it does to the axis).
  add("[0-9]+(?:\\.[0-9]+)?S", [](const QRegularExpressionMatch&, FakeDevice&) {
    return FakeAnswer{kFakeAck, {}};
  });
  add("IV[R0]", [](const QRegularExpressionMatch&, FakeDevice& d) {
    return FakeAnswer{kFakeAck, d.identification};
  });
  add("([0-9.]+P[0-9]+)R", [](const QRegularExpressionMatch& m, FakeDevice& d) {
    const QByteArray key = m.captured(1).toLatin1();
    if (d.refusedReads.contains(key)) return FakeAnswer{kFakeNak, {}};
    return FakeAnswer{kFakeAck, d.parameters.value(key, "0")};
  });
  add("([0-9.]+P[0-9]+)S(.*)", [](const QRegularExpressionMatch& m, FakeDevice& d) {
    if (d.refusedWrites.contains(m.captured(1).toLatin1())) return FakeAnswer{kFakeNak, {}};
    d.parameters[m.captured(1).toLatin1()] = m.captured(2).toLatin1();
    return FakeAnswer{kFakeAck, {}};
  });
  add("R([0-9]+)R", [](const QRegularExpressionMatch& m, FakeDevice& d) {
    return FakeAnswer{kFakeAck, d.registers.value(m.captured(1).toInt(), "0")};
  });
  add("R([0-9]+)S(.*)", [](const QRegularExpressionMatch& m, FakeDevice& d) {
    d.registers[m.captured(1).toInt()] = m.captured(2).toLatin1();
    return FakeAnswer{kFakeAck, {}};
  });
  add("(IC[123]|IT)R", [](const QRegularExpressionMatch& m, FakeDevice& d) {
    const QByteArray key = m.captured(1).toLatin1();
    if (!d.interfaceSettings.contains(key)) return FakeAnswer{kFakeNak, {}};
    return FakeAnswer{kFakeAck, d.interfaceSettings.value(key)};
  });
  // Interface rate writes ("IC1S115200", WXP with " CR") and the checksum
  // mode ("ITS1").
  add("(IC[123])S([0-9]+)(?: CR)?", [](const QRegularExpressionMatch& m, FakeDevice& d) {
    d.interfaceSettings[m.captured(1).toLatin1()] = m.captured(2).toLatin1();
    return FakeAnswer{kFakeAck, {}};
  });
  add("ITS([01])", [](const QRegularExpressionMatch& m, FakeDevice& d) {
    d.interfaceSettings["IT"] = m.captured(1).toLatin1();
    return FakeAnswer{kFakeAck, {}};
  });
  add("IA([0-9]+)", [](const QRegularExpressionMatch& m, FakeDevice& d) {
    const int module = m.captured(1).toInt();
    if (module < 1 || module > d.moduleAxes.size()) return FakeAnswer{kFakeNak, {}};
    return FakeAnswer{kFakeAck, QByteArray::number(d.moduleAxes[module - 1])};
  });
  add("IM([0-9]+)", [](const QRegularExpressionMatch& m, FakeDevice& d) {
    const int module = m.captured(1).toInt();
    if (module == 0) return FakeAnswer{kFakeAck, d.mainModuleName};
    if (module < 1 || module > d.modules.size()) return FakeAnswer{kFakeNak, {}};
    return FakeAnswer{kFakeAck, d.modules[module - 1]};
  });
  add("IVIR", [](const QRegularExpressionMatch&, FakeDevice& d) { return FakeAnswer{kFakeAck, d.indexerType}; });
  add("[XY]V[IL]", [](const QRegularExpressionMatch& m, FakeDevice& d) {
    return FakeAnswer{kFakeAck, d.firmwareVersions.value(m.captured(0).toLatin1())};
  });
  add("CR", [](const QRegularExpressionMatch&, FakeDevice& d) {
    ++d.resets;
    return FakeAnswer{kFakeAck, {}};
  });
  add("SEC", [](const QRegularExpressionMatch&, FakeDevice& d) {
    ++d.statusResets;
    return FakeAnswer{kFakeAck, {}};
  });
  // Firmware blocks: system ("W...") and indexer ("1W...", "2W..."), and
  // the indexer's erase and end commands, each acknowledged by one ACK.
  add("([12]?)W([0-9A-F]{5})([0-9A-F]{512})", [](const QRegularExpressionMatch& m, FakeDevice& d) {
    const QString target = m.captured(1).isEmpty() ? QStringLiteral("0") : m.captured(1);
    d.flash[target + ':' + m.captured(2)] = QByteArray::fromHex(m.captured(3).toLatin1());
    return FakeAnswer{kFakeAck, QByteArray(1, kFakeAck), true};
  });
  add("[12][EZ]", [](const QRegularExpressionMatch&, FakeDevice&) {
    return FakeAnswer{kFakeAck, QByteArray(1, kFakeAck), true};
  });
}

FakeController::FakeController(FakeFamily family) : m(std::make_unique<Impl>(family)) {
  m->addDefaultCommands();
}

FakeController::~FakeController() {
  stop();
  ::close(m->wake[0]);
  ::close(m->wake[1]);
}

QString FakeController::startPty() {
  int master = -1;
  int slave = -1;
  char name[256] = {};
  if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return {};
  termios raw{};
  ::tcgetattr(slave, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(slave, TCSANOW, &raw);
  setNonBlocking(master);
  {
    std::lock_guard lock(m->mutex);
    m->ptySlave = slave;  // kept open so that the device outlives every close of the port
    m->connections.push_back({master, true, {}});
  }
  m->ensureThread();
  m->poke();
  return QString::fromLocal8Bit(name);
}

QString FakeController::startPtyAt(const QString& name) {
  const QString device = startPty();
  if (device.isEmpty()) return {};
  QFile::remove(name);
  return QFile::link(device, name) ? name : QString();
}

quint16 FakeController::startTcp(quint16 port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
    ::close(fd);
    return 0;
  }
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  {
    std::lock_guard lock(m->mutex);
    m->listenFd = fd;
  }
  m->ensureThread();
  m->poke();
  return ntohs(address.sin_port);
}

void FakeController::stop() { m->shutdown(); }

void FakeController::setFamily(FakeFamily family) {
  std::lock_guard lock(m->mutex);
  m->family = family;
}

void FakeController::shareLine(FakeController& station) {
  std::lock_guard lock(m->mutex);
  m->stations.push_back(station.m.get());
}

void FakeController::setAddress(const QByteArray& address) {
  std::lock_guard lock(m->mutex);
  m->address = address;
}

void FakeController::setAnswerChecksum(AnswerChecksum policy) {
  std::lock_guard lock(m->mutex);
  m->checksumPolicy = policy;
}

void FakeController::addCommand(const QString& pattern, Handler handler) {
  std::lock_guard lock(m->mutex);
  m->table.emplace_back(QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                                           QRegularExpression::DotMatchesEverythingOption),
                        std::move(handler));
}

void FakeController::watchFrames(FrameWatcher watcher) {
  std::lock_guard lock(m->mutex);
  m->watchers.push_back(std::move(watcher));
}

void FakeController::setAnswerDelay(int milliseconds) {
  std::lock_guard lock(m->mutex);
  m->answerDelayMs = milliseconds;
}

void FakeController::setRequireChecksum(bool required) {
  std::lock_guard lock(m->mutex);
  m->requireChecksum = required;
}

void FakeController::pauseTerminalReading(qint64 afterBytes, int milliseconds) {
  std::lock_guard lock(m->mutex);
  m->pauseAfter = std::max<qint64>(1, afterBytes);
  m->pauseMs = milliseconds;
  m->pausedUntil = {};
  m->poke();
}

void FakeController::setTerminalReadRate(int bytesPerSecond) {
  std::lock_guard lock(m->mutex);
  m->terminalReadRate = bytesPerSecond;
}

void FakeController::setLineRate(qint32 rate) {
  std::lock_guard lock(m->mutex);
  m->lineRate = rate;
}

QList<qint32> FakeController::lineRates() const {
  std::lock_guard lock(m->mutex);
  return m->lineRates;
}

QString FakeController::lineMode() const {
  std::lock_guard lock(m->mutex);
  return m->ptySlave >= 0 ? ptyLineMode(m->ptySlave) : QString();
}

void FakeController::expectBiosDownload(qsizetype biosSize) {
  std::lock_guard lock(m->mutex);
  m->biosStage = Impl::BiosStage::Rom;
  m->biosSize = biosSize;
  m->bios.clear();
}

QByteArray FakeController::biosReceived() const {
  std::lock_guard lock(m->mutex);
  return m->bios;
}

void FakeController::babble(const QByteArray& bytes, int everyMs) {
  {
    std::lock_guard lock(m->mutex);
    m->babbleArmed.reset();
    m->babbleBytes = bytes;
    m->babbleEveryMs = everyMs;
    m->nextBabble = Clock::now() + std::chrono::milliseconds(std::max(everyMs, 1));
    if (bytes.isEmpty()) std::erase_if(m->outgoing, [](const Outgoing& out) { return out.babble; });
  }
  m->poke();
}

void FakeController::babbleAfterCommand(const QByteArray& command, const QByteArray& bytes, int everyMs,
                                        int firstAfterMs) {
  std::lock_guard lock(m->mutex);
  m->babbleArmed = Impl::BabbleArmed{command, bytes, everyMs, firstAfterMs};
}

void FakeController::flood(qint64 size, const QByteArray& pattern) {
  {
    std::lock_guard lock(m->mutex);
    for (const Connection& c : m->connections) m->startFlood(c.fd, size, pattern);
  }
  m->poke();
}

qint64 FakeController::floodRemaining() const {
  std::lock_guard lock(m->mutex);
  qint64 remaining = 0;
  for (const auto& [fd, bytes] : m->floods) remaining += bytes;
  return remaining;
}

void FakeController::closePty() {
  {
    std::lock_guard lock(m->mutex);
    for (const Connection& c : m->connections)
      if (c.serial) {
        m->closeConnection(c.fd);
        break;
      }
  }
  m->poke();
}

qint64 FakeController::stallTerminal() {
  int slave = -1;
  {
    std::unique_lock lock(m->mutex);
    if (m->ptySlave < 0) return 0;
    m->terminalStalled = true;
    const quint64 before = m->loopTurns;
    m->poke();
    // The round that was running may still read; the next one does not.
    if (!m->turned.wait_for(lock, std::chrono::seconds(5), [&] { return m->loopTurns > before; })) return 0;
    slave = m->ptySlave;
  }
  setNonBlocking(slave);
  const QByteArray filler(4096, 'F');
  qint64 written = 0;
  for (ssize_t n = 0; (n = ::write(slave, filler.constData(), filler.size())) > 0;) written += n;
  return written;
}

void FakeController::resumeTerminal() {
  {
    std::lock_guard lock(m->mutex);
    m->terminalStalled = false;
    m->pausedUntil = {};
    m->pauseAfter = -1;
  }
  m->poke();
}

void FakeController::queueFault(FakeFault fault) {
  std::lock_guard lock(m->mutex);
  m->queuedFaults.push_back(std::move(fault));
}

void FakeController::faultOnCommand(const QByteArray& command, FakeFault fault) {
  std::lock_guard lock(m->mutex);
  m->commandFaults[command] = std::move(fault);
}

bool FakeController::commandFaultPending(const QByteArray& command) const {
  std::lock_guard lock(m->mutex);
  return m->commandFaults.count(command) != 0;
}

void FakeController::faultOnCommandStarting(const QByteArray& prefix, FakeFault fault) {
  std::lock_guard lock(m->mutex);
  m->prefixFaults.emplace_back(prefix, std::move(fault));
}

void FakeController::setStandingFault(FakeFault fault) {
  std::lock_guard lock(m->mutex);
  m->standingFault = std::move(fault);
}

void FakeController::withDevice(const std::function<void(FakeDevice&)>& change) {
  std::lock_guard lock(m->mutex);
  change(m->device);
}

QList<QByteArray> FakeController::frames() const {
  std::lock_guard lock(m->mutex);
  return m->frames;
}

QList<QByteArray> FakeController::commands() const {
  std::lock_guard lock(m->mutex);
  return m->commands;
}

qsizetype FakeController::frameCount() const {
  std::lock_guard lock(m->mutex);
  return m->frames.size();
}

QByteArray FakeController::received() const {
  std::lock_guard lock(m->mutex);
  return m->received;
}

void FakeController::clearRecords() {
  std::lock_guard lock(m->mutex);
  m->frames.clear();
  m->commands.clear();
  m->received.clear();
  m->lineRates.clear();
  m->longestOutputGapMs = 0;
}

qint64 FakeController::longestOutputGapMs() const {
  std::lock_guard lock(m->mutex);
  return m->longestOutputGapMs;
}

qint64 FakeController::threadCpuNanoseconds() const {
  if (!m->running.load()) return 0;
  timespec spent{};
  if (::clock_gettime(m->cpuClock, &spent) != 0) return 0;
  return qint64(spent.tv_sec) * 1000000000 + spent.tv_nsec;
}

}  // namespace testsupport
