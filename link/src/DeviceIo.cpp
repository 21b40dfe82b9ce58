/*
 * Turns the non-blocking QIODevice calls into loops that end by themselves: reading drains the
 * device, tests the caller's rules and then waits one slice, and writing flushes the device's
 * buffer in the same slices.
 */
#include "DeviceIo.h"

#include <algorithm>

namespace comlink::detail {
namespace {

// Longest single wait: how quickly a shutdown is noticed during a wait.
constexpr int kWaitSliceMs = 50;

int nextSlice(const QDeadlineTimer& deadline) {
  return static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, kWaitSliceMs));
}

}  // namespace

ReadEnd ReadUntil(QIODevice& device, QByteArray& received, QDeadlineTimer deadline,
                  const ReadRules& rules, const std::atomic<bool>& abort) {
  for (;;) {
    const QByteArray chunk = device.readAll();
    if (!chunk.isEmpty()) {
      received += chunk;
      if (received.size() > rules.limit) return ReadEnd::Overflow;
      if (rules.restartMsOnData > 0) deadline.setRemainingTime(rules.restartMsOnData);
      if (rules.onChunk) rules.onChunk(chunk);
    }
    // Tested before the abort flag and the deadline, so an answer that is already whole still
    // counts when time has just run out.
    if (rules.complete(received)) return ReadEnd::Complete;
    if (abort.load()) return ReadEnd::Aborted;
    if (deadline.hasExpired()) return ReadEnd::TimedOut;
    if (!device.waitForReadyRead(nextSlice(deadline)) && device.bytesAvailable() == 0 &&
        rules.alive && !rules.alive()) {
      // Bytes that arrived between the last read and the peer's end may still complete the answer.
      received += device.readAll();
      return rules.complete(received) ? ReadEnd::Complete : ReadEnd::Closed;
    }
  }
}

bool WriteAll(QIODevice& device, const QByteArray& bytes, QDeadlineTimer deadline,
              const std::atomic<bool>& abort) {
  if (device.write(bytes) != bytes.size()) return false;
  while (device.bytesToWrite() > 0) {
    if (abort.load() || deadline.hasExpired()) return false;
    // A slice that runs out is no failure; the loop goes on while the device is open.
    if (!device.waitForBytesWritten(std::max(1, nextSlice(deadline))) &&
        !device.isOpen())
      return false;
  }
  return true;
}

}  // namespace comlink::detail
