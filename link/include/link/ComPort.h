#pragma once
// CComPort: the controller link. It puts one command text on the wire to the
// controller, framed for the family and link kind, waits for the answer up to
// the time-out and cuts it into a status byte and data. The serial line and
// the controller's Ethernet port are two transports with one interface
// (link/src/LinkTransport.h): a transaction is one write and a poll/read
// loop on the worker thread; between transactions whatever a peer sends is
// dropped, keeping at most a small fixed amount, and a device that goes away
// closes the link at once.
//
// The worker thread owns the one link object that talks to the controller
// and is the only thread that calls it or touches its fields; windows change
// its switches through the worker's queue (CComThread::Set...) and read the
// worker's mirror of them (CComThread::State).
//
// An answer begins at its STX and ends at its end mark: bytes before it are
// line noise and bytes after it belong to no command, both dropped and
// counted, so neither noise nor the late tail of an answer that timed out
// becomes an answer. After a transaction that failed, the next command
// waits until the line has been quiet for the time-out, so that a late
// answer is dropped rather than taken for the next command's; a port
// reopened at another rate starts in step, since what the controller sends
// late at the old rate cannot form an answer at the new one. Every wait
// has an overall deadline: a wait that restarts with every arrival ends at
// the latest when the line has had twice the time the largest answer
// needs, plus the time-out.

#include "link/ControllerSocket.h"
#include "link/Frames.h"
#include "link/JobProtocol.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace comlink {

namespace detail {
enum class ReadEnd;
enum class WriteEnd;
class LinePace;
struct ReadRules;
struct InputCounters;
class LinkTransport;
class SerialTransport;
class TcpTransport;
class StopLine;
struct AnswerPlacement;
}

// What the link tells its surroundings while a transaction runs. The worker
// turns each into a queued notification of the UI thread; unset ones are
// skipped.
struct LinkEvents {
  std::function<void(int)> progressPosition;               // block send / read-until-LF
  std::function<void()> progressRemove;                    // ZRB/YKD block send timed out
  std::function<void()> serverBlockAck;                    // UM_SERVER_BLOCK_ACK
  std::function<void(const QByteArray&)> serverSendText;   // UM_SERVER_SEND_TEXT
  std::function<void(bool connected)> connectionChanged;   // controller socket state
  std::function<void()> serialPortLost;                    // the serial device went away
  std::function<void(unsigned stringId)> message;          // a plain message box
  // The answer (its status byte) of a program text whose transaction
  // failed unanswered (AnswerCut::FrameUnanswered) came afterwards, while
  // the line was idle or settled and before anything else went out, or as
  // the first frame a stop's exchange read behind the text.
  std::function<void(unsigned char status)> unansweredTextAnswered;
};

// How fast the line takes the frame being written in pieces, for the
// user: the bytes it has taken so far and its pace (0: not known yet).
struct FramePace {
  qint64 takenBytes = 0;
  qint64 bytesPerSecond = 0;
};

class CComPort {
 public:
  // Fixed buffers of the link: a frame longer than the send buffer goes out
  // only in block mode, and answers longer than the receive limits fail.
  static constexpr qsizetype kSendBufferSize = 1024;
  static constexpr qsizetype kSerialReceiveLimit = 65535;
  static constexpr qsizetype kTcpReceiveLimit = 4095;
  static constexpr qsizetype kBlockPieceSize = 32;
  static constexpr qsizetype kLongSendBufferSize = 8192;

  CComPort();
  ~CComPort();
  CComPort(const CComPort&) = delete;
  CComPort& operator=(const CComPort&) = delete;

  // Toggles the serial port: closes it when it is open, opens it otherwise
  // with the mode text and event character. Both texts are stored, also on a
  // close. The flag is not used.
  bool OpenClose(const QString& portName, const QString& settings, bool unused, char eventChar);
  // The byte that ends the wait for a serial answer (0: any byte).
  bool SetEventChar(char eventChar);

  // One command and its answer over the current link kind; the status byte
  // is left in m_nStatus.
  bool Transact(const QByteArray& command, QString* answer, bool connectionRequired);
  bool TransactFramed(const QByteArray& command, QString* answer, bool connectionRequired);
  bool TransactZrb(const QByteArray& command, QString* answer, bool connectionRequired);
  bool TransactEthernet(const QByteArray& command, QString* answer, bool connectionRequired);
  bool TransactRemote(const QByteArray& command, QString* answer, bool connectionRequired);

