#include "StopLine.h"

#include "link/LinkTexts.h"
#include "platform/Codec.h"
#include "platform/StringTable.h"

#include <QRegularExpression>

#include <algorithm>

namespace comlink::detail {

namespace {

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

bool AllAxisStops(const std::vector<UnconfirmedStop>& stops) {
  return std::all_of(stops.begin(), stops.end(),
                     [](const UnconfirmedStop& stop) { return !StoppedAxis(stop.command).isEmpty(); });
}

// A stop is answered with ACK or NAK, and an axis's stop carries no data:
// an echo of the command, an empty frame, another status or a value is
// some other command's answer or noise.
bool StopLike(const StopAnswer& frame, bool axisStops) {
  const bool status = frame.status == JOB_STATUS_ACK || frame.status == JOB_STATUS_NAK;
  return status && !(axisStops && !frame.data.isEmpty());
}

// The frame is the command itself as it went out (a two-wire line hands
// the sender its own frame back): it says nothing of the controller.
bool Echo(const StopAnswer& frame, const QByteArray& command, const QByteArray& address) {
  const QByteArray text = QByteArray(1, static_cast<char>(frame.status)) + platform::toCp1252(frame.data);
  return text == command || text == address + command;
}

bool EchoOfAny(const StopAnswer& frame, const std::vector<UnconfirmedStop>& stops) {
  return std::any_of(stops.begin(), stops.end(),
                     [&frame](const UnconfirmedStop& stop) { return Echo(frame, stop.command, stop.address); });
}

// What asks the controller who it is and changes nothing there (the bus
// search asks the same).
QByteArray IdentifyCommand(int controllerType) { return controllerType == CONTROLLER_WXP ? "IV0" : "IVR"; }

// Groups stops by the address and link they went to, keeping their order.
std::vector<std::vector<UnconfirmedStop>> ByAddress(std::vector<UnconfirmedStop> stops) {
  std::vector<std::vector<UnconfirmedStop>> groups;
  while (!stops.empty()) {
    const UnconfirmedStop first = stops.front();
    const auto there = [&first](const UnconfirmedStop& stop) {
      return stop.address == first.address && stop.link == first.link;
    };
    std::vector<UnconfirmedStop> group;
    std::copy_if(stops.begin(), stops.end(), std::back_inserter(group), there);
    std::erase_if(stops, there);
    groups.push_back(std::move(group));
  }
  return groups;
}

// One text per controller of these stops, in their order; one controller
// alone is named only where the wording asks for it.
QStringList NewsTexts(text::StopNews news, const std::vector<UnconfirmedStop>& stops, bool namePlaces) {
  QStringList texts;
  for (const std::vector<UnconfirmedStop>& group : ByAddress(stops))
    texts << text::StopNewsText(news, Subjects(group), QString::fromLatin1(group.front().address),
                                StopLinkName(group.front().link), namePlaces);
  return texts;
}

// For a text about one link: what each stop stopped, and where the stops
// went to more than one bus address, each address after its own.
QStringList SubjectsOnLink(const std::vector<UnconfirmedStop>& stops) {
  const std::vector<std::vector<UnconfirmedStop>> groups = ByAddress(stops);
  if (groups.size() < 2) return Subjects(stops);
  QStringList subjects;
  for (const std::vector<UnconfirmedStop>& group : groups)
    subjects << text::StopSubjectsAtAddressText(Subjects(group), QString::fromLatin1(group.front().address));
  return subjects;
}

}  // namespace

bool StopTextsNamePlaces(const std::vector<UnconfirmedStop>& inPlay) {
  return std::any_of(inPlay.begin(), inPlay.end(), [&inPlay](const UnconfirmedStop& stop) {
    return stop.address != inPlay.front().address || !(stop.link == inPlay.front().link);
  });
}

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
  m_queued.push_back({id, std::move(target), std::move(request), address.value_or(QByteArray()), address.has_value(),
                      writeOpen});
  return id;
}

bool StopLine::Queued() const {
  std::lock_guard lock(m_mutex);
  return !m_queued.empty();
}

std::optional<StopRequest> StopLine::TakeNext() {
  std::lock_guard lock(m_mutex);
  if (m_queued.empty()) return std::nullopt;
  std::optional<StopRequest> stop(std::move(m_queued.front()));
  m_queued.pop_front();
  // The next one has waited since it was posted, at the latest since now.
  if (!m_queued.empty()) m_oldestQueued.start();
  return stop;
}

void StopLine::MarkWritten(quint64 id, qsizetype index) {
  std::lock_guard lock(m_mutex);
  std::erase_if(m_notWritten, [&](const NotWritten& command) { return command.id == id && command.index == index; });
}

// ---- One exchange ----

