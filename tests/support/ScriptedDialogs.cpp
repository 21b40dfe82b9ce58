/*
 * Stands in for the program's message boxes and file dialogs while the object lives. Each question
 * is recorded first, then held open if the test asked for that, and only then answered from its
 * queue or by a default. Message boxes and file dialogs have separate queues, but all three file
 * dialogs share one.
 */
#include "support/ScriptedDialogs.h"

#include "support/WaitFor.h"

namespace testsupport {

using namespace platform;

ScriptedDialogs::ScriptedDialogs() { setUserDialogs(this); }
ScriptedDialogs::~ScriptedDialogs() { setUserDialogs(nullptr); }

// Forgets queued answers and recorded questions only; the standing question answer and the
// leave-open condition stay.
void ScriptedDialogs::clear() {
  m_messageAnswers.clear();
  m_fileAnswers.clear();
  m_messages.clear();
  m_files.clear();
}

int ScriptedDialogs::messageBox(QWidget*, const QString& text, const QString& caption,
                                unsigned type) {
  // Recorded before the wait, so closeWhen can already see this box; m_nOpen does not count it
  // yet.
  m_messages.append({text, caption, type, m_nOpen});
  stayOpen();
  // Taken after the wait: an answer queued while the box is open still serves it, and a box opened
  // meanwhile may take one first.
  if (!m_messageAnswers.isEmpty()) return m_messageAnswers.dequeue();
  switch (type & MB_BUTTONS_MASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return m_questionAnswer;
    case MB_RETRYCANCEL: return IDRETRY;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
  }
}

void ScriptedDialogs::stayOpen() {
  if (!m_closeWhen) return;
  ++m_nOpen;
  // A copy, since events run in the wait may replace m_closeWhen.
  const std::function<bool()> closeWhen = m_closeWhen;
  waitFor(closeWhen, m_openLimit);
  --m_nOpen;
}

QStringList ScriptedDialogs::nextFiles(AskedFile asked) {
  m_files.append(asked);
  stayOpen();
  return m_fileAnswers.isEmpty() ? QStringList() : m_fileAnswers.dequeue();
}

QString ScriptedDialogs::openFileName(QWidget*, const QString& caption, const QString& startPath,
                                      const QString& filter) {
  const QStringList paths = nextFiles({AskedFile::Open, caption, startPath, filter});
  return paths.isEmpty() ? QString() : paths.first();
}

QStringList ScriptedDialogs::openFileNames(QWidget*, const QString& caption,
                                           const QString& startPath, const QString& filter) {
  return nextFiles({AskedFile::OpenMany, caption, startPath, filter});
}

QString ScriptedDialogs::saveFileName(QWidget*, const QString& caption, const QString& startPath,
                                      const QString& filter) {
  const QStringList paths = nextFiles({AskedFile::Save, caption, startPath, filter});
  return paths.isEmpty() ? QString() : paths.first();
}

}  // namespace testsupport
