// The QTV program chains (job names "QTV_PROG_..."):
//   send     SEND_1 {IFR} -> SEND_2 {QP<name> S<length>} -> SEND_3 {block} ...
//            -> for each further queued program SEND_1 {S} -> ... -> SEND_END {IFL}
//   replace  SEND_2 answers "E", the user agrees: SEND_OVR {IP1} {IP2} ... until
//            NAK, the other programs read back (RCV_1 ... RCV_4 into the queue),
//            SEND_1 {QDP*.*}, then the send of the whole queue, new program first
//   receive  RCV_1 {QPE | S} -> RCV_2 {QP<name> R} -> RCV_3 {J} ... (until a line
//            holds EOT) -> RCV_4 {J} -> next name or end
//   delete   DEL_1 {QPE} {IP1} ... until NAK -> the kept programs read back and
//            sent again as in a replacement; none kept: DEL_2 {QDP*.*}
// Once "QDP*.*" has gone, the queue holds the only copy of the kept
// programs: every failure after it opens those not yet sent in editors.

#include "ProgramChains.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "transfer/ProgramList.h"
#include "transfer/ProgramTexts.h"
#include "transfer/Qtv.h"
#include "transfer/TransferTexts.h"

#include <algorithm>
#include <utility>

using comlink::JOB_STATUS_LINK_ERROR;
using comlink::JOB_STATUS_NAK;
using comlink::JobReply;
using namespace transfer;

namespace {

const QString kStartForRun = QStringLiteral("AUSF_START_PROG_SEND");
constexpr char kDeleteAll[] = "QDP*.*";

bool is(const JobReply& reply, const char* job) { return reply.front() == QLatin1String(job); }

}  // namespace

void CQtv::QueueProgram(const QString& text, const QString& name) { m_astrSendList.append(QtvQueueEntry(text, name)); }

void CQtv::postProgramJob(const char* step, const QStringList& commands) {
  m_family.PostJob(QLatin1String("PROG_") + QLatin1String(step), commands);
}

// ---------------------------------------------------------------------------
// Entry operations

void CQtv::SendPrograms() {
  EngineServices* services = m_family.Services();
  if (!services) return;
  m_runSend.Begin(*services);
  if (RefuseSendWhileAxesMove(*services) || !ProgramLinkUsable(*services)) {
    endPrograms(false);
    return;
  }
  services->busy = true;
  if (!m_bQtvDeleteMode) {
    m_astrSendList.clear();
    const std::optional<ProgramSource> source = ProgramSendSource(*services);
    const std::optional<QString> name =
        source ? services->picker.AskProgramName(ProgramNameFromFile(source->name)) : std::nullopt;
    if (!name) {
      endPrograms(false);
      return;
    }
    m_runSend.Named(*services, *name);
    QueueProgram(source->fromView ? QtvTextOfRows(source->rows) : QtvTextOfLines(source->rows), *name);
  }
  m_nSendIndex = 0;
  m_bAllDeleted = false;
  postProgramJob("SEND_1", {QStringLiteral("IFR")});
}

void CQtv::ReceivePrograms() {
  EngineServices* services = m_family.Services();
  if (!services) return;
  const std::optional<QStringList> names = services->picker.PickNames(IDS_RECEIVE_PROGRAMS_TITLE, kListPrograms);
  if (!names || !ProgramLinkUsable(*services) || names->isEmpty()) return;
  m_runSend.Clear();
  m_nNameIndex = 0;
  services->busy = true;
  m_names = *names;
  m_bKeep = false;
  postProgramJob("RCV_1", {QStringLiteral("QPE")});
}

void CQtv::DeletePrograms() {
  EngineServices* services = m_family.Services();
  if (!services) return;
  m_bQtvDeleteMode = true;
  m_astrSendList.clear();
  m_names.clear();
  const std::optional<QStringList> names = services->picker.PickNames(IDS_DELETE_PROGRAMS_TITLE, kListPrograms);
  if (!names || names->isEmpty() ||
      platform::AfxMessageBox(IDS_DELETE_PROGRAMS_WARNING, platform::MB_OKCANCEL | platform::MB_ICONWARNING) !=
          platform::IDOK ||
      !ProgramLinkUsable(*services)) {
    m_bQtvDeleteMode = false;
    return;
  }
  services->busy = true;
  m_runSend.Clear();
  m_nListing = 1;
  m_toDelete = *names;
  m_keep.clear();
  m_bAllDeleted = false;
  postProgramJob("DEL_1", {QStringLiteral("QPE")});
}

// ---------------------------------------------------------------------------
// Ends

