#pragma once
// The serial line: QSerialPort opens and sets the port up and watches it
// between transactions; transactions read and write its descriptor.

#include "LinkTransport.h"

#include <QSerialPort>
#include <QString>

#include <memory>

namespace comlink::detail {

class SerialTransport final : public LinkTransport {
 public:
  SerialTransport();
  ~SerialTransport() override;

  // Opens the device of the port name with the mode text ("115200, n, 8,
  // 1"); a mode text that cannot be read leaves the port's own settings.
  bool Open(const QString& portName, const QString& settings);
  bool IsOpen() const override { return m_port != nullptr; }
  void Close() override;
  int Descriptor() const override;
  // Drops pending input and output (quit and time-outs).
  void CancelPendingIo();
  qint32 BaudRate() const;

 protected:
  long WriteSome(const char* data, qsizetype size) override;
  bool ZeroReadIsEnd() const override { return false; }
  void DropHeldInput() override;

 private:
  void OnDeviceError(QSerialPort::SerialPortError error);

  std::unique_ptr<QSerialPort> m_port;
};

}  // namespace comlink::detail
