#include "StopLine.h"

#include "link/LinkTexts.h"
#include "platform/Codec.h"

#include <QRegularExpression>

#include <algorithm>

namespace comlink::detail {

namespace {

bool Refused(const StopAnswer& answer) { return answer.status == JOB_STATUS_NAK; }

// What each stop stopped, for the user: the axis, or the command.
QStringList Subjects(const std::vector<UnconfirmedStop>& stops) {
  QStringList subjects;
  for (const UnconfirmedStop& stop : stops) {
    const QString axis = StoppedAxis(stop.command);
    subjects << (axis.isEmpty() ? text::StopCommandSubjectText(platform::fromCp1252(stop.command))
                                : text::StopAxisSubjectText(axis));
  }
  subjects.removeDuplicates();
  return subjects;
}

bool Contains(const std::vector<UnconfirmedStop>& stops, const UnconfirmedStop& stop) {
  return std::find(stops.begin(), stops.end(), stop) != stops.end();
}

}  // namespace

bool StopRound::AllConfirmed() const {
  return std::all_of(answers.begin(), answers.end(), [](const auto& answer) { return answer.has_value(); });
}

quint64 StopLine::Queue(ReplyTarget target, std::unique_ptr<JobRequest> request, bool writeOpen,
                        std::optional<QByteArray> address) {
  std::lock_guard lock(m_mutex);
  const quint64 id = ++m_nNextId;
  for (qsizetype i = 1; i < request->size(); ++i)
    if (!request->at(i).isEmpty()) m_notWritten.push_back({id, i - 1, platform::toCp1252(request->at(i)), address});
  if (m_queued.empty()) m_oldestQueued.start();
  m_queued.push_back({id, std::move(target), std::move(request), address, writeOpen});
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

void StopLine::MarkWritten(quint64 id, qsizetype index) {
  std::lock_guard lock(m_mutex);
  std::erase_if(m_notWritten, [&](const NotWritten& command) { return command.id == id && command.index == index; });
}

// ---- A stop job ----

// Whose answer each frame of a round is. `sentWhenRead`: how many commands
// had gone out when each frame was read.
//   - Every answer owed came: each command was answered once, in order, so
//     the count places them (one more first on a line out of step).
//   - Fewer came, on a line in step: a frame read while one command alone
//     waited for its answer is that command's; once a frame could be
//     either of two, nothing after it is placed.
//   - Anything else (out of step, more frames than owed) places nothing.
// Returns per command sent its answer, or none; `unsure` gets the commands
// whose answer may have come but cannot be placed.
std::vector<std::optional<StopAnswer>> StopLine::Place(const std::vector<StopAnswer>& came,
                                                       const std::vector<size_t>& sentWhenRead, size_t sent,
                                                       size_t owedBefore, bool surplus,
                                                       std::vector<bool>& unsure) {
  std::vector<std::optional<StopAnswer>> placed(sent);
  unsure.assign(sent, false);
  if (!surplus && came.size() == owedBefore + sent) {
    for (size_t k = 0; k < sent; ++k) placed[k] = came[owedBefore + k];
    return placed;
  }
  size_t next = 0;
  if (!surplus && owedBefore == 0) {
    for (size_t j = 0; j < came.size() && next < sent; ++j) {
      if (sentWhenRead[j] != next + 1) break;
      placed[next++] = came[j];
    }
  }
  const bool framesLeft = next < came.size();
  for (size_t k = next; k < sent; ++k) unsure[k] = framesLeft;
  return placed;
}

// The commands go out one after the other, each after at most the short
// wait; the last one's answer is waited for the link's time-out. Answers
// that cannot be placed go once more as any command goes (the time every
// answer had is over by then: the line is in step), and only that answer
// counts.
StopRound StopLine::Run(StopWire& wire, const StopRequest& stop) {
  const quint64 id = stop.id;
  const QStringList commands = stop.request->mid(1);
  StopRound round;
  round.answers.resize(commands.size());
  const QByteArray address = stop.address.value_or(wire.Address());
  const StopLink link = wire.Link();
  const size_t owedBefore = wire.BeginRound() ? 1 : 0;
  const unsigned shortWait = std::min(kStopAnswerWaitMs, wire.TimeoutMs());
  std::vector<qsizetype> sent;
  std::vector<qsizetype> notTaken;
  std::vector<StopAnswer> came;
  std::vector<size_t> sentWhenRead;
  QDeadlineTimer lastAnswerDue(0);
  const auto collect = [&](size_t wanted, QDeadlineTimer until) {
    wire.CollectAnswers(came, wanted, until);
    sentWhenRead.resize(came.size(), sent.size());
  };
  for (qsizetype i = 0; i < commands.size(); ++i) {
    if (commands.at(i).isEmpty()) {
      round.answers[i] = StopAnswer{JOB_STATUS_NONE, {}};
      continue;
    }
    const QByteArray command = platform::toCp1252(commands.at(i));
    if (!wire.LinkUp() || !wire.WriteStop(command, address)) {
      notTaken.push_back(i);
      continue;
    }
    MarkWritten(id, i);
    sent.push_back(i);
    lastAnswerDue = QDeadlineTimer(wire.TimeoutMs());
    collect(owedBefore + sent.size(), QDeadlineTimer(shortWait));
  }
  const size_t owed = owedBefore + sent.size();
  if (!sent.empty()) {
    collect(owed, lastAnswerDue);
    // More answers than owed, or an answer before its command could have
    // been answered: something else answered too.
    round.outOfStep = came.size() > owed;
    for (size_t j = 0; j < came.size(); ++j)
      if (sentWhenRead[j] + owedBefore < j + 1) round.outOfStep = true;
    // Every answer owed came, or the time every one of them had is over.
    wire.EndRound(!round.outOfStep && (came.size() == owed || lastAnswerDue.hasExpired()));
  }
  std::vector<bool> unsure;
  const std::vector<std::optional<StopAnswer>> placed =
      Place(came, sentWhenRead, sent.size(), owedBefore, round.outOfStep, unsure);
  std::vector<UnconfirmedStop> stops;
  std::vector<std::optional<StopAnswer>> answers;
  for (size_t k = 0; k < sent.size(); ++k) {
    const QByteArray command = platform::toCp1252(commands.at(sent[k]));
    const std::optional<StopAnswer> answer = unsure[k] ? wire.Transact(command, address) : placed[k];
    round.answers[sent[k]] = answer;
    stops.push_back({command, address, link});
    answers.push_back(answer);
  }
  for (const qsizetype i : notTaken) {
    stops.push_back({platform::toCp1252(commands.at(i)), address, link});
    answers.push_back(std::nullopt);
  }
  Record(wire, stops, answers);
  return round;
}

// Confirmed, refused or still unconfirmed: the list is brought up to date
// and the user told what changed.
void StopLine::Record(StopWire& wire, const std::vector<UnconfirmedStop>& stops,
                      const std::vector<std::optional<StopAnswer>>& answers) {
  std::vector<UnconfirmedStop> confirmed, refused, unconfirmed;
  {
    std::lock_guard lock(m_mutex);
    for (size_t k = 0; k < stops.size(); ++k) {
      const UnconfirmedStop& stop = stops[k];
      const bool wasUnconfirmed = Contains(m_unconfirmed, stop);
      if (!answers[k]) {
        if (!wasUnconfirmed) {
          m_unconfirmed.push_back(stop);
          unconfirmed.push_back(stop);
        }
        continue;
      }
      std::erase(m_unconfirmed, stop);
      if (Refused(*answers[k])) refused.push_back(stop);
      else if (wasUnconfirmed) confirmed.push_back(stop);
    }
  }
  if (!unconfirmed.empty()) {
    // A TCP link that dropped does not come back by itself: the user
    // learns how to connect it again.
    const StopLink& link = unconfirmed.front().link;
    const bool tcpLost = link.kind != LINK_SERIAL && link == wire.Link() && !wire.LinkUp();
    wire.Tell(tcpLost ? text::StopsLinkLostText(Subjects(unconfirmed), StopLinkName(link))
                      : text::StopsNotConfirmedText(Subjects(unconfirmed)));
  }
  if (!refused.empty()) wire.Tell(text::StopsRefusedText(Subjects(refused)));
  if (!confirmed.empty()) wire.Tell(text::StopsConfirmedText(Subjects(confirmed)));
}

// ---- Sent again ----

template <class Pick>
void StopLine::Resend(StopWire& wire, Pick which) {
  const StopLink link = wire.Link();
  std::vector<UnconfirmedStop> stops;
  for (const UnconfirmedStop& stop : Unconfirmed())
    if (stop.link == link && which(stop)) stops.push_back(stop);
  if (stops.empty() || !wire.LinkUp()) return;
  std::vector<UnconfirmedStop> tried;
  std::vector<std::optional<StopAnswer>> answers;
  for (const UnconfirmedStop& stop : stops) {
    std::optional<StopAnswer> answer = wire.Transact(stop.command, stop.address);
    tried.push_back(stop);
    answers.push_back(answer);
    // The link does not answer after all: each further one would only
    // cost its wait.
    if (!answer) break;
  }
  Record(wire, tried, answers);
}

void StopLine::BeforeJob(StopWire& wire) {
  const QByteArray address = wire.Address();
  Resend(wire, [&](const UnconfirmedStop& stop) { return stop.address == address; });
}

void StopLine::AfterRequest(StopWire& wire, bool answered, bool linkCameUp) {
  if (linkCameUp) {
    TellOtherLinks(wire);
    // The address in use first; the first that is not answered ends it.
    const QByteArray address = wire.Address();
    Resend(wire, [&](const UnconfirmedStop& stop) { return stop.address == address; });
    Resend(wire, [&](const UnconfirmedStop& stop) { return stop.address != address; });
    return;
  }
  if (answered) BeforeJob(wire);
}

void StopLine::Retry(StopWire& wire) { BeforeJob(wire); }

// Each time a link opens: the stops that wait for another link are named,
// with the link they wait for.
void StopLine::TellOtherLinks(StopWire& wire) {
  const StopLink now = wire.Link();
  std::vector<StopLink> links;
  const std::vector<UnconfirmedStop> stops = Unconfirmed();
  for (const UnconfirmedStop& stop : stops)
    if (!(stop.link == now) && std::find(links.begin(), links.end(), stop.link) == links.end())
      links.push_back(stop.link);
  for (const StopLink& link : links) {
    std::vector<UnconfirmedStop> waiting;
    std::copy_if(stops.begin(), stops.end(), std::back_inserter(waiting),
                 [&](const UnconfirmedStop& stop) { return stop.link == link; });
    wire.Tell(text::StopsOnOtherLinkText(Subjects(waiting), StopLinkName(link)));
  }
}

bool StopLine::HasUnconfirmedOn(const StopLink& link) const {
  std::lock_guard lock(m_mutex);
  return std::any_of(m_unconfirmed.begin(), m_unconfirmed.end(),
                     [&](const UnconfirmedStop& stop) { return stop.link == link; });
}

bool StopLine::HasUnconfirmed() const {
  std::lock_guard lock(m_mutex);
  return !m_unconfirmed.empty();
}

std::vector<UnconfirmedStop> StopLine::Unconfirmed() const {
  std::lock_guard lock(m_mutex);
  return m_unconfirmed;
}

// ---- The end ----

// Each (command, address) once: first what was posted and never handed to
// the line, then what this link has not confirmed. A stop goes as in a
// round: at once, with the short wait for its answer, within the bound.
QStringList StopLine::SendAtEnd(StopWire& wire, QDeadlineTimer bound) {
  const StopLink link = wire.Link();
  std::vector<UnconfirmedStop> toSend;
  std::vector<UnconfirmedStop> elsewhere;
  {
    std::lock_guard lock(m_mutex);
    for (const NotWritten& command : std::exchange(m_notWritten, {}))
      toSend.push_back({command.command, command.address.value_or(wire.Address()), link});
    for (const UnconfirmedStop& stop : std::exchange(m_unconfirmed, {}))
      (stop.link == link ? toSend : elsewhere).push_back(stop);
    m_queued.clear();
    m_parked.clear();
  }
  std::vector<UnconfirmedStop> unique;
  for (const UnconfirmedStop& stop : toSend)
    if (!Contains(unique, stop)) unique.push_back(stop);

  std::vector<UnconfirmedStop> left;
  bool lineTakes = wire.LinkUp();
  if (lineTakes && !unique.empty()) wire.BeginRound();
  for (const UnconfirmedStop& stop : unique) {
    lineTakes = lineTakes && !bound.hasExpired() && wire.WriteStop(stop.command, stop.address);
    if (!lineTakes) {
      left.push_back(stop);
      continue;
    }
    std::vector<StopAnswer> came;
    const qint64 wait = std::min<qint64>(kStopAnswerWaitMs, bound.remainingTime());
    wire.CollectAnswers(came, 1, QDeadlineTimer(std::max<qint64>(0, wait)));
    // An answer, even one that may be an earlier command's late one, is
    // all the end can wait for; none means the stop may not have arrived.
    if (came.empty()) left.push_back(stop);
  }
  left.insert(left.end(), elsewhere.begin(), elsewhere.end());
  // One item per address and link, naming what was to stop there.
  QStringList lines;
  while (!left.empty()) {
    const UnconfirmedStop first = left.front();
    const auto there = [&first](const UnconfirmedStop& stop) {
      return stop.address == first.address && stop.link == first.link;
    };
    std::vector<UnconfirmedStop> group;
    std::copy_if(left.begin(), left.end(), std::back_inserter(group), there);
    std::erase_if(left, there);
    lines << text::StopLeftAtQuitItemText(Subjects(group).join(QStringLiteral(", ")),
                                          QString::fromLatin1(first.address), StopLinkName(first.link));
  }
  return lines;
}

// ---- What the link's waits do ----

bool StopLine::CutsLongAnswer() const {
  std::lock_guard lock(m_mutex);
  return !m_queued.empty();
}

bool StopLine::CutsAnswerWait() const {
  std::lock_guard lock(m_mutex);
  if (m_queued.empty()) return false;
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

QString StoppedAxis(const QByteArray& command) {
  static const QRegularExpression axisStop(QStringLiteral("^([0-9]+(?:\\.[0-9]+)?)S *$"));
  const QRegularExpressionMatch match = axisStop.match(QString::fromLatin1(command));
  return match.hasMatch() ? match.captured(1) : QString();
}

QString StopLinkName(const StopLink& link) { return link.where; }

}  // namespace comlink::detail