void CQtv::endPrograms(bool closeTransfer) {
  EngineServices* services = m_family.Services();
  if (m_bProgress) services->status.EndProgress();
  m_bProgress = false;
  if (closeTransfer) postProgramJob("SEND_END", {QStringLiteral("IFL")});
  services->busy = false;
  // Only the run's own send takes the run with it; the user's transfers
  // leave a run alone.
  m_runSend.Failed(*services);
  m_bQtvDeleteMode = false;
  m_keep.clear();
  if (!m_bAllDeleted) {
    // The programs queued are in their editors or still on the controller.
    m_astrSendList.clear();
    return;
  }
  // The programs not yet sent back exist nowhere else now.
  m_bAllDeleted = false;
  QStringList rescued;
  for (qsizetype k = m_nSendIndex; k < m_astrSendList.size(); ++k) {
    const QtvQueuedProgram& program = m_astrSendList.at(k);
    services->handOver.OpenRescued(DataKind::Program, QtvLinesOfText(program.text), program.name);
    rescued.append(program.name);
  }
  m_astrSendList.clear();
  if (!rescued.isEmpty()) {
    platform::AfxMessageBox(platform::LoadResString(IDS_PROGRAMS_RESCUED).arg(rescued.join(QStringLiteral(", "))),
                            platform::MB_OK | platform::MB_ICONWARNING | platform::MB_REPORT);
  }
}

