#include "link/ComPort.h"

#include "SerialTransport.h"
#include "RuleTime.h"
#include "TcpTransport.h"
#include "link/LinkTexts.h"
#include "link/LongAnswer.h"
#include "link/SerialMode.h"
#include "platform/Codec.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include <sys/ioctl.h>

namespace comlink {

using detail::ReadEnd;
using detail::ReadRules;

namespace {

// The limit of a read-until-LF answer is never below what the serial
// transactions take in any case (a ZRB/YKD program of 2047 lines); the size
// the requester expects (a program of more lines, as the controller
// announced it) widens it, with room for the frame, up to the ceiling
// (LongAnswer.h). Its overall deadline follows the limit: a peer that
// trickles or never ends its text holds the link seconds, not the time
// 16 MiB would need.
constexpr qsizetype kLongAnswerFloor = CComPort::kSerialReceiveLimit;
constexpr unsigned char kFailedStatus = 0xFF;
// What ends a frame of each family on the serial line: a frame given up
// is ended with it (without its checksum, and a program text without its
// EOT), which the controller takes as a frame of its own that it rejects.
const QByteArray kEtxEnd = FrameEndMark(FrameEnd::Etx);
const QByteArray kEtxCrLfEnd = FrameEndMark(FrameEnd::EtxCrLf);

// Characters a second the serial line carries at most in the mode.
qint64 LineCharactersPerSecond(const SerialMode& mode) {
  return qint64(mode.baudRate) * 10 / std::max(CharacterTenthBits(mode), 1);
}

bool containsEventChar(const QByteArray& received, char eventChar) {
  return eventChar == 0 ? !received.isEmpty() : received.contains(eventChar);
}

// Answers are zero-terminated texts; cut in place, keeping the buffer.
void cutAtFirstZero(QByteArray& received) {
  if (const qsizetype zero = received.indexOf('\0'); zero >= 0) received.truncate(zero);
}

template <class Event, class... Args>
void tell(const Event& event, Args&&... args) {
  if (event) event(std::forward<Args>(args)...);
}

}  // namespace

CComPort::CComPort()
    : m_hPort(std::make_unique<detail::SerialTransport>()),
      m_sockController(std::make_unique<detail::TcpTransport>()) {
  m_hPort->onLost = [this] { OnSerialLost(); };
  m_sockController->onLost = [this] { OnControllerLost(); };
  // A command still settling when a stop has waited its short while does
  // not go out: the stop does, next.
  m_hPort->settleGivesWay = [this] { return StopCutsAnswerWait(); };
  m_sockController->settleGivesWay = [this] { return StopCutsAnswerWait(); };
  // Only a program text reported unanswered awaits its answer this way.
  m_hPort->onOwedAnswer = [this](const QByteArray& frame) { tell(m_events.unansweredTextAnswered, AnswerStatus(frame)); };
  m_hPort->owedAnswerGivesWay = [this] { return m_bEndTextListening.exchange(false); };
}

CComPort::~CComPort() = default;

const detail::InputCounters& CComPort::InputCounters() const {
  return m_nLinkKind == LINK_SERIAL ? m_hPort->Counters() : m_sockController->Counters();
}

qint32 CComPort::SerialBaudRate() const { return m_hPort->BaudRate(); }

// ---- Serial port ----

bool CComPort::OpenClose(const QString& portName, const QString& settings, bool /*unused*/,
                         char eventChar) {
  m_strPortName = portName;
  m_strSettings = settings;
  if (m_bOpen) {
    ClosePort();
    return true;
  }
  return OpenPort(portName, settings, eventChar);
}

bool CComPort::OpenPort(const QString& portName, const QString& settings, char eventChar) {
  const bool opened = m_hPort->Open(portName, settings);
  m_strOpenError = m_hPort->OpenError();
  if (!opened) return false;
  m_cEventChar = eventChar;
  m_bOpen = true;
  m_bLost = false;
  return true;
}

void CComPort::ClosePort() {
  m_hPort->Close();
  m_bOpen = false;
}

// A pulled adapter or a hang-up: the port is closed already; the link says
// so at once.
void CComPort::OnSerialLost() {
  m_bOpen = false;
  m_bLost = true;
  ++m_nLosses;
  tell(m_events.serialPortLost);
}

void CComPort::OnControllerLost() {
  m_bConnected = false;
  tell(m_events.connectionChanged, false);
}

bool CComPort::SetEventChar(char eventChar) {
  m_cEventChar = eventChar;
  return true;
}

// A line out of step is given the answer time-out to fall quiet: an answer
// that comes later than that after its own time-out is what the link
// cannot tell from the next command's.
int CComPort::SettleMs() const { return static_cast<int>(m_nTimeoutMs); }

// The whole wait passed with nothing, and the settle's second part (the
// time a controller slower than its time-out may still answer in) is
// shortened to a stop's short wait: a silent line lets a stop go again a
// second after its round, not a whole time-out.
bool CComPort::SettleStopLineIfQuiet() {
  constexpr int kQuietAfterWaitMs = 1000;
  if (!LinkUp()) return false;
  detail::LinkTransport& link = ActiveTransport();
  const int settle = SettleMs();
  return link.IsOpen() && link.SettleIfQuiet(settle + std::min<int>(settle, static_cast<int>(detail::RuleMs(kQuietAfterWaitMs))), m_bAbort);
}

bool CComPort::StopCutsAnswerWait() const { return m_waitBreaks.answerWait && m_waitBreaks.answerWait(); }
bool CComPort::StopCutsLongAnswer() const { return m_waitBreaks.longAnswer && m_waitBreaks.longAnswer(); }

bool CComPort::PurgeInput() { return m_hPort->IsOpen() && m_hPort->Drain(SettleMs(), m_bAbort); }

// Before a serial command: a repeat of the command whose answer is missing
// (m_bRepeatTakesLateAnswer) finds the line in step; any other the line
// settles for, when out of step.
bool CComPort::PurgeBeforeCommand(const QByteArray& frame, bool& repeat) {
  repeat = false;
  if (m_bRepeatTakesLateAnswer) {
    repeat = m_hPort->OutOfStep() && frame == m_lastFrame;
    m_lastFrame = frame;
  }
  if (repeat) m_hPort->ForgetOutOfStep();
  return PurgeInput();
}

void CComPort::SetRepeatTakesLateAnswer(bool on) {
  m_bRepeatTakesLateAnswer = on;
  m_lastFrame.clear();
}

void CComPort::SettleLine() {
  detail::LinkTransport& link =
      m_nLinkKind == LINK_SERIAL ? static_cast<detail::LinkTransport&>(*m_hPort) : *m_sockController;
  if (link.IsOpen()) link.Drain(SettleMs(), m_bAbort);
}

void CComPort::CancelPendingIo() { m_hPort->CancelPendingIo(); }

// Waits until the port's transmit queue has gone out on the line, polling
// the driver's count, at most timeoutMs.
void CComPort::WaitTransmitEmpty(int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  while (m_hPort->IsOpen() && !m_bAbort.load() && !deadline.hasExpired()) {
    int queued = 0;
    if (::ioctl(m_hPort->Descriptor(), TIOCOUTQ, &queued) != 0 || queued == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The latest end of a wait that restarts with every arrival, for an answer
// of at most `limit` bytes: the time the line needs for them, with room
// (kLineTimeAllowance), plus the time-out. A TCP answer needs no line time
// to speak of; once begun it gets one more time-out.
QDeadlineTimer CComPort::OverallDeadline(qsizetype limit) const {
  const qint64 transfer = m_nLinkKind == LINK_SERIAL ? kLineTimeAllowance * LineTimeMs(limit, m_hPort->Mode())
                                                     : qint64(m_nTimeoutMs);
  return QDeadlineTimer(transfer + qint64(m_nTimeoutMs));
}

// Reads the answer frame from its STX until the event character has come
// (then also what else is waiting), the time-out passes or the port fails.
// A command's wait gives way to a stop that waits (StopLine::CutsAnswerWait);
// the firmware loader's does not.
detail::ReadEnd CComPort::ReadSerialAnswer(QByteArray& received, bool givesWayToStop) {
  ReadRules rules;
  if (givesWayToStop) rules.cancel = [this] { return StopCutsAnswerWait(); };
  const char eventChar = m_cEventChar;
  rules.complete = [eventChar](const QByteArray& r) { return containsEventChar(r, eventChar); };
  rules.limit = kSerialReceiveLimit;
  rules.fromStx = true;
  return m_hPort->ReadUntil(received, QDeadlineTimer(m_nTimeoutMs), rules, m_bAbort);
}

// ---- Transactions ----

bool CComPort::Transact(const QByteArray& command, QString* answer, bool connectionRequired) {
  m_bAnswered = !m_bHeldForStop ? TransactOnLink(command, answer, connectionRequired) : FailHeldForStop();
  return m_bAnswered;
}

bool CComPort::FailHeldForStop() {
  m_nStatus = kFailedStatus;
  m_answerCut = AnswerCut::HeldForStop;
  return false;
}

bool CComPort::TransactOnLink(const QByteArray& command, QString* answer, bool connectionRequired) {
  m_answerCut = AnswerCut::None;
  if (m_nLinkKind == LINK_SERIAL && !m_bOpen) return false;
  if (m_nLinkKind != LINK_SERIAL && !m_bConnected && connectionRequired) return false;
  if (m_nLinkKind == LINK_SERIAL) {
    return m_nControllerType == CONTROLLER_ZRB_YKD
               ? TransactZrb(command, answer, connectionRequired)
               : TransactFramed(command, answer, connectionRequired);
  }
  if (m_nLinkKind == LINK_REMOTE_SERVER) return TransactRemote(command, answer, connectionRequired);
  return TransactEthernet(command, answer, connectionRequired);
}

// The answer ends at its end mark: what came after it in the same read is
// dropped. A second answer begun there, or no end mark at all, means the
// line is out of step: which answer is this command's cannot be told, so
// the transaction fails and the line settles before the next command.
// Answers are zero-terminated texts. False when nothing fit to hand back
// is left.
bool CComPort::KeepAnswerFrame(detail::LinkTransport& link, QByteArray& received, FrameEnd end) {
  const qsizetype length = AnswerFrameLength(received, end);
  const bool anotherBegun = length > 0 && received.indexOf(STX, length) >= 0;
  if (length > 0) link.DropAfterFrame(received, length);
  if (anotherBegun) link.MarkOutOfStepUncounted();
  else if (length == 0) link.MarkOutOfStep();
  if (anotherBegun) {
    m_nStatus = kFailedStatus;
    m_answerCut = AnswerCut::OutOfStep;
    return false;
  }
  cutAtFirstZero(received);
  if (!received.isEmpty()) return true;
  link.MarkOutOfStep();
  return false;
}

void CComPort::FinishAnswer(const QByteArray& frame, FrameEnd end, QString* answer) {
  m_nStatus = AnswerStatus(frame);
  if (answer) *answer = platform::fromCp1252(AnswerData(frame, m_bChecksum, end));
  m_bTimedOut = false;
}

bool CComPort::TransactFramed(const QByteArray& command, QString* answer, bool /*required*/) {
  if (!m_hPort->IsOpen()) return false;
  const QByteArray frame = BuildCommandFrame(m_strAddress, command, CommandChecksum(), FrameEnd::Etx);
  // A frame the send buffer cannot hold is refused, never cut short.
  if (frame.size() > kSendBufferSize) return false;
  bool repeat = false;
  if (!PurgeBeforeCommand(frame, repeat)) return FailUnsent();
  if (!WriteFrame(*m_hPort, frame, kEtxEnd)) return FailWrite();

  QByteArray& received = m_received;
  received.resize(0);
  const ReadEnd end = ReadSerialAnswer(received, true);
  if (end == ReadEnd::Overflow) return false;
  if (end == ReadEnd::Closed) return FailGone();
  if (GaveWayToStop(end)) {
    CancelPendingIo();
    return FailGaveWayToStop();
  }
  if (end != ReadEnd::Complete) {
    CancelPendingIo();
    m_bTimedOut = true;
    m_nStatus = kFailedStatus;
    return false;
  }
  if (!KeepAnswerFrame(*m_hPort, received, FrameEnd::Etx)) return false;
  if (repeat) m_hPort->MarkOutOfStep();
  FinishAnswer(received, FrameEnd::Etx, answer);
  return true;
}

// The device went away during the transaction: the link has closed it.
bool CComPort::FailGone() {
  m_nStatus = kFailedStatus;
  return false;
}

// The command's wait ended for a stop that has waited its short while (not
// for the program's end): the stop goes out next. The link did not time
// out, so m_bTimedOut stays as it was; the line is out of step, and a late
// answer is dropped while it settles before the next command.
bool CComPort::GaveWayToStop(ReadEnd end) const { return end == ReadEnd::Aborted && !m_bAbort.load(); }

bool CComPort::FailGaveWayToStop() {
  m_answerCut = AnswerCut::GaveWayToStop;
  m_bCutCommandUnsent = false;
  m_nStatus = kFailedStatus;
  return false;
}

// The line was settling before the command when a stop had waited its
// short while: the command did not go out, the stop goes first. Any other
// reason (the device went away, the program ends) fails as before.
bool CComPort::FailUnsent() {
  if (!m_bAbort.load() && ActiveTransport().IsOpen() && StopCutsAnswerWait()) {
    FailGaveWayToStop();
    m_bCutCommandUnsent = true;
  }
  return false;
}

bool CComPort::TransactZrb(const QByteArray& command, QString* answer, bool /*required*/) {
  if (!m_hPort->IsOpen()) return false;
  const QByteArray frame = BuildCommandFrame(m_strAddress, command, CommandChecksum(), FrameEnd::EtxCrLf);
  if (!m_bBlockSend && frame.size() > kSendBufferSize) return false;
  if (m_bReadUntilLf && StopCutsLongAnswer()) return FailStoppedBeforeStart();
  bool repeat = false;
  if (!PurgeBeforeCommand(frame, repeat)) return FailUnsent();
  if (m_bBlockSend) {
    if (!SendInBlocks(frame)) return false;
  } else if (!WriteFrame(*m_hPort, frame, kEtxCrLfEnd)) {
    return FailWrite();
  }

  QByteArray& received = m_received;
  received.resize(0);
  if (m_bReadUntilLf) {
    if (!ReadZrbUntilLf(received)) return false;
  } else {
    const ReadEnd end = ReadSerialAnswer(received, true);
    if (end == ReadEnd::Overflow) return false;
    if (end == ReadEnd::Closed) return FailGone();
    if (GaveWayToStop(end) && !m_bBlockSend) {
      EndZrbAnswerWait();
      return FailGaveWayToStop();
    }
    if (end != ReadEnd::Complete && !m_bBlockSend) {
      FailZrbTimeout();
      return false;
    }
    if (end != ReadEnd::Complete && (end != ReadEnd::TimedOut || !ReadLateFrameAnswer(received))) {
      FailBlockFrameUnanswered(!received.isEmpty());
      return false;
    }
  }
  // Reading until LF lasts for this one transaction, whatever its end.
  const bool kept = KeepAnswerFrame(*m_hPort, received, FrameEnd::EtxCrLf);
  m_bReadUntilLf = false;
  if (!kept) return false;
  if (repeat) m_hPort->MarkOutOfStep();
  FinishAnswer(received, FrameEnd::EtxCrLf, answer);
  return true;
}

// A stop was posted before this program receive began: the program is not
// asked for (the controller would send it while the stop waits), and the
// receive ends as stopped, which its requester is told.
bool CComPort::FailStoppedBeforeStart() {
  m_answerCut = AnswerCut::Stopped;
  m_nStatus = kFailedStatus;
  m_bReadUntilLf = false;
  return false;
}

// Long texts go out in pieces of 32 bytes, each handed whole and followed
// by a wait until the line has taken it; the progress bar follows the
// offset and a relay client gets one acknowledgement per pass, the final
// empty pass included. The frame is complete on the line before the answer
// wait begins. Only a line that takes nothing for a whole time-out (or the
// program's end) gives the frame up, ended early. The pace the line takes
// it at is published as it goes.
bool CComPort::SendInBlocks(const QByteArray& frame) {
  const int stallMs = static_cast<int>(m_nTimeoutMs);
  if (!m_hPort->PayOwedEnd(stallMs, m_bAbort)) return FailWrite();
  detail::LinePace pace;
  pace.Begin(m_hPort->NominalBytesPerSecond());
  PublishPace(pace);
  for (qsizetype offset = 0;; offset += kBlockPieceSize) {
    const QByteArray piece = offset < frame.size() ? frame.mid(offset, kBlockPieceSize) : QByteArray();
    if (!piece.isEmpty()) {
      detail::WriteEnd end = m_hPort->WriteTaken(piece, stallMs, m_bAbort, &pace);
      if (end == detail::WriteEnd::Whole) end = m_hPort->WaitTaken(stallMs, m_bAbort, pace, false);
      PublishPace(pace);
      if (end != detail::WriteEnd::Whole) return GiveUpBlockFrame(end, pace);
    }
    if (m_bRelayServer) tell(m_events.serverBlockAck);
    tell(m_events.progressPosition, static_cast<int>(offset));
    if (piece.isEmpty()) break;
    if (m_bAbort.load()) return GiveUpBlockFrame(detail::WriteEnd::Aborted, pace);
  }
  // The whole frame is in the device: it is never given up from here on.
  // A device that hides its queue is given the time its pace, or its
  // nominal rate, needs for the frame before the answer wait begins: a
  // device that filled holds what the far end has not read yet, and passes
  // it on at the pace it showed (LinePace), however far below the line's
  // rate. A stop waits for this as it waits for the frame: it would
  // follow the text in the device all the same, and the controller learns
  // of it no sooner than the text's end.
  const detail::WriteEnd end = m_hPort->WaitTaken(stallMs, m_bAbort, pace, true);
  PublishPace(pace);
  m_textUnseenUntil = QDeadlineTimer(pace.UnseenReaderMs(kSlowReaderShare));
  m_nTextListenMs = TextAnswerListenMs(pace);
  return end != detail::WriteEnd::Closed || FailGone();
}

bool CComPort::StopWaits() const { return m_waitBreaks.stopWaits && m_waitBreaks.stopWaits(); }

// How long, after a text is called unanswered, its answer is still taken
// for its own: the time the whole text needs at the slowest pace a line is
// taken to go (LinePace::kSlowestShare of its rate), and two time-outs.
qint64 CComPort::TextAnswerListenMs(const detail::LinePace& pace) const {
  const qint64 nominal = m_hPort->NominalBytesPerSecond();
  const qint64 slowest =
      nominal > 0 ? qint64(pace.HandedBytes()) * 1000 * detail::LinePace::kSlowestShare / nominal : 0;
  return slowest + 2 * qint64(m_nTimeoutMs);
}

void CComPort::PublishPace(const detail::LinePace& pace) {
  m_nFrameTakenBytes.store(pace.TakenBytes());
  m_nFrameBytesPerSecond.store(pace.BytesPerSecond());
}

// The frame is ended early, behind what of it the device holds, so that
// nothing after it can join it; the line may still answer the broken
// frame, so it settles before the next command.
bool CComPort::GiveUpBlockFrame(detail::WriteEnd end, const detail::LinePace& pace) {
  if (end == detail::WriteEnd::Closed) return FailGone();
  m_hPort->AbandonFrame(kEtxCrLfEnd, static_cast<int>(m_nTimeoutMs), m_bAbort, &pace);
  m_hPort->MarkOutOfStep();
  m_answerCut = AnswerCut::FrameGivenUp;
  m_bTimedOut = true;
  m_nStatus = kFailedStatus;
  m_bReadUntilLf = false;
  tell(m_events.progressRemove);
  return false;
}

// A frame (up to the send buffer) is handed whole or given up as a long
// one is; it goes only after the end a frame given up earlier still owes.
bool CComPort::WriteFrame(detail::LinkTransport& link, const QByteArray& frame, const QByteArray& endMark) {
  return WriteFrame(link, frame, endMark, static_cast<int>(m_nTimeoutMs));
}

bool CComPort::WriteFrame(detail::LinkTransport& link, const QByteArray& frame, const QByteArray& endMark,
                          int stallMs) {
  if (!link.PayOwedEnd(stallMs, m_bAbort)) return false;
  qsizetype handed = 0;
  const detail::WriteEnd end = link.WriteTaken(frame, stallMs, m_bAbort, nullptr, &handed);
  if (end == detail::WriteEnd::Whole) return true;
  // Given up before its first byte, the frame owes the line nothing.
  if (end != detail::WriteEnd::Closed && handed > 0) link.AbandonFrame(endMark, stallMs, m_bAbort);
  link.MarkOutOfStep();
  return false;
}

// The command did not get onto the line: the transaction fails as one
// whose answer did not come.
bool CComPort::FailWrite() {
  m_bReadUntilLf = false;
  if (!m_hPort->IsOpen()) return FailGone();
  m_bTimedOut = true;
  m_nStatus = kFailedStatus;
  return false;
}

// The announced size with room for its frame, between the floor and the
// ceiling.
qsizetype CComPort::LongAnswerLimit() const {
  const qsizetype expected = std::clamp<qsizetype>(m_nLongAnswerBytes, 0, kLongAnswerMaxAnnounced);
  return std::clamp(expected + kLongAnswerFrameRoom, kLongAnswerFloor, kLongAnswerCeiling);
}

// Collects a long answer from its STX until it ends with LF, or holds its
// end mark (ETX CR LF) with something after it. The time-out restarts when
// the answer begins and then with every program line's worth of bytes
// (LongAnswerRestartBytes), up to the overall deadline of the largest
// answer: bytes that trickle in and never form a line within a time-out
// are noise, and the wait ends at the time-out as it would on a silent
// line. The user's stop ends the wait sooner.
bool CComPort::ReadZrbUntilLf(QByteArray& received) {
  int count = 0;
  qsizetype searchFrom = 1;  // the end mark is looked for in new bytes only
  ReadRules rules;
  rules.complete = [&searchFrom](const QByteArray& r) {
    if (r.endsWith(LF)) return true;
    const qsizetype etx = r.indexOf(ETX, searchFrom);
    searchFrom = etx < 0 ? std::max<qsizetype>(1, r.size()) : etx;
    return etx >= 0 && AnswerFrameLength(r, FrameEnd::EtxCrLf) == etx + 3;
  };
  rules.limit = LongAnswerLimit();
  rules.fromStx = true;
  rules.restartMsOnData = static_cast<int>(m_nTimeoutMs);
  rules.restartAfterBytes = LongAnswerRestartBytes(LineCharactersPerSecond(m_hPort->Mode()), m_nTimeoutMs);
  rules.overall = OverallDeadline(rules.limit);
  rules.cancel = [this] { return StopCutsLongAnswer(); };
  rules.onChunk = [this, &count](const QByteArray& chunk) {
    count += static_cast<int>(chunk.size());
    tell(m_events.progressPosition, count);
    if (m_bRelayServer) tell(m_events.serverSendText, chunk);
  };
  const ReadEnd end = m_hPort->ReadUntil(received, QDeadlineTimer(m_nTimeoutMs), rules, m_bAbort);
  if (end == ReadEnd::Complete) return true;
  if (end == ReadEnd::TimedOut && rules.overall.hasExpired()) m_answerCut = AnswerCut::Deadline;
  if (end == ReadEnd::Aborted && !m_bAbort.load()) m_answerCut = AnswerCut::Stopped;
  m_bTimedOut = true;
  m_nStatus = kFailedStatus;
  m_bReadUntilLf = false;
  return false;
}

// The answer did not come: the line settles before the next command (a
// late answer is dropped there), as on the other families' lines. The port
// is not closed and reopened: closing drops what the device still holds
// of the frames handed to it, and where the device hides its queue that
// can never be known to be nothing; the next frame would then be read into
// a frame cut short. The answer wait ends at LF afterwards, as a reopen for
// the ZRB/YKD line set it.
void CComPort::FailZrbTimeout() {
  EndZrbAnswerWait();
  m_bTimedOut = true;
}

// An answer wait that ended without its answer, whatever ended it.
void CComPort::EndZrbAnswerWait() {
  CancelPendingIo();
  m_cEventChar = LF;
  m_nStatus = kFailedStatus;
  m_bReadUntilLf = false;
}

// The answer to a program text did not come within the time-out, and the
// controller may still be reading the text (a device that hides its queue
// holds kilobytes of it for a controller slower than the line). Nothing has
// gone out after it, so an answer that comes while the line settles, as it
// would before the next command anyway (quiet for a time-out, at most twice
// that), is the text's own: the send is not called failed when the
// controller took it after all. Where the device took the whole text
// without pushing back, nothing showed how slowly the controller reads it:
// the wait lasts, beyond that, as long as a controller reading at a
// fraction of the line's rate needs (kSlowReaderShare); a stop that waits
// ends that part of it, and the text's answer is then listened for while
// the line is idle.
bool CComPort::ReadLateFrameAnswer(QByteArray& received) {
  const qint64 usualMs = 2 * qint64(m_nTimeoutMs);
  const QDeadlineTimer usual(usualMs);
  ReadRules rules;
  rules.cancel = [this, usual] { return StopCutsAnswerWait() || (usual.hasExpired() && StopWaits()); };
  const char eventChar = m_cEventChar;
  rules.complete = [eventChar](const QByteArray& r) { return containsEventChar(r, eventChar); };
  rules.limit = kSerialReceiveLimit;
  rules.fromStx = true;
  rules.restartMsOnData = static_cast<int>(m_nTimeoutMs);
  const qint64 unseenMs = m_textUnseenUntil.remainingTime();
  rules.overall = QDeadlineTimer(std::max(usualMs, unseenMs));
  const QDeadlineTimer first(std::max<qint64>(m_nTimeoutMs, unseenMs));
  if (m_hPort->ReadUntil(received, first, rules, m_bAbort) != ReadEnd::Complete) return false;
  m_hPort->ForgetOutOfStep();
  return true;
}

// A program text went whole into the device and its answer did not come
// within the time-out: the controller may still be reading it (a device
// that hides its queue may hold kilobytes of it), or it may have stopped
// inside it. Nothing of it is dropped: the next frame follows it on the
// line, after the line has settled, and the requester learns that whether
// the controller took it all cannot be told.
//
// When nothing of its answer has come, the text owes the line exactly one
// answer frame, and nothing goes out behind it until the line has settled:
// an answer that comes while the line is idle or settles, within the
// text's listening time, is the text's, and the requester is told
// (LinkEvents::unansweredTextAnswered); the line is then in step.
void CComPort::FailBlockFrameUnanswered(bool answerBegun) {
  FailZrbTimeout();
  m_answerCut = AnswerCut::FrameUnanswered;
  tell(m_events.progressRemove);
  if (answerBegun) return;
  // The two waits each marked the line; the text owes one frame.
  m_hPort->ForgetOutOfStep();
  m_hPort->MarkOutOfStep();
  m_bEndTextListening.store(false);
  m_hPort->AwaitOwedAnswer(FrameEnd::EtxCrLf, QDeadlineTimer(m_nTextListenMs));
}

QDeadlineTimer CComPort::TextAnswerListenUntil() const { return m_hPort->OwedAnswerUntil(); }

// ---- Firmware transfers ----

// A raw transfer needs the serial port open, or the controller TCP link
// connected; otherwise the user is told so.
bool CComPort::RawLinkReady() {
  if (m_nLinkKind == LINK_SERIAL ? (m_bOpen && m_hPort->IsOpen())
                                  : (m_bConnected && m_sockController->IsOpen()))
    return true;
  tell(m_events.message, m_nLinkKind == LINK_SERIAL ? text::kComNotOpen : text::kNotConnected);
  return false;
}

// Drops stale input of the raw link and hands back the device to write to.
detail::LinkTransport* CComPort::PrepareRawSend() {
  if (m_nLinkKind == LINK_SERIAL) {
    PurgeInput();  // a failed purge is no reason not to send
    return m_hPort.get();
  }
  m_sockController->Drain(SettleMs(), m_bAbort);
  return m_sockController.get();
}

void CComPort::FailRawWait(ReadEnd end) {
  if (end == ReadEnd::TimedOut) m_bTimedOut = true;
}

bool CComPort::SendRaw(const QByteArray& data, bool noWait) {
  if (m_bHeldForStop) return FailHeldForStop();
  if (!RawLinkReady()) return false;
  // The relay client has no raw path: nothing could go out.
  if (m_nLinkKind == LINK_REMOTE_SERVER) return false;
  if (data.size() > kSendBufferSize) return false;
  detail::LinkTransport* device = PrepareRawSend();
  if (!device->Write(data, QDeadlineTimer(m_nTimeoutMs), m_bAbort)) return false;
  if (noWait) return true;

  QByteArray received;
  ReadRules rules;
  rules.complete = [](const QByteArray& r) {
    return r.endsWith(ACK) || r.endsWith(ETX) || r.endsWith(NAK);
  };
  rules.limit = m_nLinkKind == LINK_SERIAL ? kSerialReceiveLimit : kTcpReceiveLimit;
  rules.restartMsOnData = static_cast<int>(m_nTimeoutMs);
  rules.overall = OverallDeadline(rules.limit);
  const ReadEnd end = device->ReadUntil(received, QDeadlineTimer(m_nTimeoutMs), rules, m_bAbort);
  if (end != ReadEnd::Complete) {
    FailRawWait(end);
    return false;
  }
  return !received.endsWith(NAK);
}

bool CComPort::SendBinary(const QByteArray& bytes, QString* answer, char endChar, bool noWait) {
  if (m_bHeldForStop) return FailHeldForStop();
  if (!m_bOpen || !m_hPort->IsOpen()) {
    tell(m_events.message, text::kComNotOpen);
    return false;
  }
  if (!PurgeInput()) return false;
  if (!m_hPort->Write(bytes, QDeadlineTimer(m_nTimeoutMs), m_bAbort)) return false;
  WaitTransmitEmpty(static_cast<int>(m_nTimeoutMs));

  QByteArray received;
  ReadRules rules;
  rules.complete = [endChar, noWait](const QByteArray& r) { return !noWait && r.contains(endChar); };
  rules.limit = kSerialReceiveLimit;
  rules.restartMsOnData = noWait ? 0 : static_cast<int>(m_nTimeoutMs);
  rules.overall = OverallDeadline(rules.limit);
  // Without a wait only what has already come is taken.
  rules.takeWhatHasCome = noWait;
  const ReadEnd end = m_hPort->ReadUntil(received, QDeadlineTimer(noWait ? 0 : m_nTimeoutMs), rules, m_bAbort);
  if (end != ReadEnd::Complete) {
    FailRawWait(end);
    return false;
  }
  if (answer) *answer = platform::fromCp1252(received);
  return true;
}

bool CComPort::TransactLong(const QByteArray& command, QString* answer) {
  m_answerCut = AnswerCut::None;
  if (m_bHeldForStop) return FailHeldForStop();
  if (!m_bOpen || !m_hPort->IsOpen()) {
    tell(m_events.message, text::kComNotOpen);
    return false;
  }
  const QByteArray frame = BuildCommandFrame(m_strAddress, command, true, FrameEnd::EtxCrLf);
  if (frame.size() > kLongSendBufferSize) return false;
  if (!PurgeInput()) return false;
  // Only the serial line carries long transactions.
  if (m_nLinkKind != LINK_SERIAL) return false;
  if (!WriteFrame(*m_hPort, frame, kEtxCrLfEnd)) return FailWrite();

  QByteArray& received = m_received;
  received.resize(0);
  const ReadEnd end = ReadSerialAnswer(received, false);
  if (end == ReadEnd::Overflow) return false;
  if (end != ReadEnd::Complete) {
    m_nStatus = kFailedStatus;
    return false;
  }
  // The firmware jobs read what the loader said as it came, frame
  // characters included: a loader may answer with more than one frame in
  // one read, and all of it is its answer. Only line noise before the
  // first STX has been dropped.
  cutAtFirstZero(received);
  if (received.isEmpty()) return false;
  // The reply's status is this answer's, never one a command before left.
  m_nStatus = AnswerStatus(received);
  if (answer) *answer = platform::fromCp1252(received);
  return true;
}

// ---- Controller TCP ----

bool CComPort::TransactEthernet(const QByteArray& command, QString* answer, bool /*required*/) {
  if (!m_bConnected || !m_sockController->IsOpen()) {
    m_nStatus = kFailedStatus;
    return false;
  }
  const QByteArray frame = BuildCommandFrame(m_strAddress, command, CommandChecksum(), FrameEnd::Etx);
  if (frame.size() > kSendBufferSize) {
    m_nStatus = kFailedStatus;
    return false;
  }
  // A late answer to an earlier command must not pass for this one; a peer
  // that floods is drained only so far, and the command goes out anyway.
  detail::TcpTransport& socket = *m_sockController;
  if (!socket.Drain(SettleMs(), m_bAbort)) {
    m_nStatus = kFailedStatus;
    return FailUnsent();
  }
  QByteArray& received = m_received;
  received.resize(0);
  ReadRules rules;
  rules.complete = [](const QByteArray& r) { return r.contains(ETX); };
  rules.limit = kTcpReceiveLimit;
  rules.fromStx = true;
  rules.cancel = [this] { return StopCutsAnswerWait(); };
  ReadEnd end = socket.IsOpen() ? ReadEnd::TimedOut : ReadEnd::Closed;
  if (WriteFrame(socket, frame, kEtxEnd))
    end = socket.ReadUntil(received, QDeadlineTimer(m_nTimeoutMs), rules, m_bAbort);
  else if (!socket.IsOpen())
    end = ReadEnd::Closed;
  if (GaveWayToStop(end)) return FailGaveWayToStop();
  if (end != ReadEnd::Complete) {
    m_nStatus = kFailedStatus;
    if (end != ReadEnd::Overflow && end != ReadEnd::Closed) m_bTimedOut = true;
    return false;
  }
  if (!KeepAnswerFrame(socket, received, FrameEnd::Etx)) {
    m_nStatus = kFailedStatus;
    return false;
  }
  FinishAnswer(received, FrameEnd::Etx, answer);
  return true;
}

bool CComPort::TransactRemote(const QByteArray&, QString*, bool) {
  // No relay-server client is built into the link.
  m_nStatus = kFailedStatus;
  return false;
}

ConnectResult CComPort::ConnectController(const QString& address, const QString& portText) {
  if (m_bOpen) OpenClose({}, {}, false, ETX);
  DisconnectController();
  m_strControllerAddress = address;
  m_strControllerPort = portText;
  const ConnectResult result = m_sockController->Connect(
      address, PortNumberFromText(portText), static_cast<int>(m_nTimeoutMs), m_bAbort);
  m_bConnected = result.connected;
  if (m_bConnected) m_bLost = false;
  tell(m_events.connectionChanged, m_bConnected);
  return result;
}

// Our own close is not the peer's: no message, but the connection pane
// shows it.
void CComPort::DisconnectController() {
  m_sockController->Close();
  if (std::exchange(m_bConnected, false)) tell(m_events.connectionChanged, false);
}

void CComPort::SetEndBy(QDeadlineTimer endBy) {
  m_hPort->SetEndBy(endBy);
  m_sockController->SetEndBy(endBy);
}

bool CComPort::ReleaseDevices(QDeadlineTimer until) {
  const bool socketSent = m_sockController->CloseBy(until);
  if (std::exchange(m_bConnected, false)) tell(m_events.connectionChanged, false);
  const bool portSent = m_hPort->CloseBy(until);
  m_bOpen = false;
  return socketSent && portSent;
}

}  // namespace comlink