// The frames go out one after the other; between two, the wait ends as
// soon as as many frames came as were written (it only paces the
// commands), and the last one's answer is waited for the link's whole
// time-out; where frames came, the line must then stay quiet for the
// stop's short wait after the last of them. Which frame is whose, and
// whether the line is in step, the link says (PlaceAnswers); this says
// only which frames could be a stop's answer. A stop left unplaced is
// unsure when frames came that may be its.
//
// Sent again (`again`), a stop gives way to a new one: a line out of step
// settles first, unless all it owes is that same stop frame's answers
// (sent before and not answered: the link says so). Then no settle is
// needed, and the first answer that comes is the stop's, whichever of its
// frames it answers: that controller took that stop.
StopLine::Exchanged StopLine::Exchange(StopWire& wire, const std::vector<UnconfirmedStop>& stops, bool again,
                                       unsigned answerWaitMs) {
  Exchanged got;
  const size_t count = stops.size();
  got.answers.resize(count);
  got.unsure.assign(count, false);
  got.written.assign(count, false);
  // A port lost from here on is told with what the exchange leaves
  // (Record ends this).
  m_bInExchange = true;
  bool mayGo = false;
  const bool resend = again && count == 1 && wire.OwesOnlyAnswersOf(stops[0].command, stops[0].address);
  const std::optional<size_t> owedBefore = wire.BeginExchange(again && !resend, mayGo);
  m_bLeftOutOfStep = true;
  if (!mayGo) return got;
  const unsigned shortWait = std::min(StopAnswerWaitMs(), wire.TimeoutMs());
  std::vector<StopAnswer> came;
  size_t sent = 0;
  QDeadlineTimer lastAnswerDue(0);
  for (size_t k = 0; k < count; ++k) {
    if (!wire.LinkUp() || !wire.WriteStop(stops[k].command, stops[k].address, static_cast<int>(StopAnswerWaitMs())))
      break;
    got.written[k] = true;
    ++sent;
    // A resend without a settle listens at least the stop's short wait
    // whatever the time-out: long enough for frames nobody asked for to
    // outnumber what the line can owe.
    lastAnswerDue = QDeadlineTimer(resend ? std::max(answerWaitMs, StopAnswerWaitMs()) : answerWaitMs);
    if (k + 1 < count) wire.CollectAnswers(came, sent, QDeadlineTimer(shortWait), again);
  }
  const size_t owed = AnswersToAwait(owedBefore, sent, false);
  // A resend without a settle listens out its wait: more frames than the
  // line can owe (the frame's earlier sends and this one) show frames
  // nobody asked for, and then none of them confirms it.
  if (sent > 0) wire.CollectAnswers(came, AnswersToAwait(owedBefore, sent, resend), lastAnswerDue, again);
  // Frames that may be placed confirm nothing until the line has stayed
  // quiet for the stop's short wait after the last of them: a line that
  // has begun to send frames nobody asked for (inside this very wait)
  // shows it by more than it owes, and then the frames taken for answers
  // may be such too. A new stop cuts the listen at once, as it cuts a
  // try's waits.
  if (sent > 0 && !came.empty() && came.size() <= owed && (resend || owedBefore)) {
    const bool trying = m_bTrying.exchange(true);
    for (size_t before = 0; before != came.size() && came.size() <= owed;) {
      before = came.size();
      wire.CollectAnswers(came, before + 1, QDeadlineTimer(shortWait), true);
    }
    m_bTrying = trying;
  }

  const bool axisStops = AllAxisStops(stops);
  const AnswerPlacement placed =
      wire.EndExchange({[axisStops](const StopAnswer& frame) { return StopLike(frame, axisStops); }, axisStops, resend});
  got.somethingElse = placed.SomethingElse();
  m_bLeftOutOfStep = !placed.inStep;
  const size_t own = static_cast<size_t>(
      std::count_if(came.begin(), came.end(), [&stops](const StopAnswer& frame) { return !EchoOfAny(frame, stops); }));
  // Frames beyond what the line owed came unasked: they show nothing of
  // the controller (a line that babbles would pass for it).
  got.controllerShown = owedBefore && own > *owedBefore && own <= owed;
  for (size_t k = 0; k < std::min(sent, placed.answerOf.size()); ++k) {
    const std::optional<size_t> frame = placed.answerOf[k];
    if (frame && *frame < came.size()) got.answers[k] = came[*frame];
    else got.unsure[k] = placed.framesLeft;
  }
  return got;
}

// ---- A stop job ----

// The commands go out at once; what the round leaves unconfirmed is told
// when it ends. Those whose answer may have come but could not be placed
// are tried once more at once, each after the line has settled, and only
// that answer counts.
StopRound StopLine::Run(StopWire& wire, const StopRequest& stop) {
  const QStringList commands = stop.request->mid(1);
  StopRound round;
  round.answers.resize(commands.size());
  const QByteArray address = stop.addressSet ? stop.address : wire.Address();
  const StopLink link = wire.Link();
  std::vector<UnconfirmedStop> stops;
  std::vector<qsizetype> index;
  for (qsizetype i = 0; i < commands.size(); ++i) {
    if (commands.at(i).isEmpty()) {
      round.answers[i] = StopAnswer{JOB_STATUS_NONE, {}, 0};
      continue;
    }
    stops.push_back({platform::toCp1252(commands.at(i)), address, link});
    index.push_back(i);
  }
  // A try this stop cut short left its frame's answer owed: an answer that
  // comes now may be that one's as well as this stop's.
  const std::optional<UnconfirmedStop> cut = std::exchange(m_cutTry, std::nullopt);
  const bool afterCutTry = cut && wire.OwesOnlyAnswersOf(cut->command, cut->address);
  const Exchanged got = Exchange(wire, stops, false, wire.TimeoutMs());
  round.outOfStep = got.somethingElse;
  const bool axisStops = AllAxisStops(stops);
  std::vector<Result> results;
  for (size_t k = 0; k < stops.size(); ++k) {
    // From here on the list of stops not confirmed keeps it, with its link.
    MarkWritten(stop.id, index[k]);
    Result result{stops[k], Outcome::Unconfirmed, got.written[k], false, std::nullopt};
    if (got.answers[k] && StopLike(*got.answers[k], axisStops)) {
      result.outcome = got.answers[k]->status == JOB_STATUS_ACK ? Outcome::Confirmed : Outcome::Refused;
      result.answer = got.answers[k];
    }
    results.push_back(result);
  }
  bool unsure = false;
  bool allUnsure = true;
  for (size_t k = 0; k < stops.size(); ++k) {
    Result& result = results[k];
    if (result.outcome != Outcome::Unconfirmed || !result.written) continue;
    result.controllerShown = got.controllerShown;
    unsure = unsure || got.unsure[k];
    allUnsure = allUnsure && got.unsure[k];
  }
  for (size_t k = 0; k < stops.size(); ++k) round.answers[index[k]] = results[k].answer;
  if (unsure && allUnsure && afterCutTry) {
    ResendAfterCutTry(wire, stops, index, got, results, round);
    return round;
  }
  Record(wire, results);
  if (!unsure) return round;
  // Each goes once more: its answer likely came. The first left unanswered
  // ends the resend (the line gives no answer now), and the retry plan
  // takes the rest.
  std::vector<UnconfirmedStop> again;
  for (size_t k = 0; k < stops.size(); ++k)
    if (got.unsure[k]) again.push_back(stops[k]);
  for (const Result& result : Try(wire, again, true)) {
    for (size_t k = 0; k < stops.size(); ++k)
      if (got.unsure[k] && stops[k] == result.stop && result.answer) round.answers[index[k]] = result.answer;
  }
  return round;
}