void CQtv::failPrograms(const QString& message, bool closeTransfer) {
  platform::AfxMessageBox(message, platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
  endPrograms(closeTransfer);
}

TransferKind CQtv::TransferUnderWay() const {
  if (m_bQtvDeleteMode) return TransferKind::ProgramDelete;
  if (m_bKeep) return TransferKind::ProgramSend;
  return TransferKindOf(m_family.JobInFlightName());
}

bool CQtv::ChangedNothingYet() const {
  if (m_bAllDeleted) return false;
  const QString job = m_family.JobInFlightName();
  if (job == QLatin1String("QTV_PROG_SEND_1")) return m_nSendIndex == 0;  // "IFR", before any program
  return job == QLatin1String("QTV_PROG_SEND_OVR") || job == QLatin1String("QTV_PROG_DEL_1") ||
         (m_bKeep && job.startsWith(QLatin1String("QTV_PROG_RCV_")));
}

// The user ended the transfer (quitting during it). A send, and the send
// part of a replacement or deletion, closes the controller's write with
// "IFL" as a refused block does; programs deleted on the controller and not
// yet sent back open in editors, counted as unsaved.
void CQtv::OnProgramCancelled(const JobReply& reply) {
  if (!m_family.Services() || is(reply, "QTV_PROG_SEND_END")) return;
  endPrograms(reply.front().startsWith(QLatin1String("QTV_PROG_SEND")) || m_bKeep);
}

// ---------------------------------------------------------------------------
// Send chain

void CQtv::OnProgramSendReply(const JobReply& reply, unsigned char status) {
  if (!m_family.Services()) return;
  // The closing "IFL" needs nothing, whatever its answer.
  if (is(reply, "QTV_PROG_SEND_END")) return;
  if (status == JOB_STATUS_LINK_ERROR) {
    endPrograms(false);
    return;
  }
  if (is(reply, "QTV_PROG_SEND_1")) {
    // "IFR", "S" or "QDP*.*": a refusal ends the transfer here.
    if (const QString refused = m_family.RefusedCommand(reply); !refused.isEmpty()) {
      // A refused "QDP*.*" deleted nothing: the kept programs are still on
      // the controller and need no rescue.
      if (refused == QLatin1String(kDeleteAll)) m_bAllDeleted = false;
      failPrograms(platform::LoadResString(IDS_COMMAND_REFUSED).arg(refused), true);
      return;
    }
    sendCurrentAnnouncement();
  } else if (is(reply, "QTV_PROG_SEND_2")) {
    onAnnouncementAnswer(reply);
  } else if (is(reply, "QTV_PROG_SEND_OVR")) {
    onKeepListing(reply, status);
  } else if (is(reply, "QTV_PROG_SEND_3")) {
    if (!m_family.RefusedCommand(reply).isEmpty() || status == JOB_STATUS_NAK) {
      failPrograms(NotTransmittedText(reply.value(1)), true);
      return;
    }
    const QtvQueuedProgram& program = m_astrSendList.at(m_nSendIndex);
    if (m_nBlock < program.blocks) {
      postProgramJob("SEND_3", {QtvBlock(program, m_nBlock++)});
      return;
    }
    m_family.Services()->jobs.SetProgramWriteOpen(false);
    m_family.Services()->status.EndProgress();
    m_bProgress = false;
    if (++m_nSendIndex < m_astrSendList.size()) {
      postProgramJob("SEND_1", {QStringLiteral("S")});
      return;
    }
    sendProgramsDone();
  }
}

void CQtv::sendCurrentAnnouncement() {
  const QtvQueuedProgram& program = m_astrSendList.at(m_nSendIndex);
  postProgramJob("SEND_2", {QStringLiteral("QP%1 S%2").arg(program.name).arg(program.text.size())});
}

void CQtv::onAnnouncementAnswer(const JobReply& reply) {
  EngineServices& services = *m_family.Services();
  const QString answer = reply.value(1);
  const QtvQueuedProgram& program = m_astrSendList.at(m_nSendIndex);
  if (answer == QLatin1String("O")) {
    // From here the controller takes every frame as program text.
    services.jobs.SetProgramWriteOpen(true);
    m_nBlock = 0;
    services.status.BeginProgress(IDS_SENDING_PROGRAMS, program.blocks);
    m_bProgress = true;
    postProgramJob("SEND_3", {QtvBlock(program, m_nBlock++)});
    return;
  }
  // After "QDP*.*" nothing can be on the controller: any other answer is
  // a failure, and the queue is rescued.
  if (answer != QLatin1String("E") || m_bAllDeleted) {
    failPrograms(NotTransmittedText(answer), m_bAllDeleted);
    return;
  }
  if (platform::AfxMessageBox(IDS_PROGRAM_EXISTS_OVERWRITE, platform::MB_YESNO | platform::MB_ICONQUESTION) !=
      platform::IDYES) {
    services.busy = false;
    // A run starts the copy already on the controller.
    if (!m_runSend.HandOver(services, kStartForRun))
      postProgramJob("SEND_END", {QStringLiteral("IFL")});
    return;
  }
  m_nListing = 1;
  m_names.clear();
  postProgramJob("SEND_OVR", {QStringLiteral("IP1")});
}

// The listing of a replacement: every program but the new one stays.
void CQtv::onKeepListing(const JobReply& reply, unsigned char status) {
  if (status == JOB_STATUS_NAK) {
    if (m_names.isEmpty()) {
      deleteAllAndResend();
      return;
    }
    m_bKeep = true;
    m_nNameIndex = 0;
    postProgramJob("RCV_1", {QStringLiteral("S")});
    return;
  }
  if (m_nListing >= kMaxListEntries) {
    failPrograms(platform::LoadResString(IDS_LIST_CUT_OFF).arg(kMaxListEntries), true);
    return;
  }
  const QString name = WithoutTrailingBlanks(reply.value(1));
  if (!SameProgramName(name, m_astrSendList.at(m_nSendIndex).name)) m_names.append(name);
  postProgramJob("SEND_OVR", {QStringLiteral("IP%1").arg(++m_nListing)});
}

void CQtv::deleteAllAndResend() {
  m_nSendIndex = 0;
  m_bAllDeleted = true;
  postProgramJob("SEND_1", {QLatin1String(kDeleteAll)});
}

void CQtv::sendProgramsDone() {
  EngineServices& services = *m_family.Services();
  m_bAllDeleted = false;
  m_astrSendList.clear();
  const bool forRun = m_runSend.EndsForWaitingRun(services);
  const bool timedOut = services.jobs.LastTransactionTimedOut();
  if (m_bQtvDeleteMode) {
    InformUser(IDS_PROGRAMS_DELETED);
    m_bQtvDeleteMode = false;
  } else if (!timedOut && !forRun) {
    InformUser(IDS_ALL_PROGRAMS_SENT);
  }
  if (!timedOut && !forRun) postProgramJob("SEND_END", {QStringLiteral("IFL")});
  services.busy = false;
  if (forRun) services.execution.NotifyExecutionView(kStartForRun);
}

// ---------------------------------------------------------------------------
// Receive chain

void CQtv::OnProgramReceiveReply(const JobReply& reply, unsigned char status) {
  EngineServices* services = m_family.Services();
  if (!services) return;
  if (status == JOB_STATUS_LINK_ERROR) {
    endPrograms(false);
    return;
  }
  if (is(reply, "QTV_PROG_RCV_1")) {
    m_received.clear();
    m_keepText.clear();
    m_nLinesRead = 0;
    if (m_nNameIndex >= m_names.size()) {
      // A deletion where no program stays.
      if (m_bQtvDeleteMode) {
        m_bAllDeleted = false;
        postProgramJob("DEL_2", {QLatin1String(kDeleteAll)});
      } else {
        endPrograms(false);
      }
      return;
    }
    postProgramJob("RCV_2", {QStringLiteral("QP%1 R").arg(m_names.at(m_nNameIndex))});
  } else if (is(reply, "QTV_PROG_RCV_2")) {
    const std::optional<int> size = AnnouncedCount(reply.value(1));
    if (!size) {
      failPrograms(platform::LoadResString(IDS_PROGRAM_NOT_AVAILABLE), false);
      return;
    }
    services->status.BeginProgress(IDS_RECEIVING_PROGRAMS, *size + 1);
    m_bProgress = true;
    postProgramJob("RCV_3", {QStringLiteral("J")});
  } else if (is(reply, "QTV_PROG_RCV_3")) {
    receiveNextLine(reply);
  } else if (is(reply, "QTV_PROG_RCV_4")) {
    receivedProgramEnd();
  }
}

void CQtv::receiveNextLine(const JobReply& reply) {
  if (const QString refused = m_family.RefusedCommand(reply); !refused.isEmpty()) {
    failPrograms(platform::LoadResString(IDS_COMMAND_REFUSED).arg(refused), false);
    return;
  }
  const QString line = reply.value(1);
  if (QtvIsProgramEnd(line)) {
    postProgramJob("RCV_4", {QStringLiteral("J")});
    return;
  }
  if (++m_nLinesRead > kMaxProgramLines) {
    failPrograms(platform::LoadResString(IDS_PROGRAM_TOO_LONG).arg(m_names.at(m_nNameIndex)).arg(kMaxProgramLines),
                 false);
    return;
  }
  // A kept program goes back as it came; one for an editor loses the
  // blanks at its line ends.
  if (m_bKeep) m_keepText += line + kCr;
  else m_received.append(WithoutTrailingBlanks(line));
  postProgramJob("RCV_3", {QStringLiteral("J")});
}

void CQtv::receivedProgramEnd() {
  EngineServices& services = *m_family.Services();
  const QString name = m_names.at(m_nNameIndex);
  if (m_bKeep) QueueProgram(m_keepText, name);
  else services.handOver.OpenReceived(DataKind::Program, m_received, name);
  services.status.EndProgress();
  m_bProgress = false;
  if (++m_nNameIndex < m_names.size()) {
    postProgramJob("RCV_1", {QStringLiteral("S")});
    return;
  }
  if (m_bKeep) {
    deleteAllAndResend();
    return;
  }
  if (!services.jobs.LastTransactionTimedOut()) InformUser(IDS_ALL_PROGRAMS_RECEIVED);
  endPrograms(false);
}

// ---------------------------------------------------------------------------
// Delete chain

void CQtv::OnProgramDeleteReply(const JobReply& reply, unsigned char status) {
  EngineServices* services = m_family.Services();
  if (!services) return;
  if (status == JOB_STATUS_LINK_ERROR) {
    endPrograms(false);
    return;
  }
  if (is(reply, "QTV_PROG_DEL_1")) {
    const bool listing = m_nListing > 1;  // the reply is to an "IP", not to "QPE"
    if (!listing && status == JOB_STATUS_NAK) {
      // Without a listing every program would count as one to delete.
      failPrograms(platform::LoadResString(IDS_COMMAND_REFUSED).arg(QStringLiteral("QPE")), false);
      return;
    }
    if (listing && status == JOB_STATUS_NAK) {
      m_names = m_keep;
      m_keep.clear();
      m_bKeep = true;
      m_nNameIndex = 0;
      postProgramJob("RCV_1", {});
      return;
    }
    if (m_nListing > kMaxListEntries) {
      failPrograms(platform::LoadResString(IDS_LIST_CUT_OFF).arg(kMaxListEntries), false);
      return;
    }
    if (listing) {
      const QString name = WithoutTrailingBlanks(reply.value(1));
      const bool chosen = std::any_of(m_toDelete.begin(), m_toDelete.end(),
                                      [&](const QString& doomed) { return SameProgramName(doomed, name); });
      if (!chosen) m_keep.append(name);
    }
    postProgramJob("DEL_1", {QStringLiteral("IP%1").arg(m_nListing++)});
  } else if (is(reply, "QTV_PROG_DEL_2")) {
    // Only what was deleted is reported as deleted.
    if (const QString refused = m_family.RefusedCommand(reply); !refused.isEmpty() || status == JOB_STATUS_NAK) {
      failPrograms(platform::LoadResString(IDS_COMMAND_REFUSED).arg(QLatin1String(kDeleteAll)), false);
      return;
    }
    InformUser(IDS_PROGRAMS_DELETED);
    endPrograms(false);
  }
}
