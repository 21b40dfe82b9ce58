#pragma once
// The controller's TCP port: CMySocketStrg connects and watches the
// connection between transactions; transactions read and write its
// descriptor.

#include "LinkTransport.h"

#include "link/ControllerSocket.h"

#include <memory>

namespace comlink::detail {

class TcpTransport final : public LinkTransport {
 public:
  TcpTransport();
  ~TcpTransport() override;

  // Connects, waiting at most timeoutMs (given up early when abort is set).
  ConnectResult Connect(const QString& address, quint16 port, int timeoutMs,
                        const std::atomic<bool>& abort);
  bool IsOpen() const override { return m_socket != nullptr; }
  // Our own close: onLost is not told.
  void Close() override;
  // Our own last close: the write side is shut, so the peer gets what was
  // sent and then the end; the close waits until the peer has taken it,
  // at most until `until`, reading and dropping what comes meanwhile (a
  // close with input left unread would reset the connection and drop the
  // bytes not sent yet).
  bool CloseBy(QDeadlineTimer until) override;
  int Descriptor() const override;

 protected:
  long WriteSome(const char* data, qsizetype size) override;
  bool ZeroReadIsEnd() const override { return true; }
  void DropHeldInput() override;
  qint64 HeldInputBytes() const override { return m_socket ? m_socket->bytesAvailable() : 0; }

 private:
  std::unique_ptr<CMySocketStrg> m_socket;
};

}  // namespace comlink::detail