  // Firmware transfers. SendRaw puts the bytes on the serial line or the
  // controller TCP link as they are and waits (unless noWait) until the
  // answer ends with ACK or ETX; a NAK fails at once. SendBinary writes raw
  // bytes on the serial line, waits until they have gone out and then
  // (unless noWait) until the answer holds endChar. Both restart their
  // time-out with every byte that arrives, up to their overall deadline.
  // TransactLong sends a command framed with checksum and CR LF on the
  // serial line and hands back the whole text of the read that brought the
  // event character, frame characters and any further frame included; the
  // status byte of its first frame goes to m_nStatus. A link that is not
  // open shows "COM not open" / "Not Connected".
  bool SendRaw(const QByteArray& data, bool noWait);
  bool SendBinary(const QByteArray& bytes, QString* answer, char endChar, bool noWait);
  bool TransactLong(const QByteArray& command, QString* answer);

  // Controller TCP: closes the serial port and any earlier socket, then
  // connects (waiting up to m_nTimeoutMs). Sets m_bConnected.
  ConnectResult ConnectController(const QString& address, const QString& portText);
  void DisconnectController();

  // Drops pending port input (quit and serial time-outs). Queued output
  // stays: dropping it would cut a frame that the next one then joins.
  // Nothing drops it, nor closes the port, after a time-out.
  void CancelPendingIo();
  // The program ends: from now on every wait on the wire (a write the line
  // is slow to take, an end mark owed, an answer) ends by then.
  void SetEndBy(QDeadlineTimer endBy);
  // Closes the socket and the port as the worker ends; each waits for what
  // was handed to it to go out, at most until `until`, and neither drops
  // any of it. False when some was still on its way then.
  bool ReleaseDevices(QDeadlineTimer until);
  // What the peer of the current link kind has sent, counted by the link.
  const detail::InputCounters& InputCounters() const;
  // The serial port's baud rate (0 when closed).
  qint32 SerialBaudRate() const;
  // The frame being written in pieces (any thread).
  FramePace FramePaceNow() const { return {m_nFrameTakenBytes.load(), m_nFrameBytesPerSecond.load()}; }
  // Until when the answer of a program text reported unanswered is
  // listened for (LinkEvents::unansweredTextAnswered); expired when it is
  // not. A command posted meanwhile waits for that answer before it goes
  // out behind the text, at most until then.
  QDeadlineTimer TextAnswerListenUntil() const;
  // The user sends the program again: the command waiting for the old
  // text's answer waits no longer than a settle (any thread).
  void EndTextAnswerListening() { m_bEndTextListening.store(true); }

  // ---- Fields (the worker thread only) ----
  std::unique_ptr<detail::SerialTransport> m_hPort;
  bool m_bOpen = false;
  // The serial device went away; cleared when a port opens or the
  // controller TCP link connects.
  bool m_bLost = false;
  unsigned m_nLosses = 0;  // serial devices gone since the start
  bool m_bTimedOut = false;
  unsigned char m_nStatus = 0;
  QByteArray m_strAddress;
  unsigned m_nTimeoutMs = 5000;
  int m_nPollIntervalMs = 500;
  QString m_strPortName;
  QString m_strSettings;
  // Why the last serial open failed, for the user (empty: it worked, or
  // the system's reason is all there is).
  QString m_strOpenError;
  bool m_bBlockSend = false;
  bool m_bReadUntilLf = false;
  // The size the requester expects of a read-until-LF answer (0: none
  // given); it widens the answer's limit and deadline up to a ceiling.
  qsizetype m_nLongAnswerBytes = 0;
  // The limit of a read-until-LF answer, in bytes.
  qsizetype LongAnswerLimit() const;
  int m_nLinkKind = LINK_SERIAL;
  std::unique_ptr<detail::TcpTransport> m_sockController;
  bool m_bConnected = false;
  // The controller the TCP link was last connected to, as the user gave it.
  QString m_strControllerAddress;
  QString m_strControllerPort;
  bool m_bRelayServer = false;
  bool m_bChecksum = false;

