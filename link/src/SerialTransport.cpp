#include "SerialTransport.h"

#include "link/SerialMode.h"

#include <QObject>

#include <unistd.h>

namespace comlink::detail {

SerialTransport::SerialTransport() = default;

SerialTransport::~SerialTransport() {
  if (!m_port) return;
  QObject::disconnect(m_port.get(), nullptr, nullptr, nullptr);
  m_port->close();
}

bool SerialTransport::Open(const QString& portName, const QString& settings) {
  Close();
  auto port = std::make_unique<QSerialPort>();
  port->setPortName(SerialDeviceName(portName));
  if (!port->open(QIODevice::ReadWrite)) return false;
  if (const auto mode = ParseSerialMode(settings)) {
    port->setBaudRate(mode->baudRate);
    port->setParity(mode->parity);
    port->setDataBits(mode->dataBits);
    port->setStopBits(mode->stopBits);
  }
  port->setFlowControl(QSerialPort::NoFlowControl);
  // Between transactions the port reads at most this much before the input
  // is dropped; a flooding peer cannot fill the memory.
  port->setReadBufferSize(kIdleHoldLimit);
  QObject::connect(port.get(), &QSerialPort::readyRead, [this] { DropHeldInput(); });
  QObject::connect(port.get(), &QSerialPort::errorOccurred,
                   [this](QSerialPort::SerialPortError error) { OnDeviceError(error); });
  m_port = std::move(port);
  return true;
}

// The port may be closed from inside one of its own signals (a hang-up), so
// it is deleted once that signal has returned.
void SerialTransport::Close() {
  if (!m_port) return;
  QSerialPort* port = m_port.release();
  QObject::disconnect(port, nullptr, nullptr, nullptr);
  port->close();
  port->deleteLater();
}

int SerialTransport::Descriptor() const { return m_port ? int(m_port->handle()) : -1; }

void SerialTransport::CancelPendingIo() {
  if (m_port) m_port->clear(QSerialPort::AllDirections);
}

qint32 SerialTransport::BaudRate() const { return m_port ? m_port->baudRate() : 0; }

long SerialTransport::WriteSome(const char* data, qsizetype size) {
  return ::write(Descriptor(), data, static_cast<size_t>(size));
}

void SerialTransport::DropHeldInput() {
  if (!m_port) return;
  DropHeld(m_port->bytesAvailable(), [this](char* data, qint64 size) {
    return m_port ? m_port->read(data, size) : qint64(0);
  });
}

// A pulled adapter or a closed pseudo-terminal shows as an error on the next
// read; the descriptor then reports the hang-up, and the port is closed
// instead of being read again and again.
void SerialTransport::OnDeviceError(QSerialPort::SerialPortError error) {
  if (error == QSerialPort::NoError) return;
  if (error == QSerialPort::ResourceError || HungUp()) Lost();
}

}  // namespace comlink::detail
