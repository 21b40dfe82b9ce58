#pragma once
// The screen preview on a WXP controller: the preview program around the
// screen text and the job chain that puts it on the controller.
//
// The chain follows the WXP program send: "IFR", "QPPREVIEW-HMI S<length>"
// (the controller answers "O" go ahead, "V" present, "K" no room, or NAK),
// then the text in blocks of 250 characters. When the program is on the
// controller the chain reports programOnController(); the designer view
// then starts it ("QPPREVIEW-HMI A") and later stops and deletes it
// ("QPE QDPPREVIEW-HMI"). Every job goes to the application's worker with
// this object as the answering window.

#include "link/JobReplyReceiver.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace screendesigner {

class CHMIDesignerDoc;

inline constexpr char kPreviewProgramName[] = "PREVIEW-HMI";
inline constexpr int kProgramBlockSize = 250;

// "TA=1", a wait for TA, the screen text without comments, and the loop
// that keeps the program running.
QString PreviewProgramText(const CHMIDesignerDoc& doc);
// The text in blocks of at most blockSize characters.
QStringList ProgramBlocks(const QString& text, int blockSize = kProgramBlockSize);

// Posts a job to the application's worker; false (nothing posted) without
// one.
bool PostWorkerJob(comlink::ReplyTarget target, const QString& jobName, const QStringList& commands);

class CHmiPreviewSend : public QObject, public comlink::JobReplyReceiver {
  Q_OBJECT
 public:
  explicit CHmiPreviewSend(QObject* parent = nullptr);
  ~CHmiPreviewSend() override;

  // Starts sending the program; false when a send is already running or
  // there is no worker.
  bool Start(const QString& programText);
  bool IsRunning() const { return m_bRunning; }

  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;

 signals:
  // The program is on the controller.
  void programOnController();
  // The send ended without the program; linkError: a transaction failed
  // (the caller shows the time-out), otherwise the reason was shown.
  void sendFailed(bool linkError);

 private:
  void post(const QString& jobName, const QStringList& commands);
  void finish();
  void fail(bool linkError);

  QString m_strText;
  bool m_bRunning = false;
};

}  // namespace screendesigner
