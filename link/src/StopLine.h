#pragma once
// What a stop does, in one place: when it goes out, what confirms it, when
// it is sent again and what the user is told. The worker owns one, posts
// stops into it and calls it at the few points where a stop may go out;
// the wire itself is reached through the small StopWire interface, which
// the worker implements over its link object. Whether the line is in step
// is the link's to judge (CComPort::EndStopExchange); this only asks it.
//
// The rules:
//   - A new stop goes out as the next frame, at once, without waiting for
//     a line out of step to settle; each of its commands waits at most
//     kStopAnswerWaitMs before the next one goes, and the last one's
//     answer is waited for the link's whole time-out.
//   - Only a stop command's own ACK confirms it; a NAK is a refusal (the
//     axis may still move; it is told and not sent again); any other
//     frame (an echo, an empty frame, another status, data where an axis
//     stop's answer has none) confirms nothing and shows that something
//     else answered too. Answers are counted in the order they come, and
//     the link alone says whose each is (PlaceAnswers): this says only
//     which frames could be a stop's answer. Where frames came that may
//     be placed, the line must stay quiet a short wait after them.
//   - What a round leaves unconfirmed is told when the round ends. Stops
//     whose answers may have come but could not be placed go once more at
//     once, one by one, after the line has settled; the first left
//     unanswered ends that, and the retry plan takes the rest. Where the
//     only answer that cannot be told from theirs is owed by a try the
//     round cut short, that resend decides first (each stop once), and
//     the round tells what it leaves then: a stop that was taken is never
//     told "not confirmed" and then "now confirmed".
//   - A stop not confirmed belongs to its link (serial port or TCP host,
//     and the controller type) and bus address, and goes out again there
//     only: when its link opens or connects again, and on the idle retry,
//     which tries the address in use about every second and any other
//     more and more rarely while it does not answer, at a bounded share of
//     the line. A job to that address is held at once (its commands are
//     not sent, and the user is told once), never sent later, and never
//     tries the stop itself. Never between the commands of a job, never on
//     another link. A try gives way to a new stop at once, and asks
//     nothing more after it. A try settles the line first only where
//     something came that a settle must wait out: where nothing has come
//     since the last frame went out, the silence counts from that frame,
//     a time-out and a second (a round of several stops on a silent line
//     costs its first try a second, not a whole time-out), and the stop
//     whose answers alone the line owes goes first, sent again without a
//     settle.
//   - A hold ends. Each try of a stop either shows the controller there
//     (something at that address answered in that try: another stop, its
//     identification asked after the stop, any frame but the line's own
//     echo; none beyond what the line owed, nor any on a line that did
//     not fall quiet) or shows nothing; a try a new stop cut short shows
//     nothing and counts only where something there answered all the
//     same. A stop left unconfirmed in kStopTriesShown tries that showed
//     the controller is given up and told, all of one try at one address
//     in one text. Where kStopTriesSilent tries showed
//     nothing, the user is asked whether commands go there anyway; yes
//     gives the stops there up. A stop given up is never sent again, and
//     the quit's notice names it.
//   - A serial port that went away may come back under its name leading
//     to another machine (an adapter moved, two adapters plugged in the
//     other order): the stops that waited for it go out there only on the
//     user's word, asked when it is open again; until the answer, commands
//     to those addresses are held back as for any stop not confirmed.
//   - At the end of the worker every stop that did not go out, and every
//     stop of the open link still unconfirmed, goes out once, to its own
//     address, within the quit's bound; the first one the line does not
//     take ends the sends. What did not reach its controller is kept for
//     the quit's notice.
//
// Posting happens on the UI thread, everything else on the worker; the
// link asks from inside its waits. One mutex guards the state.

#include "AnswerPlacement.h"
#include "RuleTime.h"
#include "link/ComPort.h"
#include "link/JobProtocol.h"
#include "link/JobReplyReceiver.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace comlink::detail {

