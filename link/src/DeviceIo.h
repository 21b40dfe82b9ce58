#pragma once
// Blocking reads and writes on a port or socket of the worker thread, with a
// deadline, a size limit and an abort flag. The waits are cut into short
// slices so that a shutdown never waits for a whole answer time-out.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QIODevice>

#include <atomic>
#include <functional>

namespace comlink::detail {

enum class ReadEnd { Complete, TimedOut, Aborted, Closed, Overflow };

struct ReadRules {
  // True once the received bytes hold what the caller waits for.
  std::function<bool(const QByteArray&)> complete;
  // More received bytes than this: Overflow.
  qsizetype limit = 0;
  // When not 0, every arrival moves the deadline to now + this.
  int restartMsOnData = 0;
  // Told of every chunk as it arrives (relay and progress).
  std::function<void(const QByteArray& chunk)> onChunk;
  // False once the device can deliver nothing more (peer gone).
  std::function<bool()> alive;
};

ReadEnd ReadUntil(QIODevice& device, QByteArray& received, QDeadlineTimer deadline,
                  const ReadRules& rules, const std::atomic<bool>& abort);

// Hands all bytes to the device and waits until they have left its buffer,
// at most until the deadline. False when not everything went out.
bool WriteAll(QIODevice& device, const QByteArray& bytes, QDeadlineTimer deadline,
              const std::atomic<bool>& abort);

}  // namespace comlink::detail