// Every stop left unconfirmed got a frame that may be its answer, but the
// try this round cut short owes one too, and nothing tells the two apart:
// most likely each came, and the user would read "not confirmed" and then
// "now confirmed" of a stop that was taken. So the round is decided by the
// resend (on a line that has settled, each stop's own answer) before
// anything is told: what it leaves unconfirmed is told then, in one text
// with the rest of the round. Each stop goes once, also after one left
// unanswered, so that one text tells all.
void StopLine::ResendAfterCutTry(StopWire& wire, const std::vector<UnconfirmedStop>& stops,
                                 const std::vector<qsizetype>& index, const Exchanged& got,
                                 const std::vector<Result>& results, StopRound& round) {
  std::vector<UnconfirmedStop> again;
  std::vector<Result> decided;
  for (size_t k = 0; k < stops.size(); ++k) {
    if (results[k].outcome == Outcome::Unconfirmed && results[k].written) again.push_back(stops[k]);
    else decided.push_back(results[k]);
  }
  if (!decided.empty()) Record(wire, decided);
  const std::vector<Result> resent = Try(wire, again, false);
  // A newer stop or a line that took no more ended the resend: what it did
  // not reach is not confirmed, as the round left it.
  std::vector<Result> left;
  for (const UnconfirmedStop& stop : again) {
    const bool tried = std::any_of(resent.begin(), resent.end(), [&stop](const Result& r) { return r.stop == stop; });
    if (!tried) left.push_back({stop, Outcome::Unconfirmed, true, got.controllerShown, std::nullopt});
  }
  if (!left.empty()) Record(wire, left);
  for (const Result& result : resent)
    for (size_t k = 0; k < stops.size(); ++k)
      if (stops[k] == result.stop && result.answer) round.answers[index[k]] = result.answer;
}

// The stops in play: those not confirmed, those posted and not yet on the
// line, and those just tried. Under the lock.
bool StopLine::NamePlacesFor(const StopWire& wire, const std::vector<Result>& results) {
  std::vector<UnconfirmedStop> inPlay;
  for (const Waiting& waiting : m_unconfirmed) inPlay.push_back(waiting.stop);
  for (const NotWritten& command : m_notWritten)
    inPlay.push_back({command.command, command.address.value_or(wire.Address()), wire.Link()});
  for (const Result& result : results) inPlay.push_back(result.stop);
  m_bNamePlaces = m_bNamePlaces || StopTextsNamePlaces(inPlay);
  return m_bNamePlaces;
}

// Confirmed, refused, given up or still unconfirmed: the list is brought
// up to date and the user told what changed, in one text.
void StopLine::Record(StopWire& wire, const std::vector<Result>& results) {
  // Each list in the order the stops were given, whatever order the
  // tries took them in.
  std::vector<std::pair<quint64, UnconfirmedStop>> confirmedInOrder, refusedInOrder, givenUpInOrder;
  std::vector<std::pair<quint64, UnconfirmedStop>> confirmedAfterLoss;
  std::vector<UnconfirmedStop> unconfirmed = std::exchange(m_lostToTell, {});
  const bool lostInExchange = std::exchange(m_bLostInExchange, false);
  m_bInExchange = false;
  const bool linkUp = wire.LinkUp();
  bool portLost = false;
  bool namePlaces = false;
  {
    std::lock_guard lock(m_mutex);
    namePlaces = NamePlacesFor(wire, results);
    for (const Result& result : results) {
      const UnconfirmedStop& stop = result.stop;
      auto waiting = std::find_if(m_unconfirmed.begin(), m_unconfirmed.end(),
                                  [&stop](const Waiting& w) { return w.stop == stop; });
      const bool wasWaiting = waiting != m_unconfirmed.end();
      if (result.outcome != Outcome::Unconfirmed) {
        const quint64 since = wasWaiting ? waiting->since : m_nUnconfirmedSince + 1 + refusedInOrder.size();
        if (wasWaiting) m_unconfirmed.erase(waiting);
        std::erase(m_givenUp, stop);
        // Answered: the quit need not send it again.
        std::erase_if(m_notWritten, [&stop](const NotWritten& command) {
          return command.command == stop.command && command.address.value_or(stop.address) == stop.address;
        });
        if (result.outcome == Outcome::Refused) refusedInOrder.emplace_back(since, stop);
        else if (wasWaiting && waiting->afterLoss) confirmedAfterLoss.emplace_back(since, stop);
        else if (wasWaiting) confirmedInOrder.emplace_back(since, stop);
        continue;
      }
      if (!wasWaiting) {
        // Posted while its port is gone: the port may come back leading
        // elsewhere.
        const bool portGone = !linkUp && m_lostPort == stop.link;
        const bool shown = result.written && result.controllerShown;
        const bool silent = result.written && !result.controllerShown;
        m_unconfirmed.push_back({stop, result.written ? 1 : 0, shown ? 1 : 0, silent ? 1 : 0, ++m_nUnconfirmedSince,
                                 portGone, portGone, 0, 0});
        if (!Contains(unconfirmed, stop)) unconfirmed.push_back(stop);
        continue;
      }
      Waiting w = *waiting;
      m_unconfirmed.erase(waiting);
      if (result.written && (result.waitedOut || result.controllerShown)) {
        ++w.tries;
        ++(result.controllerShown ? w.shownTries : w.silentTries);
      }
      // The controller answers, but never this stop (an axis it does not
      // have, or an answer that is no stop's): sent on, it would hold that
      // address for good.
      if (w.shownTries >= kStopTriesShown) {
        givenUpInOrder.emplace_back(w.since, stop);
        if (!Contains(m_givenUp, stop)) m_givenUp.push_back(stop);
        continue;
      }
      m_unconfirmed.push_back(w);  // tried last next time
    }
    portLost = !unconfirmed.empty() && m_lostPort == unconfirmed.front().link;
    // Once nothing waits anywhere, one controller alone goes unnamed again.
    if (m_unconfirmed.empty() && m_notWritten.empty()) m_bNamePlaces = false;
  }
  const auto inOrder = [](std::vector<std::pair<quint64, UnconfirmedStop>> stops) {
    std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<UnconfirmedStop> ordered;
    for (const auto& [since, stop] : stops) ordered.push_back(stop);
    return ordered;
  };
  const std::vector<UnconfirmedStop> confirmed = inOrder(confirmedInOrder);
  const std::vector<UnconfirmedStop> refused = inOrder(refusedInOrder);
  const std::vector<UnconfirmedStop> givenUp = inOrder(givenUpInOrder);
  QStringList texts;
  if (lostInExchange && unconfirmed.empty()) texts << platform::LoadResString(text::kSerialPortLost);
  if (!unconfirmed.empty()) {
    // A link that went away does not come back by itself: the user learns
    // how to open or connect it again.
    const StopLink& link = unconfirmed.front().link;
    const bool down = link == wire.Link() && !linkUp;
    if (down && link.kind == LINK_SERIAL && portLost)
      texts << text::StopsPortLostText(SubjectsOnLink(unconfirmed), StopLinkName(link));
    else if (down && link.kind == LINK_SERIAL)
      texts << text::StopsOnOtherLinkText(SubjectsOnLink(unconfirmed), StopLinkName(link));
    else if (down) texts << text::StopsLinkLostText(SubjectsOnLink(unconfirmed), StopLinkName(link));
    else texts << NewsTexts(text::StopNews::NotConfirmed, unconfirmed, namePlaces);
  }
  texts << NewsTexts(text::StopNews::Refused, refused, namePlaces);
  texts << NewsTexts(text::StopNews::Confirmed, confirmed, namePlaces);
  // Sent again after their port came back: the user learns where from.
  texts << NewsTexts(text::StopNews::ConfirmedAfterPortLoss, inOrder(confirmedAfterLoss), namePlaces);
  for (const std::vector<UnconfirmedStop>& group : ByAddress(givenUp))
    texts << text::StopsGivenUpText(Subjects(group), QString::fromLatin1(group.front().address),
                                    StopLinkName(group.front().link), kStopTriesShown);
  texts.removeDuplicates();
  if (!texts.isEmpty()) wire.Tell(texts.join(QStringLiteral("\n\n")));
  AskToGoOn(wire);
}