// The longest a stop command waits for its answer before the next one goes
// out, and the longest any other wait on the wire keeps a stop that waits
// behind it.
inline constexpr unsigned kStopAnswerWaitMs = 1000;
inline unsigned StopAnswerWaitMs() { return static_cast<unsigned>(RuleMs(kStopAnswerWaitMs)); }
// The idle retry at an address that does not answer: first after this,
// then each time after twice the last wait, at most the longest, and never
// sooner than kStopRetryShare + 1 times what a try cost the line (its own
// time and the settle it left) after that try began: the tries of a silent
// address take at most 1/(kStopRetryShare + 1) of the line. The address in use is tried
// every kStopRetryInUseMs, from one try's start to the next, each waiting
// the short stop wait: its commands wait for the stop anyway, and it goes
// within about a second of the line answering again.
inline constexpr qint64 kStopRetryInUseMs = 1000;
inline constexpr qint64 kStopRetryFirstMs = 2000;
inline constexpr qint64 kStopRetryLongestMs = 16000;
// A stop is given up after this many tries in which the controller at its
// address answered something but not the stop; the user is asked after
// this many tries in which nothing there answered. So a hold ends by the
// fifth try of its stop at the latest (the round counts as the first).
inline constexpr int kStopTriesShown = 3;
inline constexpr int kStopTriesSilent = 3;
// After each No the user is asked again only after twice as many silent
// tries as before, at most this many.
inline constexpr int kStopTriesSilentLongest = 48;
inline constexpr qint64 kStopRetryShare = 4;

// Which controller link a stop went out on.
struct StopLink {
  int kind = LINK_SERIAL;
  // The serial port's name, or the TCP host and port.
  QString where;
  int controllerType = CONTROLLER_WXP;
  bool operator==(const StopLink&) const = default;
};
// The link of the link object, or of the worker's mirror of it.
StopLink StopLinkOf(int kind, const QString& portName, const QString& host, const QString& port,
                    int controllerType);

// A stop command, the bus address it went to and the link it went out on.
struct UnconfirmedStop {
  QByteArray command;
  QByteArray address;
  StopLink link;
  bool operator==(const UnconfirmedStop&) const = default;
};

// One answer frame: its status byte and its data.
using StopAnswer = CComPort::AnswerFrame;
using AnswerKinds = CComPort::AnswerKinds;

// The wire as a stop sees it (implemented by the worker over its link).
class StopWire {
 public:
  virtual ~StopWire() = default;
  virtual StopLink Link() const = 0;
  virtual bool LinkUp() const = 0;
  virtual QByteArray Address() const = 0;
  virtual unsigned TimeoutMs() const = 0;
  // An exchange of stop frames begins (CComPort::BeginStopExchange):
  // how many answers an earlier command may still send first (none: not
  // known); mayGo false when nothing may go now.
  virtual std::optional<size_t> BeginExchange(bool settle, bool& mayGo) = 0;
  // Hands one stop frame to the line; false when it did not take it.
  virtual bool WriteStop(const QByteArray& command, const QByteArray& address, int stallMs) = 0;
  // Whether all the line owes is answers of this very stop frame, sent
  // before and not answered (the link's to say: CComPort::OwesOnlyAnswersOf).
  virtual bool OwesOnlyAnswersOf(const QByteArray& command, const QByteArray& address) const = 0;
  // Before a stop is sent again: where nothing has come since the line's
  // last frame went out (no bytes waiting, no text's answer awaited), the
  // link lets the line settle counting the silence from that frame (a
  // time-out and a second), so that a wait that got nothing counts as
  // silence; where something came, the exchange settles as ever. Returns whether the line is in step now (the link's to
  // say: CComPort::SettleStopLineIfQuiet).
  virtual bool SettleIfQuiet() = 0;
  // Adds the answer frames that come, in order, until `answers` holds
  // `wanted` or the deadline passes; givesWay: also when a new stop waits
  // (CutsAnswerWait says so).
  virtual void CollectAnswers(std::vector<StopAnswer>& answers, size_t wanted, QDeadlineTimer until,
                              bool givesWay) = 0;
  // The exchange is over: the link places the frames that came on the
  // stops written and judges the line's step (PlaceAnswers); `kinds` says
  // which frames could be a stop's answer.
  virtual AnswerPlacement EndExchange(const AnswerKinds& kinds) = 0;
  // The line did not fall quiet in its last settle: it carries frames
  // nobody asked for (the link's to say: CComPort::LineUnquiet).
  virtual bool LineUnquiet() const { return false; }
  // Shows the user a text (never while the program closes).
  virtual void Tell(const QString& text) = 0;
  // Asks the user a yes/no question without waiting for the answer; the
  // answer is handed to `answered` on the worker, with the wire as it is
  // then and whether stops may go out at that moment (not inside a program
  // write). Never asked while the program closes (no answer comes).
  using Answered = std::function<void(StopWire&, bool yes, bool mayGoNow)>;
  virtual void Ask(const QString& question, Answered answered) = 0;
};

// A stop job posted and not yet sent: its number, window and commands.
struct StopRequest {
  quint64 id = 0;
  ReplyTarget target;
  std::unique_ptr<JobRequest> request;
  // The bus address set last before the stop was posted (when
  // addressSet; otherwise the one in use when it goes out). A setting
  // posted before a stop holds for it though the stop overtakes the queue.
  QByteArray address;
  bool addressSet = false;
  // The transfer was asked to end its write for this stop already.
  bool writeEndAsked = false;
};

