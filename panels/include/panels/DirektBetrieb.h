#pragma once
// Direct mode: the user types a controller command line, it goes out as one
// single command and the answer is logged in colours (ACK green, NAK red,
// the sent word, the data, optionally as hex). The panel's frame keeps its
// sizing border.

#include "panels/DeviceDecoders.h"
#include "panels/PanelLink.h"
#include "platform/docview/View.h"

#include <QComboBox>

#include <memory>

class QAbstractButton;
class QTextEdit;

namespace panels {

// Where single commands go: the application's worker, or a recorder.
class SingleCommandPoster {
 public:
  virtual ~SingleCommandPoster() = default;
  // False when there is no worker to take it (no reply will come).
  virtual bool PostSingleCommand(comlink::ReplyTarget target, const QByteArray& command) = 0;
};
SingleCommandPoster& AppSingleCommandPoster();

// The command line with its history: Enter moves the line to the top of the
// history (at most 20 lines) and asks the panel to send it.
class CSubComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit CSubComboBox(QWidget* parent = nullptr);
  QStringList History() const;

 Q_SIGNALS:
  void sendRequested();

 protected:
  // Return and keypad Enter send the line. The keyboard delivers them to the
  // combo box, which has the focus; the filter on its line edit catches
  // those that go to the line edit itself.
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static bool IsEnterKey(const QEvent* event);
  void enterLine();
};

class CDirektBetrieb : public platform::View, public comlink::JobReplyReceiver {
  Q_OBJECT
 public:
  explicit CDirektBetrieb(SingleCommandPoster& poster = AppSingleCommandPoster());
  ~CDirektBetrieb() override;

  void OnInitialUpdate() override;
  void OnSingleCommandReply(unsigned char status, const QString& answer) override;

  // Sends the command line's text (UM_DIRECT_SEND).
  void OnSendLine();
  bool AwaitingReply() const { return m_bAwaitingReply; }
  CSubComboBox* CommandLine() const { return m_cboCommand; }
  QTextEdit* AnswerLog() const { return m_richAnswer; }

  QString m_strLastLine;

 private:
  void appendLog(const QString& text, const QColor& colour);
  void setAwaitingReply(bool awaiting);

  SingleCommandPoster& m_poster;
  PanelLink m_link;
  CSubComboBox* m_cboCommand = nullptr;
  QTextEdit* m_richAnswer = nullptr;
  QAbstractButton* m_btnUpper = nullptr;
  QAbstractButton* m_btnHex = nullptr;
  bool m_bAwaitingReply = false;
};

}  // namespace panels