// Nothing at the address showed itself in kStopTriesSilent tries of a stop
// there: the controller may be off, its line cut, or it may answer nothing
// while it works. Only the user can say whether its commands go anyway; the
// question covers every stop that holds that address, so that yes ends the
// hold. No keeps them, and counts their tries afresh.
void StopLine::AskToGoOn(StopWire& wire) {
  struct Question {
    quint64 id = 0;
    StopLink link;
    QByteArray address;
    std::vector<Waiting> stops;
    int silentTries = kStopTriesSilent;
  };
  std::vector<Question> questions;
  {
    std::lock_guard lock(m_mutex);
    for (const Waiting& w : m_unconfirmed) {
      if (w.askFirst || w.goOnAskedIn != 0 || w.silentTries < w.silentAskAt) continue;
      const bool listed = std::any_of(questions.begin(), questions.end(), [&w](const Question& q) {
        return q.link == w.stop.link && q.address == w.stop.address;
      });
      if (!listed) questions.push_back({++m_nQuestions, w.stop.link, w.stop.address, {}, w.silentTries});
    }
    for (Question& q : questions) {
      for (Waiting& w : m_unconfirmed) {
        if (w.askFirst || w.goOnAskedIn != 0 || !(w.stop.link == q.link) || w.stop.address != q.address) continue;
        w.goOnAskedIn = q.id;
        q.stops.push_back(w);
      }
      std::sort(q.stops.begin(), q.stops.end(), [](const Waiting& a, const Waiting& b) { return a.since < b.since; });
    }
  }
  for (const Question& q : questions) {
    std::vector<UnconfirmedStop> stops;
    for (const Waiting& w : q.stops) stops.push_back(w.stop);
    wire.Ask(text::StopsSilentQuestionText(Subjects(stops), QString::fromLatin1(q.address), StopLinkName(q.link),
                                           q.silentTries),
             [this, id = q.id](StopWire&, bool yes, bool) { UserWentOn(id, yes); });
  }
}

void StopLine::UserWentOn(quint64 question, bool yes) {
  std::lock_guard lock(m_mutex);
  if (yes) {
    for (const Waiting& w : m_unconfirmed)
      if (w.goOnAskedIn == question && !Contains(m_givenUp, w.stop)) m_givenUp.push_back(w.stop);
    std::erase_if(m_unconfirmed, [question](const Waiting& w) { return w.goOnAskedIn == question; });
    return;
  }
  for (Waiting& w : m_unconfirmed) {
    if (w.goOnAskedIn != question) continue;
    w.goOnAskedIn = 0;
    w.tries = w.shownTries = w.silentTries = 0;
    w.silentAskAt = std::min(2 * w.silentAskAt, kStopTriesSilentLongest);
  }
}

bool StopLine::Undecided(const UnconfirmedStop& stop) const {
  std::lock_guard lock(m_mutex);
  return std::none_of(m_unconfirmed.begin(), m_unconfirmed.end(),
                      [&stop](const Waiting& w) { return w.stop == stop && w.goOnAskedIn != 0; });
}

// ---- Sent again ----

std::vector<UnconfirmedStop> StopLine::WaitingAt(const StopLink& link, const QByteArray& address) const {
  std::lock_guard lock(m_mutex);
  std::vector<UnconfirmedStop> stops;
  for (const Waiting& waiting : m_unconfirmed)
    if (waiting.stop.link == link && waiting.stop.address == address && !waiting.askFirst)
      stops.push_back(waiting.stop);
  return stops;
}