// What a stop job's commands got: per command, its answer, or none when
// it was neither confirmed nor refused (empty commands get status NONE).
struct StopRound {
  // An ACK confirms, a NAK refuses; anything else is none.
  std::vector<std::optional<StopAnswer>> answers;
  // Something else answered too (more frames than owed, or frames that
  // are no stop's answer).
  bool outOfStep = false;
  bool AllConfirmed() const;
};

class StopLine {
 public:
  // ---- Posting (UI thread) ----
  // Queues the stop; returns its number. writeOpen: it came while the
  // controller took program text.
  quint64 Queue(ReplyTarget target, std::unique_ptr<JobRequest> request, bool writeOpen,
                std::optional<QByteArray> address = std::nullopt);

  // ---- Running (worker thread) ----
  bool Queued() const;
  // The oldest stop not begun, taken from the queue.
  std::optional<StopRequest> TakeNext();
  void Park(StopRequest stop) { m_parked.push_back(std::move(stop)); }
  std::vector<StopRequest> TakeParked() { return std::exchange(m_parked, {}); }

  // Sends a stop job's commands and tells the user what was not
  // confirmed (the rules above).
  StopRound Run(StopWire& wire, const StopRequest& stop);
  // Before the first command of a job to the wire's address: false when a
  // stop there is not confirmed: the job's commands must not go (the user
  // is told once). Sends nothing.
  bool BeforeJob(StopWire& wire);
  // The link has just come up (opened, connected, another port or type):
  // the user learns which stops wait for another link (not again where
  // the same link comes up with the same stops waiting), and this link's
  // go out, the address in use first.
  void LinkCameUp(StopWire& wire);
  // The serial port of the wire went away: the stops waiting for it go
  // there again only on the user's word. Returns whether the user is told
  // of them (now, or with the round under way), so that nothing else need
  // say the port is gone.
  bool PortLost(StopWire& wire);
  // The worker is idle: the addresses of this link whose retry is due.
  void Retry(StopWire& wire);
  // When the idle retry on this link is next due (none: nothing waits).
  std::optional<qint64> NextRetryInMs(const StopLink& link, const QByteArray& addressInUse) const;
  bool HasUnconfirmedOn(const StopLink& link) const;
  // The stops not confirmed on the link, one item per address.
  QStringList ItemsOn(const StopLink& link) const;
  bool HasUnconfirmed() const;
  std::vector<UnconfirmedStop> Unconfirmed() const;

  // The last stops before the port closes (the rules above); returns what
  // did not reach its controller, as lines for the quit's notice.
  QStringList SendAtEnd(StopWire& wire, QDeadlineTimer bound);
  // What SendAtEnd would send now on this link (at addressInUse where a
  // stop was posted without one) or name as waiting for another link, as
  // lines for the quit's notice. Any thread.
  QStringList ItemsOwedAtEnd(const StopLink& link, const QByteArray& addressInUse) const;

  // ---- What the link's waits do (asked from inside them) ----
  // A long answer (read until LF) ends at once: a stop waits.
  bool CutsLongAnswer() const;
  // Any other answer wait ends: during a search at once, otherwise once
  // the oldest stop has waited kStopAnswerWaitMs. A stop's own waits never
  // ask; a transfer's is not cut: its command may open what the next frame
  // belongs to (an announcement opens a program write), and the stop must
  // not go out before its answer tells whether it did.
  bool CutsAnswerWait() const;
  // The bus search runs (its tries give way to a stop at once).
  void SetSearching(bool on);
  // A transfer's request is on the wire (worker thread).
  void SetTransferRequest(bool on);
  // While this flag is set the controller takes program text: a stop waits
  // for the write's end anyway, so no answer of the write is cut for it.
  void SetWriteOpenFlag(const std::atomic<bool>* writeOpen) { m_pWriteOpen = writeOpen; }

