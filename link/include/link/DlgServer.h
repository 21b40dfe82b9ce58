#pragma once
// CDlgServer: the relay window ("Comm Server"). While it is open and
// listening it accepts one TCP client, runs each command text the client
// sends as a job on the worker and sends the answer back in the relay's own
// frame (STX, status byte, data, the family's end). "SEND" starts a block
// that is collected up to EOT and then sent as one command in block mode.
//
// The client's commands go through the worker's queue like any job, one at
// a time: a chunk that arrives while a command is on the wire waits its turn.

#include "link/JobReplyReceiver.h"

#include <QByteArray>
#include <QDialog>
#include <QQueue>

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

  // The port the server listens on (0 when it does not).
  quint16 ListeningPort() const;

  void OnJobReply(unsigned char status, const JobReply& reply) override;

 private:
  void onListenToggled(bool checked);
  void stopListening();
  void onNewConnection();
  void onClientReadable();
  void handleNextChunk();
  void runCommand(const QByteArray& command, bool blockMode);
  void sendToClient(const QByteArray& bytes);
  void showStatus(const QString& text);

  CComThread& m_comThread;
  int m_nControllerType;
  QLineEdit* m_address = nullptr;
  QLineEdit* m_port = nullptr;
  QPushButton* m_listen = nullptr;
  QLabel* m_status = nullptr;
  QTcpServer* m_server = nullptr;
  QTcpSocket* m_client = nullptr;
  QQueue<QByteArray> m_chunks;
  QByteArray m_block;
  bool m_bCollecting = false;
  bool m_bCommandPending = false;
  bool m_bBlockPending = false;
};

// The relay's answer frame: STX, status, then the data and ETX CR LF for
// ZRB/YKD, the data and ETX otherwise.
QByteArray RelayAnswerFrame(int controllerType, unsigned char status, const QByteArray& data);

}  // namespace comlink
