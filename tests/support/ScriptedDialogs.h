#pragma once
// Scripted message boxes and file dialogs: a test queues the answers and
// reads back every question that was asked. Installed for its lifetime.

#include "platform/UserDialogs.h"

#include <QList>
#include <QQueue>
#include <QString>

#include <algorithm>
#include <chrono>
#include <functional>

namespace testsupport {

struct AskedMessage {
  QString text;
  QString caption;
  unsigned type;
  int openBehind = 0;  // boxes left open (see leaveBoxesOpen) when it was asked
};

struct AskedFile {
  enum Kind { Open, OpenMany, Save } kind;
  QString caption;
  QString startPath;
  QString filter;
};

class ScriptedDialogs final : public platform::UserDialogs {
 public:
  ScriptedDialogs();
  ~ScriptedDialogs() override;
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  // Answers, used in order. An unscripted message box answers IDOK, IDYES
  // or IDRETRY (its first button); an unscripted file dialog is cancelled.
  void answerMessage(int result) { m_messageAnswers.enqueue(result); }
  // What a Yes/No box answers when no answer is queued for it (IDYES
  // unless set): a user who answers every such question alike.
  void answerQuestionsWith(int result) { m_questionAnswer = result; }
  void answerFile(const QString& path) { m_fileAnswers.enqueue({path}); }
  void answerFiles(const QStringList& paths) { m_fileAnswers.enqueue(paths); }
  // A user who leaves each box and file dialog open: it stays open (its event loop runs,
  // as a real box's does) until closeWhen() holds, or at most `limit`;
  // nullptr answers at once again. openBoxes() counts the boxes open now.
  void leaveBoxesOpen(std::function<bool()> closeWhen, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    m_closeWhen = std::move(closeWhen);
    m_openLimit = limit;
  }
  int openBoxes() const { return m_nOpen; }

  const QList<AskedMessage>& messages() const { return m_messages; }
  const QList<AskedFile>& files() const { return m_files; }
  QString lastMessage() const { return m_messages.isEmpty() ? QString() : m_messages.last().text; }
  // How many of the boxes asked so far hold the text in theirs.
  qsizetype boxesSaying(const QString& text) const {
    return std::count_if(m_messages.begin(), m_messages.end(),
                         [&text](const AskedMessage& message) { return message.text.contains(text); });
  }
  void clear();

  int messageBox(QWidget* parent, const QString& text, const QString& caption,
                 unsigned type) override;
  QString openFileName(QWidget* parent, const QString& caption, const QString& startPath,
                       const QString& filter) override;
  QStringList openFileNames(QWidget* parent, const QString& caption, const QString& startPath,
                            const QString& filter) override;
  QString saveFileName(QWidget* parent, const QString& caption, const QString& startPath,
                       const QString& filter) override;

 private:
  QStringList nextFiles(AskedFile asked);
  void stayOpen();

  QQueue<int> m_messageAnswers;
  int m_questionAnswer = platform::IDYES;
  QQueue<QStringList> m_fileAnswers;
  QList<AskedMessage> m_messages;
  QList<AskedFile> m_files;
  std::function<bool()> m_closeWhen;
  std::chrono::milliseconds m_openLimit{0};
  int m_nOpen = 0;
};

}  // namespace testsupport