 private:
  // What one exchange got, per stop: its answer frame, placed, or none;
  // whether frames came that may be its answer but cannot be placed;
  // whether the line took it.
  struct Exchanged {
    std::vector<std::optional<StopAnswer>> answers;
    std::vector<bool> unsure;
    std::vector<bool> written;
    // Something else answered too: more frames than owed, or frames that
    // are no stop's answer.
    bool somethingElse = false;
    // A frame came from the address beyond what an earlier command may
    // still owe, and not the line's own echo of a command sent.
    bool controllerShown = false;
  };
  enum class Outcome { Confirmed, Refused, Unconfirmed };
  // What one stop got in an exchange, as Record takes it.
  struct Result {
    UnconfirmedStop stop;
    Outcome outcome = Outcome::Unconfirmed;
    // The line took it (it was tried).
    bool written = false;
    // It went unanswered while something at its address answered in the
    // same try.
    bool controllerShown = false;
    std::optional<StopAnswer> answer;
    // Its answer was waited for as long as a try waits: a try a new stop
    // cut short shows nothing of a silent controller, and counts only
    // where something there answered all the same.
    bool waitedOut = true;
  };
  // A stop not confirmed, with what its tries showed.
  struct Waiting {
    UnconfirmedStop stop;
    int tries = 0;
    // Its tries that showed the controller there, and those that showed
    // nothing; each try counts for itself only.
    int shownTries = 0;
    int silentTries = 0;
    // When it first went unconfirmed: the list is kept in the order of the
    // tries (the last unanswered goes last), the user reads this order.
    quint64 since = 0;
    // Its serial port went away since it was sent: it goes out again only
    // on the user's word (askFirst), and a confirmation names the port.
    bool askFirst = false;
    bool afterLoss = false;
    // The question the user is being asked about it (0: none).
    quint64 askedIn = 0;
    // The question whether commands go to its controller anyway (0: none),
    // and after how many silent tries it is asked: each No doubles it, so
    // that a user who keeps the hold is not asked again every few seconds.
    quint64 goOnAskedIn = 0;
    int silentAskAt = kStopTriesSilent;
  };
  // The stops not confirmed in the order they went unconfirmed.
  std::vector<Waiting> WaitingInOrder() const;
  // When an address of a link is tried next on the idle retry.
  struct RetryPlan {
    StopLink link;
    QByteArray address;
    // When it is due while another address is in use, and while it is.
    QDeadlineTimer due;
    QDeadlineTimer dueInUse;
    qint64 intervalMs = kStopRetryFirstMs;
    // The user was told that commands there are held back.
    bool heldTold = false;
    // The last identification asked there went unanswered: it is not
    // asked again until something there answers. Each unanswered question
    // leaves the line owing more than the stop's own answer, and the next
    // try would have to let it settle: on a silent controller that would
    // cost every try a time-out, and the stop its second after the
    // controller answers again.
    bool probeUnanswered = false;
  };

  // again: the stops are sent again (a try); the last one's answer is
  // waited for answerWaitMs.
  Exchanged Exchange(StopWire& wire, const std::vector<UnconfirmedStop>& stops, bool again, unsigned answerWaitMs);
  static unsigned AnswerWaitMs(const StopWire& wire, const QByteArray& address);
  // The round's stops whose answers cannot be told from the answer a cut
  // try owes go once more before the round tells anything of them.
  void ResendAfterCutTry(StopWire& wire, const std::vector<UnconfirmedStop>& stops,
                         const std::vector<qsizetype>& index, const Exchanged& got, const std::vector<Result>& results,
                         StopRound& round);
  // Tries the stops not confirmed at this address of the wire's link, one
  // by one, each after the line has settled; the first that gets no
  // answer ends the try and goes last next time.
  std::vector<Result> TryAddress(StopWire& wire, const QByteArray& address);
  // Tries these stops, one by one, each after the line has settled (where
  // nothing came since its last frame a time-out ago, that has passed);
  // endAtFirstUnanswered: the first that gets no answer ends the try. The
  // stop whose answers alone the line owes goes first: sent again, it
  // needs no settle.
  std::vector<Result> Try(StopWire& wire, const std::vector<UnconfirmedStop>& stops, bool endAtFirstUnanswered);
  // Brings the list of stops not confirmed up to date with these results
  // and tells the user what changed, in one text.
  void Record(StopWire& wire, const std::vector<Result>& results);
  // Whether the texts name each controller; sticky until nothing waits.
  bool NamePlacesFor(const StopWire& wire, const std::vector<Result>& results);
  // A try left a stop unanswered and nothing else showed the controller:
  // asks for its identification. Where the controller shows itself, the
  // stops of the address the try did not reach go now, together, so that
  // each try decides for all of them. Adds their results.
  void LookForController(StopWire& wire, const std::vector<UnconfirmedStop>& stops, std::vector<Result>& results,
                         bool& shown);
  bool Probe(StopWire& wire, const QByteArray& address);
  // Asks, per address, whether commands go there anyway where a stop's
  // tries showed nothing kStopTriesSilent times.
  void AskToGoOn(StopWire& wire);
  void UserWentOn(quint64 question, bool yes);
  // Whether a stop not yet decided on waits (no question open about it).
  bool Undecided(const UnconfirmedStop& stop) const;
  void TellOtherLinks(StopWire& wire);
  // Asks the user whether the stops at this address of a port that went
  // away go out on it now that it is open again.
  void AskBeforeSending(StopWire& wire, const QByteArray& address);
  void UserAnswered(StopWire& wire, quint64 question, bool yes, bool mayGoNow);
  // The stops at the address that may go out without asking.
  std::vector<UnconfirmedStop> WaitingAt(const StopLink& link, const QByteArray& address) const;
  // Stops on the link (at the address, when given) wait for the user's word.
  bool AsksFirst(const StopLink& link, const std::optional<QByteArray>& address = std::nullopt) const;
  // The stops not confirmed that may go out without asking, in any order.
  std::vector<UnconfirmedStop> Sendable() const;
  RetryPlan& PlanFor(const StopLink& link, const QByteArray& address);
  void MarkWritten(quint64 id, qsizetype index);

