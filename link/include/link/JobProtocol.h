#pragma once
// The job protocol between the windows and the communication worker: the
// request kinds (thread messages) and reply kinds (window messages) with their
// historical numbers, the job status values, the link kinds, the controller
// families and the two string arrays of a job.
//
// A job is one request for many commands: element 0 of a JobRequest is the
// job name, elements 1..n the command texts (a command may be empty). The
// worker answers with a JobReply: the job name, then one answer per command it
// handled, in command order, and a status byte:
//   JOB_STATUS_NONE        the last command was empty (nothing was sent for it)
//   JOB_STATUS_ACK / _NAK  the status byte of the last answer (any other byte
//                          the controller sends is passed on unchanged)
//   JOB_STATUS_LINK_ERROR  a transaction failed or fewer answers than commands
// Receivers check the status before they index answers.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <utility>

namespace comlink {

// Requests to the worker ("thread messages").
inline constexpr unsigned UM_COMTHREAD_OPEN_PORT = 0x432;
inline constexpr unsigned UM_COMTHREAD_SINGLE_CMD = 0x433;
inline constexpr unsigned UM_COMTHREAD_IFACE_INFO = 0x434;
inline constexpr unsigned UM_COMTHREAD_SEARCH = 0x435;
inline constexpr unsigned UM_COMTHREAD_JOB = 0x436;
inline constexpr unsigned UM_COMTHREAD_QUIT = 0x437;
inline constexpr unsigned UM_COMTHREAD_AXIS_INFO = 0x438;
inline constexpr unsigned UM_COMTHREAD_QTV_FIRMWARE = 0x439;
inline constexpr unsigned UM_COMTHREAD_ERASE_INDEXER = 0x43A;
inline constexpr unsigned UM_COMTHREAD_DELAY = 0x43B;
inline constexpr unsigned UM_COMTHREAD_LONG_JOB = 0x43C;
inline constexpr unsigned UM_COMTHREAD_ZRB_BIOS = 0x43D;

// Replies and notifications the worker sends to windows (besides the
// UM_COMTHREAD_JOB, _AXIS_INFO, _DELAY and _LONG_JOB replies, which keep the
// number of their request).
inline constexpr unsigned UM_SERVER_BLOCK_ACK = 0x417;
inline constexpr unsigned UM_SERVER_SEND_TEXT = 0x418;
inline constexpr unsigned UM_SOCKET_CONNECTED = 0x419;
inline constexpr unsigned UM_PORT_OPENED = 0x464;
inline constexpr unsigned UM_SINGLE_CMD_REPLY = 0x465;
inline constexpr unsigned UM_IFACE_INFO_REPLY = 0x466;
inline constexpr unsigned UM_SEARCH_REPLY = 0x467;

// Job status values (the reply's status byte).
inline constexpr unsigned char JOB_STATUS_NONE = 0;
inline constexpr unsigned char JOB_STATUS_ACK = 6;
inline constexpr unsigned char JOB_STATUS_NAK = 21;
inline constexpr unsigned char JOB_STATUS_LINK_ERROR = 255;

// Which path a transaction takes.
inline constexpr int LINK_SERIAL = 0;
inline constexpr int LINK_REMOTE_SERVER = 1;
inline constexpr int LINK_CONTROLLER_TCP = 2;

// Controller families (stored as Settings \ StrgType).
inline constexpr int CONTROLLER_ZRB_YKD = 0;
inline constexpr int CONTROLLER_QTV = 1;
inline constexpr int CONTROLLER_WXP = 2;

// Element 0 the job name, then one command text per transaction. Posted as a
// std::unique_ptr: the worker owns it from the moment it is posted.
using JobRequest = QStringList;
// Element 0 the job name, then one answer per command handled. A receiver
// gets it by const reference for the duration of its handler and copies what
// it keeps. Besides the answers it carries the status byte of each answer
// (the job's status is only that of the last one), so a receiver sees a
// controller's refusal of any command of the job.
// Why a failed job failed, where the serial device went away: during this
// job (the receiver that reports losses tells the user), or before it (the
// user has been told already).
enum class LinkLoss { None, DuringThisJob, Earlier };
// Why an answer was not taken: a long answer (read until LF) had not ended
// when its overall deadline passed (a peer that trickles or never ends its
// text; the user is told), or the user's stop ended its wait (nothing more
// is said); or two answers came in one read, so the line was out of step
// and which one was this command's could not be told (the user is told);
// or a long frame written in pieces was given up, the line having taken
// nothing of it for a whole time-out: it was ended early, so the controller
// rejects it, and the requester tells the user what that leaves; or such a
// frame went whole to the device but its answer came neither within the
// time-out nor while the line settled after it (the device may still hold
// part of it for a controller that reads slowly, and it is not dropped),
// so the requester cannot tell whether the controller took all of it and
// tells the user so; or a stop that had waited its short while went out
// first, so any other command's answer was not waited for, or the command
// did not go out at all: nothing failed on the link (no time-out), the
// command simply has no answer, and its requester goes on as it does after
// a reply (a poll polls again). Its late answer, if it comes, is dropped
// while the line settles before the next command. Or the command was not
// sent because a stop at its address is not confirmed: the stop's own text
// tells the user, and a requester goes on as after a cut. Or a stop went
// out between two commands of the job, which ended there: its commands
// after the stop were not sent (the user's stop is the last word on the
// line until the user gives a new command); a requester goes on as after
// a cut, and a transfer's receiver tells the user what was not done. The
// same word refuses, unsent, the next job of a chain (a job posted from
// the reply of the one before) when the user's stop came between its jobs
// (src/StopChains.h). Or,
// on a stop job's own reply, the controller has not confirmed one of its
// stops: the link has told the user already (what may still move, how it
// goes on), so the requester says nothing more and keeps its window.
enum class AnswerCut {
  None,
  Deadline,
  Stopped,
  OutOfStep,
  FrameGivenUp,
  FrameUnanswered,
  GaveWayToStop,
  HeldForStop,
  EndedForStop,
  StopNotConfirmed
};

// The command or job yielded to a stop (it was cut for one, held back for
// one, or ended where one went out): nothing failed on the link.
inline bool YieldedToStop(AnswerCut cut) {
  return cut == AnswerCut::GaveWayToStop || cut == AnswerCut::HeldForStop || cut == AnswerCut::EndedForStop;
}

class JobReply : public QStringList {
 public:
  using QStringList::QStringList;
  JobReply() = default;
  // A reply without statuses (the firmware results, replies built by hand);
  // implicit, so a plain string list still serves where a reply is taken.
  JobReply(const QStringList& list) : QStringList(list) {}
  JobReply(QStringList&& list) : QStringList(std::move(list)) {}

