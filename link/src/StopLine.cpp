#include "StopLine.h"

#include "platform/Codec.h"

#include <QRegularExpression>

#include <algorithm>

namespace comlink::detail {

quint64 StopLine::Queue(ReplyTarget target, std::unique_ptr<JobRequest> request, bool writeOpen) {
  std::lock_guard lock(m_mutex);
  const quint64 id = ++m_nNextId;
  m_notSentWhole.push_back({id, request->mid(1)});
  if (m_queued.empty()) m_oldestQueued.start();
  m_queued.push_back({id, std::move(target), std::move(request), writeOpen});
  return id;
}

bool StopLine::Queued() const {
  std::lock_guard lock(m_mutex);
  return !m_queued.empty();
}

std::optional<StopRequest> StopLine::TakeNext() {
  std::lock_guard lock(m_mutex);
  if (m_queued.empty()) return std::nullopt;
  StopRequest stop = std::move(m_queued.front());
  m_queued.pop_front();
  // The next one has waited since it was posted, at the latest since now.
  if (!m_queued.empty()) m_oldestQueued.start();
  return stop;
}

void StopLine::SentWhole(quint64 id) {
  std::lock_guard lock(m_mutex);
  std::erase_if(m_notSentWhole, [id](const Pending& stop) { return stop.id == id; });
}

StopLine::ForTheEnd StopLine::TakeForTheEnd() {
  std::lock_guard lock(m_mutex);
  ForTheEnd end;
  for (const Pending& stop : std::exchange(m_notSentWhole, {}))
    for (const QString& command : stop.commands)
      if (!command.isEmpty()) end.notSentWhole.push_back(platform::toCp1252(command));
  for (const UnconfirmedStop& stop : std::exchange(m_unconfirmed, {})) {
    const auto& sent = end.notSentWhole;
    if (std::find(sent.begin(), sent.end(), stop.command) == sent.end()) end.unconfirmed.push_back(stop.command);
  }
  return end;
}

StopLine::Sending::Sending(StopLine& line) : m_line(line) {
  std::lock_guard lock(m_line.m_mutex);
  ++m_line.m_nSending;
}

StopLine::Sending::~Sending() {
  std::lock_guard lock(m_line.m_mutex);
  --m_line.m_nSending;
}

bool StopLine::SendingStop() const {
  std::lock_guard lock(m_mutex);
  return m_nSending > 0;
}

bool StopLine::Answered(const UnconfirmedStop& stop, bool answered) {
  std::lock_guard lock(m_mutex);
  const bool wasUnconfirmed = std::find(m_unconfirmed.begin(), m_unconfirmed.end(), stop) != m_unconfirmed.end();
  if (answered) {
    std::erase(m_unconfirmed, stop);
    std::erase(m_newlyUnconfirmed, stop);
  } else if (!wasUnconfirmed) {
    m_unconfirmed.push_back(stop);
    m_newlyUnconfirmed.push_back(stop);
  }
  return wasUnconfirmed;
}

bool StopLine::HasUnconfirmed() const {
  std::lock_guard lock(m_mutex);
  return !m_unconfirmed.empty();
}

std::vector<UnconfirmedStop> StopLine::Unconfirmed() const {
  std::lock_guard lock(m_mutex);
  return m_unconfirmed;
}

std::vector<UnconfirmedStop> StopLine::TakeNewlyUnconfirmed() {
  std::lock_guard lock(m_mutex);
  return std::exchange(m_newlyUnconfirmed, {});
}

bool StopLine::CutsLongAnswer() const {
  std::lock_guard lock(m_mutex);
  return m_nSending == 0 && (!m_queued.empty() || m_bCancelCutsLongAnswers);
}

bool StopLine::CutsAnswerWait() const {
  std::lock_guard lock(m_mutex);
  if (m_nSending > 0 || m_queued.empty()) return false;
  if (m_bSearching) return true;
  if (m_bTransferRequest || (m_pWriteOpen && m_pWriteOpen->load())) return false;
  return m_oldestQueued.hasExpired(kStopAnswerWaitMs);
}

void StopLine::SetTransferRequest(bool on) {
  std::lock_guard lock(m_mutex);
  m_bTransferRequest = on;
}

void StopLine::SetSearching(bool on) {
  std::lock_guard lock(m_mutex);
  m_bSearching = on;
}

void StopLine::CutLongAnswersForCancel() {
  std::lock_guard lock(m_mutex);
  m_bCancelCutsLongAnswers = true;
}

void StopLine::ReadLongAnswersWhole() {
  std::lock_guard lock(m_mutex);
  m_bCancelCutsLongAnswers = false;
}

bool StopLine::CancelCutsLongAnswers() const {
  std::lock_guard lock(m_mutex);
  return m_bCancelCutsLongAnswers;
}

QString StoppedAxis(const QByteArray& command) {
  static const QRegularExpression axisStop(QStringLiteral("^([0-9]+(?:\\.[0-9]+)?)S *$"));
  const QRegularExpressionMatch match = axisStop.match(QString::fromLatin1(command));
  return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace comlink::detail