  mutable std::mutex m_mutex;
  quint64 m_nNextId = 0;
  std::deque<StopRequest> m_queued;
  QElapsedTimer m_oldestQueued;  // valid while a stop is queued
  // Parked while the controller took program text (worker thread only).
  std::vector<StopRequest> m_parked;
  // Commands of posted stops that have not been handed to the line yet.
  struct NotWritten {
    quint64 id = 0;
    qsizetype index = 0;
    QByteArray command;
    std::optional<QByteArray> address;
  };
  std::vector<NotWritten> m_notWritten;
  struct OwedAtEnd {
    std::vector<UnconfirmedStop> here;
    std::vector<UnconfirmedStop> elsewhere;
  };
  static OwedAtEnd Owed(const StopLink& link, const QByteArray& addressInUse, const std::vector<NotWritten>& notWritten,
                        const std::vector<Waiting>& unconfirmed);
  std::vector<Waiting> m_unconfirmed;
  // Given up (the controller answers but not them, or the user's word):
  // never sent again, named at the quit.
  std::vector<UnconfirmedStop> m_givenUp;
  quint64 m_nUnconfirmedSince = 0;
  // Stops were in play at more than one address or link since the last
  // time nothing waited: the texts name each controller.
  bool m_bNamePlaces = false;
  // The serial port that went away, while it is not open again: stops
  // posted meanwhile go there only on the user's word too.
  std::optional<StopLink> m_lostPort;
  // What TellOtherLinks told last: the link that came up, and the stops
  // that waited for others then. The same link up again with the same
  // stops waiting (a port closed and opened again) is not told it twice.
  struct OtherLinksTold {
    StopLink now;
    std::vector<UnconfirmedStop> stops;
    bool operator==(const OtherLinksTold&) const = default;
  };
  std::optional<OtherLinksTold> m_otherLinksTold;  // worker thread only
  quint64 m_nQuestions = 0;
  // The port went away in the middle of an exchange: what waited for it is
  // told with what the exchange leaves, in one text (worker thread only).
  std::vector<UnconfirmedStop> m_lostToTell;
  bool m_bLostInExchange = false;
  bool m_bInExchange = false;
  std::vector<RetryPlan> m_retries;  // worker thread only
  // A try is under way: a new stop cuts its waits at once.
  std::atomic<bool> m_bTrying{false};
  // A wait of the try under way gave way to a new stop.
  mutable std::atomic<bool> m_bTryGaveWay{false};
  // The stop whose try a new stop cut after its frame went out (worker
  // thread only): while the line owes only that frame's answers, the new
  // stop's answer cannot be told from it.
  std::optional<UnconfirmedStop> m_cutTry;
  // The last exchange left the line out of step (worker thread only).
  bool m_bLeftOutOfStep = false;
  bool m_bSearching = false;
  bool m_bTransferRequest = false;
  const std::atomic<bool>* m_pWriteOpen = nullptr;
};

// How the user knows what a stop command stopped: the axis ("1" of "1S",
// "1.2" of "1.2S"), or nothing for any other command (a run's stop).
QString StoppedAxis(const QByteArray& command);
// Whether the stop texts name each controller (its address and link):
// where the stops in play are at more than one address or link.
bool StopTextsNamePlaces(const std::vector<UnconfirmedStop>& inPlay);
// The link as the user knows it: the port's name, or the host.
QString StopLinkName(const StopLink& link);
// The controller family's name as the user selects it.
QString ControllerTypeName(int controllerType);

}  // namespace comlink::detail