  // Status byte of answer i (0-based, the answer being element i + 1):
  // JOB_STATUS_ACK, _NAK (or any other byte the controller sent), or
  // JOB_STATUS_NONE for an empty command. A reply built without statuses
  // (by hand, or by a reply kind that has none) has an empty list.
  QByteArray m_answerStatus;

  // Set on a failed job when the serial device is gone (LinkLoss above).
  LinkLoss m_linkLoss = LinkLoss::None;
  // Set on a failed job whose last answer was cut off or not taken
  // (AnswerCut above).
  AnswerCut m_answerCut = AnswerCut::None;
  // The command of a failed job that got no answer (the one after the
  // last answer), as it was posted; empty when none failed or none was
  // tried. A text about the failure names it.
  QString m_failedCommand;
  // The transfer this job belongs to was ended (the user quit during it):
  // the job stopped after the command that was on the wire, and the
  // commands after the last answer were not sent. Nothing failed; the
  // status is that of a job cut short (JOB_STATUS_LINK_ERROR).
  bool m_bCancelled = false;
  // The serial device went away during this job and the worker said
  // nothing of it: its receiver asked to tell the user itself
  // (ReplyTarget::ReportLinkLoss), in its own box.
  bool m_bLossLeftToReceiver = false;

  // The 0-based index of the first answer whose status is neither ACK nor
  // NONE, or -1 when every answer with a status was acknowledged. (Replies
  // compare by their answers only, as string lists do.)
  qsizetype FirstRefusedAnswer() const {
    for (qsizetype i = 0; i < m_answerStatus.size(); ++i) {
      const auto status = static_cast<unsigned char>(m_answerStatus.at(i));
      if (status != JOB_STATUS_ACK && status != JOB_STATUS_NONE) return i;
    }
    return -1;
  }
};

// A new request with the job name and the commands, ready to post.
inline std::unique_ptr<JobRequest> MakeJobRequest(const QString& jobName,
                                                  std::initializer_list<QString> commands = {}) {
  auto request = std::make_unique<JobRequest>();
  request->reserve(static_cast<qsizetype>(commands.size()) + 1);
  request->append(jobName);
  for (const QString& command : commands) request->append(command);
  return request;
}

}  // namespace comlink