  // The port's event character and the controller family the serial
  // transactions frame for.
  char m_cEventChar = ETX;
  int m_nControllerType = CONTROLLER_WXP;
  // Set from any thread to give up the wait of the running transaction
  // (shutdown); the transaction then fails.
  std::atomic<bool> m_bAbort{false};
  // What the worker's waits give way to, asked from inside every wait
  // (unset: nothing): a long answer (read until LF) ends at once, and one
  // not begun is not asked for (a stop waits, or the transfer's cancel);
  // any other answer wait, and a settle, ends (a stop has waited its
  // short while).
  // stopWaits: a stop is queued (the part of a program text's answer wait
  // that is for a controller far slower than the line ends for it).
  struct WaitBreaks {
    std::function<bool()> longAnswer;
    std::function<bool()> answerWait;
    std::function<bool()> stopWaits;
  };
  WaitBreaks m_waitBreaks;
  // The last transaction got its answer (the link answers).
  bool m_bAnswered = false;
  // While on, a serial command that repeats, frame for frame, the one whose
  // answer is missing (the bus search asks each address first as it asked
  // the last) takes that answer as its own if it comes late: it answers the
  // same question, so the line does not settle before it. Its own answer
  // may then still come: after an answer the line is out of step again.
  void SetRepeatTakesLateAnswer(bool on);
  // Lets a line out of step settle now, at the time-out, so that the next
  // command, whatever its time-out, finds it in step.
  void SettleLine();
  // ---- Stop frames (ComPortStops.cpp) ----
  // A stop's commands go out one after the other, and their answers are
  // counted as they come rather than each taken as the next command's.
  // Whether the line is in step afterwards is decided here, by the same
  // rule as for any transaction: an exchange that did not get exactly the
  // answers it was owed leaves the line out of step.
  struct AnswerFrame {
    unsigned char status = 0;
    QString data;
    // How many frames of the exchange had been written when it was read.
    size_t writtenBefore = 0;
  };
  // Begins an exchange. settle: a line out of step first falls quiet, as
  // before any command (a stop sent again; one that does not fall quiet
  // stays out of step, and the stop goes all the same); without it the
  // frames go at once (a new stop) and what an earlier command still owes
  // is counted.
  // Returns how many answers an earlier command may still send first (0 on
  // a line in step; none when that is not known), or false in
  // `mayGo` when nothing may go (the settle gave way, the device is gone).
  std::optional<size_t> BeginStopExchange(bool settle, bool& mayGo);
  // Hands the stop's frame to the line; false when the line did not take
  // it within stallMs.
  bool WriteStopFrame(const QByteArray& command, const QByteArray& address, int stallMs);
  // Whether all the line owes is answers of this stop's own frame (it went
  // out unanswered, and nothing else went after it): sent again, it needs
  // no settle, and any of its answers that comes is that frame's.
  bool OwesOnlyAnswersOf(const QByteArray& command, const QByteArray& address) const;
  static bool InputWaiting(const detail::LinkTransport& link);
  // Adds the answer frames that come, in order, until `frames` holds
  // `wanted`, the deadline passes or `givesWay` says so.
  void CollectAnswerFrames(std::vector<AnswerFrame>& frames, size_t wanted, QDeadlineTimer until,
                           const std::function<bool()>& givesWay = {});
  // What the caller knows of the answers of the frames it wrote.
  struct AnswerKinds {
    // Whether a frame could answer one of them (unset: any frame could).
    std::function<bool(const AnswerFrame&)> couldBeAnswer;
    // None of their answers carries data.
    bool carryNoData = false;
    // The one frame whose answers alone the line owed went again without a
    // settle (OwesOnlyAnswersOf said so before it went).
    bool resend = false;
  };
  // The exchange is over: the frames read are placed on the frames written
  // and the line's step is judged by the one rule for it
  // (detail::PlaceAnswers, src/AnswerPlacement.h), and the line is left
  // owing what that says. Returns the placement.
  detail::AnswerPlacement EndStopExchange(const AnswerKinds& kinds);
  // The last settle on the link in use ended while the peer still sent:
  // the line carries frames nobody asked for, and no answer confirms a
  // stop until it has been quiet (LinkTransport::Unquiet).
  bool LineUnquiet();
  // Before a stop is sent again: a line out of step on the link in use
  // where nothing has come since its last frame went out is in step once
  // it has been quiet from that frame on for a time-out and then a second
  // (at most two time-outs): the settle's silence counted from the frame,
  // not from the end of its wait (LinkTransport::SettleIfQuiet). Returns
  // whether it is in step now.
  bool SettleStopLineIfQuiet();
  // The serial port is open, or the controller connected.
  bool LinkUp() const;
  // Whether commands on this link carry a checksum.
  bool CommandChecksum() const;
  // Why the last failed transaction's answer was cut off or not taken.
  AnswerCut m_answerCut = AnswerCut::None;
  // With AnswerCut::GaveWayToStop: the command never went out (the line
  // was still settling before it when the stop had waited its short
  // while); false when it went and only its answer was not waited for.
  bool m_bCutCommandUnsent = false;
  // Set by the worker around a job that must not reach the line (a stop
  // at its address is not confirmed): every transaction fails unsent.
  bool m_bHeldForStop = false;
  LinkEvents m_events;

