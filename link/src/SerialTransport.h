#pragma once
// The serial line: the device is opened exclusively and set up here, and
// watched between transactions; transactions read and write its
// descriptor.

#include "LinkTransport.h"
#include "SerialLine.h"

#include <QSocketNotifier>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace comlink::detail {

// The driver's side of a port's last close, for every port not given its
// own (SerialTransport::queuedOutputBytes, releaseDevice): how the output
// still queued is counted and how the descriptor is let go. Empty members:
// the system's. A pseudo-terminal neither counts what it holds nor waits at
// its close; tests put a driver's in for a port the worker holds.
struct SerialDriverCalls {
  std::function<int(int fd)> queuedOutputBytes;
  std::function<void(int fd)> releaseDevice;
};
void SetSerialDriverCalls(SerialDriverCalls calls);

// How long a driver's close waits at most for the output still queued, by
// the closing wait it reports (hundredths of a second, with its marks for
// "until all is sent" and "not at all"); nullopt: until all is sent. A
// driver that reports none waits half a minute.
std::optional<std::chrono::milliseconds> ClosingWaitOfDriver(std::optional<unsigned> hundredths);

// Whether a close of the device the port name leads to still runs beside
// the worker: one that let its descriptor go with output still queued
// (SerialTransport::CloseBy). Until it has ended the device is not opened.
bool DeviceCloseRuns(const QString& portName);

class SerialTransport final : public LinkTransport {
 public:
  SerialTransport();
  ~SerialTransport() override;

  // Opens the device of the port name with the mode text ("115200, n, 8,
  // 1"); a mode text that cannot be read gives 9600, n, 8, 1. False when the
  // device cannot be opened, is held by another program (its lock file in
  // the lock folder names a live process, it is in exclusive mode or
  // locked), is no terminal, does not take the rate or cannot carry the
  // stop bits, or while a close of the same device still runs beside the
  // worker (DeviceCloseRuns: an open would wait for that close, half a
  // minute or more); OpenError() then says why where the user can act on
  // it, and for a close under way when to try again.
  bool Open(const QString& portName, const QString& settings);
  // Why the last open failed, for the user; empty when it worked or the
  // system's reason (no such device, no permission) is all there is.
  const QString& OpenError() const { return m_strOpenError; }
  bool IsOpen() const override { return m_fd >= 0; }
  // Waits kCloseDrainMs at most for the output to go out (CloseBy).
  void Close() override;
  // Closes once the driver's queue is empty, or at `until` with the queue
  // left as it is: the descriptor is then let go on a thread of its own,
  // since closing a serial device that still holds output waits until the
  // output has gone (a driver waits up to its closing time, half a minute
  // unless set otherwise), and the worker must not wait with it. Until that
  // close has ended, the device is not opened again (Open).
  bool CloseBy(QDeadlineTimer until) override;
  int Descriptor() const override { return m_fd; }
  // Drops pending input (quit and time-outs); queued output stays.
  void CancelPendingIo();
  // The most bytes a second the line carries at the port's mode.
  qint64 NominalBytesPerSecond() const override;
  qint32 BaudRate() const { return IsOpen() ? m_nBaudRate : 0; }
  // The open port's mode (its rate and character format).
  const SerialMode& Mode() const { return m_mode; }

  // How the rate the driver set is read back after the line is set
  // (LineRate). Replaceable, since a pseudo-terminal takes every rate.
  std::function<qint32(int fd)> readLineRate = LineRate;
  // How the driver's count of queued output is read, and how the
  // descriptor is let go; empty: SetSerialDriverCalls's, else the
  // system's. Replaceable: a pseudo-terminal neither counts what it holds
  // nor waits at its close.
  std::function<int(int fd)> queuedOutputBytes;
  std::function<void(int fd)> releaseDevice;

 protected:
  long WriteSome(const char* data, qsizetype size) override;
  bool ZeroReadIsEnd() const override { return false; }
  // Nothing is held: the watcher drops what arrives as it arrives.
  void DropHeldInput() override {}

 private:
  // Between transactions: reads and drops at most kIdleHoldLimit bytes per
  // wake-up; a hang-up or a device gone closes the port.
  void DropArrived();

  // This port's driver calls: its own, the program's, the system's.
  SerialDriverCalls DriverCalls() const;

  // How long an ordinary close waits for the output to go out.
  static constexpr qint64 kCloseDrainMs = 1000;

  int m_fd = -1;
  // The rate and device of the last open, kept after a close.
  qint32 m_nBaudRate = 0;
  QByteArray m_openedPath;
  SerialMode m_mode;
  QString m_strOpenError;
  LineSettings m_savedLine;
  std::unique_ptr<QSocketNotifier> m_watcher;
};

}  // namespace comlink::detail
