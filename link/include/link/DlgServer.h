#pragma once
// CDlgServer: the relay window ("Comm Server"). While it is open and
// listening it accepts one TCP client, runs each command text the client
// sends as a job on the worker and sends the answer back in the relay's own
// frame (STX, status byte, data, the family's end). "SEND" starts a block
// that is collected up to EOT and then sent as one command in block mode.
//
// The client's commands go through the worker's queue like any job, one at
// a time: while a command is on its way the client is not read, so its input
// waits in the kernel (TCP holds the client back) instead of piling up here.
// A command longer than the link's send buffer is refused (answered with
// status 0xFF, nothing sent), a "SEND" block longer than kBlockLimit is
// refused and its client closed, and a second client is closed at once.

#include "link/JobReplyReceiver.h"

#include <QByteArray>
#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QTcpServer;
class QTcpSocket;

namespace comlink {

class CComThread;

class CDlgServer : public QDialog, public JobReplyReceiver {
  Q_OBJECT
 public:
  enum : int {
    IDC_IP_ADDRESS = 1309, IDC_LISTEN = 1310, IDC_PORT = 1314, IDC_STATUS = 1316,
    IDC_LABEL_PORT = 1318, IDC_LABEL_IP = 1319,
  };

  CDlgServer(CComThread& comThread, int controllerType, QWidget* parent = nullptr);
  ~CDlgServer() override;

  // Longest command and longest "SEND" block a client may send.
  static constexpr qsizetype kCommandLimit = 1024;
  static constexpr qsizetype kBlockLimit = 64 * 1024;

  // The port the server listens on (0 when it does not).
  quint16 ListeningPort() const;
  // Bytes read from clients so far, and the most held unread at once.
  qint64 ClientBytesRead() const { return m_nClientBytes; }
  qint64 PeakHeldClientBytes() const { return m_nPeakHeld; }

  void OnJobReply(unsigned char status, const JobReply& reply) override;

 private:
  void onListenToggled(bool checked);
  void stopListening();
  void onNewConnection();
  void serveClient(QTcpSocket* client);
  void onClientReadable();
  void handleChunk(const QByteArray& chunk);
  void refuse();
  void runCommand(const QByteArray& command, bool blockMode);
  void sendToClient(const QByteArray& bytes);
  void showStatus(const QString& text);
  QString stateText() const;

  CComThread& m_comThread;
  int m_nControllerType;
  QLineEdit* m_address = nullptr;
  QLineEdit* m_port = nullptr;
  QPushButton* m_listen = nullptr;
  QLabel* m_status = nullptr;
  QTcpServer* m_server = nullptr;
  QTcpSocket* m_client = nullptr;
  // The client whose command is on its way; its answer goes to it alone.
  QPointer<QTcpSocket> m_commandClient;
  QByteArray m_block;
  bool m_bCollecting = false;
  bool m_bCommandPending = false;
  bool m_bStatusBackPending = false;  // the status line waits for the line to be free
  qint64 m_nClientBytes = 0;
  qint64 m_nPeakHeld = 0;
};

// The relay's answer frame: STX, status, then the data and ETX CR LF for
// ZRB/YKD, the data and ETX otherwise.
QByteArray RelayAnswerFrame(int controllerType, unsigned char status, const QByteArray& data);

}  // namespace comlink