  // A command the worker refuses before it goes, for a stop the user gave
  // after it: it counts as having given way to that stop, unsent.
  void RefuseUnsentForStop() {
    FailGaveWayToStop();
    m_bCutCommandUnsent = true;
  }

 private:
  // The answer of the running transaction; kept, so its buffer is reused.
  QByteArray m_received;
  // SetRepeatTakesLateAnswer, and the last serial command frame written
  // while it is on.
  bool m_bRepeatTakesLateAnswer = false;
  QByteArray m_lastFrame;
  std::atomic<qint64> m_nFrameTakenBytes{0};
  std::atomic<qint64> m_nFrameBytesPerSecond{0};

  bool OpenPort(const QString& portName, const QString& settings, char eventChar);
  void ClosePort();
  int SettleMs() const;
  bool PurgeInput();
  bool PurgeBeforeCommand(const QByteArray& frame, bool& repeat);
  detail::ReadEnd ReadSerialAnswer(QByteArray& received, bool givesWayToStop);
  bool StopCutsAnswerWait() const;
  bool StopCutsLongAnswer() const;
  bool TransactOnLink(const QByteArray& command, QString* answer, bool connectionRequired);
  bool FailHeldForStop();
  void OnSerialLost();
  void OnControllerLost();
  void WaitTransmitEmpty(int timeoutMs);
  bool WriteFrame(detail::LinkTransport& link, const QByteArray& frame, const QByteArray& endMark);
  bool WriteFrame(detail::LinkTransport& link, const QByteArray& frame, const QByteArray& endMark, int stallMs);
  detail::LinkTransport& ActiveTransport();
  // The end mark of the answer frames on the link in use.
  FrameEnd AnswerEnd() const;
  // Answer bytes of a stop exchange beyond the frames taken so far.
  QByteArray m_stopInput;
  struct StopExchange {
    std::optional<size_t> owedBefore;
    // The frame whose answers alone the line owed before (empty: none).
    QByteArray owedFrameBefore;
    // The frame written, while every frame written was this one.
    QByteArray frame;
    bool oneFrame = true;
    size_t written = 0;
    // The answer frames read, in order.
    std::vector<AnswerFrame> read;
    // The first frame is the answer a program text still owes.
    bool textAnswerFirst = false;
  };
  StopExchange m_stopExchange;
  bool FailWrite();
  bool SendInBlocks(const QByteArray& frame);
  // How long a text reported unanswered is listened for (TextAnswerListenMs).
  qint64 m_nTextListenMs = 0;
  std::atomic<bool> m_bEndTextListening{false};
  qint64 TextAnswerListenMs(const detail::LinePace& pace) const;
  // Where the device took the whole text without pushing back, the answer
  // wait allows for a controller that reads it at this share of the
  // line's rate: until then, counted from its first byte.
  static constexpr qint64 kSlowReaderShare = 6;
  QDeadlineTimer m_textUnseenUntil{0};
  bool StopWaits() const;
  bool GiveUpBlockFrame(detail::WriteEnd end, const detail::LinePace& pace);
  void PublishPace(const detail::LinePace& pace);
  bool ReadZrbUntilLf(QByteArray& received);
  void FailZrbTimeout();
  void EndZrbAnswerWait();
  bool ReadLateFrameAnswer(QByteArray& received);
  void FailBlockFrameUnanswered(bool answerBegun);
  bool KeepAnswerFrame(detail::LinkTransport& link, QByteArray& received, FrameEnd end);
  void FinishAnswer(const QByteArray& frame, FrameEnd end, QString* answer);
  bool FailGone();
  bool GaveWayToStop(detail::ReadEnd end) const;
  bool FailGaveWayToStop();
  bool FailUnsent();
  bool FailStoppedBeforeStart();
  QDeadlineTimer OverallDeadline(qsizetype limit) const;
  bool RawLinkReady();
  detail::LinkTransport* PrepareRawSend();
  void FailRawWait(detail::ReadEnd end);
};

}  // namespace comlink