bool StopLine::AsksFirst(const StopLink& link, const std::optional<QByteArray>& address) const {
  std::lock_guard lock(m_mutex);
  return std::any_of(m_unconfirmed.begin(), m_unconfirmed.end(), [&](const Waiting& waiting) {
    return waiting.askFirst && waiting.stop.link == link &&
           (!address || waiting.stop.address == *address);
  });
}

std::vector<UnconfirmedStop> StopLine::Sendable() const {
  std::lock_guard lock(m_mutex);
  std::vector<UnconfirmedStop> stops;
  for (const Waiting& waiting : m_unconfirmed)
    if (!waiting.askFirst) stops.push_back(waiting.stop);
  return stops;
}

std::vector<StopLine::Result> StopLine::TryAddress(StopWire& wire, const QByteArray& address) {
  return Try(wire, WaitingAt(wire.Link(), address), true);
}

std::vector<StopLine::Result> StopLine::Try(StopWire& wire, const std::vector<UnconfirmedStop>& given,
                                            bool endAtFirstUnanswered) {
  std::vector<Result> results;
  if (!wire.LinkUp()) return results;
  std::vector<UnconfirmedStop> stops = given;
  const auto owedAlone = std::find_if(stops.begin(), stops.end(), [&wire](const UnconfirmedStop& stop) {
    return wire.OwesOnlyAnswersOf(stop.command, stop.address);
  });
  if (owedAlone != stops.end()) std::rotate(stops.begin(), owedAlone, owedAlone + 1);
  bool answeredInTry = false;
  // A new stop cuts the try's waits at once: it never waits behind it.
  m_bTrying = true;
  for (const UnconfirmedStop& stop : stops) {
    if (Queued()) break;
    // Sent again where the line owes only its answers, it needs no settle
    // and counts them; otherwise a silence that has passed is settle enough.
    if (!wire.OwesOnlyAnswersOf(stop.command, stop.address)) wire.SettleIfQuiet();
    m_cutTry.reset();
    m_bTryGaveWay = false;
    const Exchanged got = Exchange(wire, {stop}, true, AnswerWaitMs(wire, stop.address));
    Result result{stop, Outcome::Unconfirmed, got.written[0], false, std::nullopt};
    // Cut short after its frame went out: the line owes that frame's
    // answer, which the new stop's cannot be told from.
    result.waitedOut = !m_bTryGaveWay.exchange(false);
    if (!result.waitedOut && got.written[0] && !got.answers[0]) m_cutTry = stop;
    const bool axisStop = !StoppedAxis(stop.command).isEmpty();
    answeredInTry = answeredInTry || got.controllerShown;
    if (got.answers[0] && StopLike(*got.answers[0], axisStop)) {
      result.outcome = got.answers[0]->status == JOB_STATUS_ACK ? Outcome::Confirmed : Outcome::Refused;
      result.answer = got.answers[0];
      answeredInTry = true;
    }
    results.push_back(result);
    // Each further one would only cost its wait.
    if (result.outcome == Outcome::Unconfirmed && (endAtFirstUnanswered || !got.written[0])) break;
  }
  LookForController(wire, stops, results, answeredInTry);
  m_bTrying = false;
  // Whether the controller showed itself counts for this try only.
  for (Result& result : results) result.controllerShown = result.outcome == Outcome::Unconfirmed && answeredInTry;
  Record(wire, results);
  return results;
}

void StopLine::LookForController(StopWire& wire, const std::vector<UnconfirmedStop>& stops,
                                 std::vector<Result>& results, bool& shown) {
  const auto unanswered = std::find_if(results.begin(), results.end(), [](const Result& result) {
    return result.outcome == Outcome::Unconfirmed && result.written;
  });
  // A new stop waits: nothing more goes before it.
  if (unanswered == results.end() || !wire.LinkUp() || Queued()) return;
  // Once the user is asked about it, the question decides; no more asking
  // the controller.
  const QByteArray& address = unanswered->stop.address;
  if (!shown && Undecided(unanswered->stop) && !PlanFor(wire.Link(), address).probeUnanswered) {
    shown = Probe(wire, address);
    // A question a new stop cut short was not left unanswered.
    PlanFor(wire.Link(), address).probeUnanswered = !shown && !Queued();
  }
  if (shown) PlanFor(wire.Link(), address).probeUnanswered = false;
  if (!shown || results.size() >= stops.size() || !results.back().written) return;
  const std::vector<UnconfirmedStop> rest(stops.begin() + static_cast<std::ptrdiff_t>(results.size()), stops.end());
  const Exchanged got = Exchange(wire, rest, true, AnswerWaitMs(wire, rest.front().address));
  shown = shown || got.controllerShown;
  const bool axisStops = AllAxisStops(rest);
  for (size_t k = 0; k < rest.size(); ++k) {
    Result result{rest[k], Outcome::Unconfirmed, got.written[k], false, std::nullopt};
    if (got.answers[k] && StopLike(*got.answers[k], axisStops)) {
      result.outcome = got.answers[k]->status == JOB_STATUS_ACK ? Outcome::Confirmed : Outcome::Refused;
      result.answer = got.answers[k];
    }
    results.push_back(result);
  }
}

// The stop's own wait has passed with nothing from the address, so
// whatever comes now, within a stop's short wait, comes from there: the try
// began on a line that had settled, and only this address was addressed
// since. An answer of any kind (a refusal too) shows the controller there;
// the line's echo of the question does not. On a line that did not fall
// quiet (it carries frames nobody asked for) no answer shows it.
bool StopLine::Probe(StopWire& wire, const QByteArray& address) {
  bool mayGo = false;
  wire.BeginExchange(false, mayGo);
  if (!mayGo) return false;
  const bool quiet = !wire.LineUnquiet();
  const QByteArray identify = IdentifyCommand(wire.Link().controllerType);
  bool shown = false;
  if (wire.WriteStop(identify, address, static_cast<int>(StopAnswerWaitMs()))) {
    std::vector<StopAnswer> came;
    wire.CollectAnswers(came, 1, QDeadlineTimer(std::min(StopAnswerWaitMs(), wire.TimeoutMs())), m_bTrying);
    shown = quiet && std::any_of(came.begin(), came.end(),
                                 [&](const StopAnswer& frame) { return !Echo(frame, identify, address); });
  }
  wire.EndExchange({});
  return shown;
}

StopLine::RetryPlan& StopLine::PlanFor(const StopLink& link, const QByteArray& address) {
  for (RetryPlan& plan : m_retries)
    if (plan.link == link && plan.address == address) return plan;
  m_retries.push_back({link, address, QDeadlineTimer(0), QDeadlineTimer(0), RuleMs(kStopRetryFirstMs), false, false});
  return m_retries.back();
}

// The address in use waits for its stop: it is tried often and waits the
// short stop wait (a slow controller's late answer is taken by the next
// try, which goes without a settle). Any other address waits its whole
// time-out: it is tried rarely.
unsigned StopLine::AnswerWaitMs(const StopWire& wire, const QByteArray& address) {
  return address == wire.Address() ? std::min(StopAnswerWaitMs(), wire.TimeoutMs()) : wire.TimeoutMs();
}

// A job never tries a stop itself: it goes, or it is held at once, and the
// retry plan alone sends the stop again (the address in use about every
// second), so that the job's place in the queue costs the line nothing.
bool StopLine::BeforeJob(StopWire& wire) {
  const QByteArray address = wire.Address();
  const StopLink link = wire.Link();
  // The user is asked whether the old stops go there: the question says
  // that commands wait for the answer.
  if (AsksFirst(link, address)) return false;
  std::vector<UnconfirmedStop> left;
  for (const Waiting& waiting : WaitingInOrder())
    if (waiting.stop.link == link && waiting.stop.address == address && !waiting.askFirst)
      left.push_back(waiting.stop);
  if (left.empty()) {
    for (RetryPlan& plan : m_retries)
      if (plan.link == link && plan.address == address) plan.heldTold = false;
    return true;
  }
  RetryPlan& plan = PlanFor(link, address);
  if (!std::exchange(plan.heldTold, true))
    wire.Tell(text::StopsHoldCommandsText(Subjects(left), QString::fromLatin1(address), StopLinkName(link)));
  return false;
}

void StopLine::LinkCameUp(StopWire& wire) {
  TellOtherLinks(wire);
  const StopLink link = wire.Link();
  {
    std::lock_guard lock(m_mutex);
    if (m_lostPort == link) m_lostPort.reset();
  }
  const QByteArray inUse = wire.Address();
  std::vector<QByteArray> addresses{inUse};
  for (const std::vector<UnconfirmedStop>& group : ByAddress(Unconfirmed()))
    if (group.front().link == link && group.front().address != inUse) addresses.push_back(group.front().address);
  for (const QByteArray& address : addresses) {
    TryAddress(wire, address);
    AskBeforeSending(wire, address);
  }
}

bool StopLine::PortLost(StopWire& wire) {
  const StopLink link = wire.Link();
  std::vector<UnconfirmedStop> waiting;
  {
    std::lock_guard lock(m_mutex);
    m_lostPort = link;
    for (Waiting& w : m_unconfirmed) {
      if (!(w.stop.link == link)) continue;
      w.askFirst = w.afterLoss = true;
      // A question asked before this loss no longer holds.
      w.askedIn = 0;
      // What the tries showed was of the line that went away.
      w.tries = w.shownTries = w.silentTries = 0;
    }
  }
  for (const Waiting& w : WaitingInOrder())
    if (w.stop.link == link) waiting.push_back(w.stop);
  if (m_bInExchange) {
    m_bLostInExchange = true;
    for (const UnconfirmedStop& stop : waiting)
      if (!Contains(m_lostToTell, stop)) m_lostToTell.push_back(stop);
    return true;
  }
  if (waiting.empty()) return false;
  wire.Tell(text::StopsPortLostText(SubjectsOnLink(waiting), StopLinkName(link)));
  return true;
}

void StopLine::AskBeforeSending(StopWire& wire, const QByteArray& address) {
  const StopLink link = wire.Link();
  std::vector<UnconfirmedStop> stops;
  quint64 question = 0;
  {
    std::lock_guard lock(m_mutex);
    std::vector<Waiting*> unasked;
    for (Waiting& w : m_unconfirmed)
      if (w.askFirst && w.askedIn == 0 && w.stop.link == link && w.stop.address == address) unasked.push_back(&w);
    if (unasked.empty()) return;
    question = ++m_nQuestions;
    std::sort(unasked.begin(), unasked.end(), [](const Waiting* a, const Waiting* b) { return a->since < b->since; });
    for (Waiting* w : unasked) {
      w->askedIn = question;
      stops.push_back(w->stop);
    }
  }
  wire.Ask(text::StopsAfterPortLossQuestionText(Subjects(stops), QString::fromLatin1(address), StopLinkName(link)),
           [this, question](StopWire& now, bool yes, bool mayGoNow) { UserAnswered(now, question, yes, mayGoNow); });
}

// The answer holds for the stops it was asked about, unless their port
// went away again since (it is asked again once the port is back). Yes:
// they go out now if that port is still the one open (or on the next
// retry, where a program write is open now); No: they are dropped.
void StopLine::UserAnswered(StopWire& wire, quint64 question, bool yes, bool mayGoNow) {
  std::optional<std::pair<StopLink, QByteArray>> where;
  {
    std::lock_guard lock(m_mutex);
    for (const Waiting& w : m_unconfirmed)
      if (w.askedIn == question) where = std::make_pair(w.stop.link, w.stop.address);
    if (!yes) {
      std::erase_if(m_unconfirmed, [question](const Waiting& w) { return w.askedIn == question; });
      return;
    }
    for (Waiting& w : m_unconfirmed) {
      if (w.askedIn != question) continue;
      w.askedIn = 0;
      w.askFirst = false;
    }
  }
  if (!where) return;
  if (!mayGoNow) {
    PlanFor(where->first, where->second).due = QDeadlineTimer(0);
    return;
  }
  if (wire.LinkUp() && wire.Link() == where->first) {
    TryAddress(wire, where->second);
    PlanFor(where->first, where->second).due = QDeadlineTimer(RuleMs(kStopRetryInUseMs));
  }
}

// Each address of the link whose time has come, as one try. The address
// in use is tried about every second: its commands wait for it. Any other
// is tried more and more rarely while it does not answer, and never
// sooner than kStopRetryShare + 1 times what a try cost the line (its own
// time, and the settle it leaves to whatever goes next) after that try
// began, so that it costs the address in use a bounded share of the line.
void StopLine::Retry(StopWire& wire) {
  const StopLink link = wire.Link();
  const QByteArray inUse = wire.Address();
  for (const std::vector<UnconfirmedStop>& group : ByAddress(Sendable())) {
    // A new stop goes first.
    if (Queued()) break;
    if (!(group.front().link == link)) continue;
    const QByteArray address = group.front().address;
    RetryPlan& plan = PlanFor(link, address);
    if (!(address == inUse ? plan.dueInUse : plan.due).hasExpired()) continue;
    plan.dueInUse = QDeadlineTimer(RuleMs(kStopRetryInUseMs));
    QElapsedTimer took;
    took.start();
    TryAddress(wire, address);
    const qint64 cost = took.elapsed() + (m_bLeftOutOfStep ? qint64(wire.TimeoutMs()) : 0);
    RetryPlan& after = PlanFor(link, address);
    after.intervalMs = std::min(2 * after.intervalMs, RuleMs(kStopRetryLongestMs));
    // Counted from the try's start: its cost, then kStopRetryShare times as
    // much for the others.
    after.due = QDeadlineTimer(std::max(after.intervalMs, (kStopRetryShare + 1) * cost - took.elapsed()));
  }
  // Plans of addresses with nothing left to send are done with.
  const std::vector<UnconfirmedStop> left = Unconfirmed();
  std::erase_if(m_retries, [&left](const RetryPlan& plan) {
    return std::none_of(left.begin(), left.end(), [&plan](const UnconfirmedStop& stop) {
      return stop.link == plan.link && stop.address == plan.address;
    });
  });
}

std::optional<qint64> StopLine::NextRetryInMs(const StopLink& link, const QByteArray& addressInUse) const {
  std::optional<qint64> next;
  for (const std::vector<UnconfirmedStop>& group : ByAddress(Sendable())) {
    if (!(group.front().link == link)) continue;
    const bool inUse = group.front().address == addressInUse;
    qint64 in = inUse ? 0 : RuleMs(kStopRetryFirstMs);
    for (const RetryPlan& plan : m_retries)
      if (plan.link == link && plan.address == group.front().address)
        in = (inUse ? plan.dueInUse : plan.due).remainingTime();
    next = std::min(next.value_or(in), std::max<qint64>(0, in));
  }
  return next;
}

// Each time a link opens: the stops that wait for another link are named,
// with the link they wait for; once, where that link comes up again with
// the same stops waiting.
void StopLine::TellOtherLinks(StopWire& wire) {
  const StopLink now = wire.Link();
  std::vector<StopLink> links;
  std::vector<UnconfirmedStop> stops;
  for (const Waiting& waiting : WaitingInOrder())
    if (!(waiting.stop.link == now)) stops.push_back(waiting.stop);
  const OtherLinksTold told{now, stops};
  if (stops.empty() || m_otherLinksTold == told) {
    if (stops.empty()) m_otherLinksTold.reset();
    return;
  }
  m_otherLinksTold = told;
  for (const UnconfirmedStop& stop : stops)
    if (std::find(links.begin(), links.end(), stop.link) == links.end()) links.push_back(stop.link);
  for (const StopLink& link : links) {
    std::vector<UnconfirmedStop> waiting;
    std::copy_if(stops.begin(), stops.end(), std::back_inserter(waiting),
                 [&](const UnconfirmedStop& stop) { return stop.link == link; });
    // Another controller type set: the type is what must change back (and
    // the port, where that changed too). A port that went away is opened
    // again first, and the user is asked then.
    if (link.kind == LINK_SERIAL && AsksFirst(link)) {
      wire.Tell(text::StopsPortLostText(SubjectsOnLink(waiting), StopLinkName(link)));
    } else if (link.controllerType != now.controllerType) {
      const QString type = ControllerTypeName(link.controllerType);
      wire.Tell(text::StopsOnOtherTypeText(SubjectsOnLink(waiting), StopLinkName(link), type,
                                           text::ControllerTypeMenuPath(link.controllerType, type)));
    } else {
      wire.Tell(text::StopsOnOtherLinkText(SubjectsOnLink(waiting), StopLinkName(link)));
    }
  }
}

bool StopLine::HasUnconfirmedOn(const StopLink& link) const {
  std::lock_guard lock(m_mutex);
  return std::any_of(m_unconfirmed.begin(), m_unconfirmed.end(),
                     [&](const Waiting& waiting) { return waiting.stop.link == link; });
}

std::vector<StopLine::Waiting> StopLine::WaitingInOrder() const {
  std::vector<Waiting> waiting;
  {
    std::lock_guard lock(m_mutex);
    waiting = m_unconfirmed;
  }
  std::sort(waiting.begin(), waiting.end(), [](const Waiting& a, const Waiting& b) { return a.since < b.since; });
  return waiting;
}

QStringList StopLine::ItemsOn(const StopLink& link) const {
  std::vector<UnconfirmedStop> stops;
  for (const Waiting& waiting : WaitingInOrder())
    if (waiting.stop.link == link) stops.push_back(waiting.stop);
  QStringList items;
  for (const std::vector<UnconfirmedStop>& group : ByAddress(stops))
    items << text::StopLeftAtQuitItemText(Subjects(group).join(QStringLiteral(", ")),
                                          QString::fromLatin1(group.front().address), StopLinkName(link));
  return items;
}

bool StopLine::HasUnconfirmed() const {
  std::lock_guard lock(m_mutex);
  return !m_unconfirmed.empty();
}

std::vector<UnconfirmedStop> StopLine::Unconfirmed() const {
  std::lock_guard lock(m_mutex);
  std::vector<UnconfirmedStop> stops;
  for (const Waiting& waiting : m_unconfirmed) stops.push_back(waiting.stop);
  return stops;
}

// ---- The end ----

namespace {

// One item per address and link, naming what was to stop there.
QStringList QuitItems(const std::vector<UnconfirmedStop>& stops) {
  QStringList lines;
  for (const std::vector<UnconfirmedStop>& group : ByAddress(stops))
    lines << text::StopLeftAtQuitItemText(Subjects(group).join(QStringLiteral(", ")),
                                          QString::fromLatin1(group.front().address),
                                          StopLinkName(group.front().link));
  return lines;
}

}  // namespace

// Each (command, address) once: first what was posted and never handed to
// the line, then what this link has not confirmed; apart, what waits for
// another link.
StopLine::OwedAtEnd StopLine::Owed(const StopLink& link, const QByteArray& addressInUse,
                                   const std::vector<NotWritten>& notWritten, const std::vector<Waiting>& unconfirmed) {
  std::vector<UnconfirmedStop> toSend;
  OwedAtEnd owed;
  for (const NotWritten& command : notWritten)
    toSend.push_back({command.command, command.address.value_or(addressInUse), link});
  // Those waiting for the user's word after their port went away do not
  // go without it.
  for (const Waiting& waiting : unconfirmed)
    (waiting.stop.link == link && !waiting.askFirst ? toSend : owed.elsewhere).push_back(waiting.stop);
  for (const UnconfirmedStop& stop : toSend)
    if (!Contains(owed.here, stop)) owed.here.push_back(stop);
  return owed;
}

QStringList StopLine::ItemsOwedAtEnd(const StopLink& link, const QByteArray& addressInUse) const {
  const std::vector<Waiting> unconfirmed = WaitingInOrder();
  std::vector<NotWritten> notWritten;
  {
    std::lock_guard lock(m_mutex);
    notWritten = m_notWritten;
  }
  OwedAtEnd owed = Owed(link, addressInUse, notWritten, unconfirmed);
  owed.here.insert(owed.here.end(), owed.elsewhere.begin(), owed.elsewhere.end());
  std::vector<UnconfirmedStop> givenUp;
  {
    std::lock_guard lock(m_mutex);
    givenUp = m_givenUp;
  }
  for (const UnconfirmedStop& stop : givenUp)
    if (!Contains(owed.here, stop)) owed.here.push_back(stop);
  return QuitItems(owed.here);
}

// A stop goes as in a round: at once, with the short wait for its answer.
// The bound covers the write too: the wire's own waits end by it (the
// worker sets the link's end to it), so the last one cannot run past it.
QStringList StopLine::SendAtEnd(StopWire& wire, QDeadlineTimer bound) {
  const StopLink link = wire.Link();
  const std::vector<Waiting> unconfirmed = WaitingInOrder();
  std::vector<NotWritten> notWritten;
  // Given up: not sent again (the user was told so), but named, unless
  // posted anew and sent here.
  std::vector<UnconfirmedStop> givenUp;
  {
    std::lock_guard lock(m_mutex);
    notWritten = std::exchange(m_notWritten, {});
    givenUp = std::exchange(m_givenUp, {});
    m_unconfirmed.clear();
    m_queued.clear();
    m_parked.clear();
  }
  const OwedAtEnd owed = Owed(link, wire.Address(), notWritten, unconfirmed);
  const std::vector<UnconfirmedStop>& unique = owed.here;

  std::vector<UnconfirmedStop> left;
  bool lineTakes = wire.LinkUp() && !unique.empty();
  if (lineTakes) {
    bool mayGo = false;
    wire.BeginExchange(false, mayGo);
    lineTakes = mayGo;
  }
  const auto within = [&bound](qint64 ms) { return std::clamp<qint64>(bound.remainingTime(), 0, ms); };
  for (const UnconfirmedStop& stop : unique) {
    lineTakes = lineTakes && !bound.hasExpired() &&
                wire.WriteStop(stop.command, stop.address, static_cast<int>(within(StopAnswerWaitMs())));
    if (!lineTakes) {
      left.push_back(stop);
      continue;
    }
    std::vector<StopAnswer> came;
    wire.CollectAnswers(came, 1, QDeadlineTimer(within(StopAnswerWaitMs())), false);
    // An answer, even one that may be an earlier command's late one, is
    // all the end can wait for; none means the stop may not have arrived.
    if (came.empty()) left.push_back(stop);
  }
  if (!unique.empty()) wire.EndExchange({});
  left.insert(left.end(), owed.elsewhere.begin(), owed.elsewhere.end());
  for (const UnconfirmedStop& stop : givenUp)
    if (!Contains(unique, stop) && !Contains(left, stop)) left.push_back(stop);
  return QuitItems(left);
}

// ---- What the link's waits do ----

bool StopLine::CutsLongAnswer() const {
  std::lock_guard lock(m_mutex);
  return !m_queued.empty();
}

bool StopLine::CutsAnswerWait() const {
  std::lock_guard lock(m_mutex);
  if (m_queued.empty()) return false;
  if (m_bTrying.load()) m_bTryGaveWay = true;
  if (m_bSearching || m_bTrying.load()) return true;
  if (m_bTransferRequest || (m_pWriteOpen && m_pWriteOpen->load())) return false;
  return m_oldestQueued.hasExpired(StopAnswerWaitMs());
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

StopLink StopLinkOf(int kind, const QString& portName, const QString& host, const QString& port,
                    int controllerType) {
  return {kind, kind == LINK_SERIAL ? portName : host + QLatin1Char(':') + port, controllerType};
}

QString StopLinkName(const StopLink& link) { return link.where; }

QString ControllerTypeName(int controllerType) {
  switch (controllerType) {
    case CONTROLLER_QTV: return QStringLiteral("QTV");
    case CONTROLLER_ZRB_YKD: return QStringLiteral("ZRB/YKD");
    default: return QStringLiteral("WXP");
  }
}

}  // namespace comlink::detail
