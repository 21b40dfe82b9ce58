// The ZRB/YKD program chains (job names "ZRB_PROG_..."):
//   send     SEND_1 {IFR, QP<name> S<lines>} -> [answer "V": SEND_1 {J} or
//            SEND_START {N}] -> SEND_2 {the whole program, in 32-byte pieces}
//            -> end; "K" or an answer that fits nothing: SEND_X {IFL}
//   receive  RCV_1 {QPE | S} -> RCV_2 {QP<name> R} -> RCV_3 {J, read until LF}
//            -> next name or end
//   delete   DEL {QDP<name> ...}, one command per program
// The link's block send is on exactly while SEND_2 is in flight, its
// read-until-LF exactly while RCV_3 is: both are switched through the
// worker's queue, in order with the jobs.

#include "ProgramChains.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "transfer/ProgramBlocks.h"
#include "transfer/ProgramList.h"
#include "transfer/ProgramTexts.h"
#include "transfer/TransferTexts.h"
#include "transfer/Zrb.h"

#include <utility>

using comlink::JOB_STATUS_ACK;
using comlink::JOB_STATUS_LINK_ERROR;
using comlink::JobReply;
using namespace transfer;

namespace {

const QString kStartForRun = QStringLiteral("AUSF_START_PROG_SEND");

bool is(const JobReply& reply, const char* job) { return reply.front() == QLatin1String(job); }

// Answer i (0-based) of a reply was given and acknowledged.
bool acknowledged(const JobReply& reply, qsizetype i) {
  return i + 1 < reply.size() && i < reply.m_answerStatus.size() &&
         static_cast<unsigned char>(reply.m_answerStatus.at(i)) == JOB_STATUS_ACK;
}

}  // namespace

// ---------------------------------------------------------------------------
// Entry operations

void CZrb::SendPrograms() {
  EngineServices* services = m_family.Services();
  if (!services) return;
  m_runSend.Begin(*services);
  if (RefuseSendWhileAxesMove(*services) || !ProgramLinkUsable(*services)) {
    endPrograms(false);
    return;
  }
  services->busy = true;
  const std::optional<ProgramSource> source = ProgramSendSource(*services);
  const std::optional<QString> name =
      source ? services->picker.AskProgramName(ProgramNameFromFile(source->name)) : std::nullopt;
  if (!name) {
    endPrograms(false);
    return;
  }
  m_runSend.Named(*services, *name);
  m_textOutcome = TextOutcome::None;
  m_bUnansweredTold = false;
  m_strSendText = ZrbSendText(*name, source->rows);
  m_strAnnouncement = QStringLiteral("QP%1 S%2").arg(*name).arg(source->rows.size());
  m_question.Announced();
  m_bAnnouncedAlone = false;
  // Sent again as the report of an unanswered text asked: its old answer
  // no longer holds this send back.
  services->jobs.EndTextAnswerListening();
  m_family.PostJob(QStringLiteral("PROG_SEND_1"), {QStringLiteral("IFR"), m_strAnnouncement});
}

void CZrb::ReceivePrograms() {
  EngineServices* services = m_family.Services();
  if (!services) return;
  const std::optional<QStringList> names = services->picker.PickNames(IDS_RECEIVE_PROGRAMS_TITLE, kListPrograms);
  if (!names || !ProgramLinkUsable(*services) || names->isEmpty()) return;
  m_runSend.Clear();
  services->busy = true;
  m_names = *names;
  m_nNameIndex = 0;
  m_bDamaged = false;
  m_family.PostJob(QStringLiteral("PROG_RCV_1"), {QStringLiteral("QPE")});
}

void CZrb::DeletePrograms() {
  EngineServices* services = m_family.Services();
  if (!services) return;
  services->busy = true;
  const std::optional<QStringList> names = services->picker.PickNames(IDS_DELETE_PROGRAMS_TITLE, kListPrograms);
  if (!names || names->isEmpty() ||
      platform::AfxMessageBox(IDS_DELETE_PROGRAMS_WARNING, platform::MB_OKCANCEL | platform::MB_ICONWARNING) !=
          platform::IDOK ||
      !ProgramLinkUsable(*services)) {
    services->busy = false;
    return;
  }
  m_runSend.Clear();
  m_names = *names;
  QStringList commands;
  for (const QString& name : m_names) commands.append(QStringLiteral("QDP") + name);
  m_family.PostJob(QStringLiteral("PROG_DEL"), commands);
}

void CZrb::endPrograms(bool closeTransfer) {
  EngineServices& services = *m_family.Services();
  services.jobs.SetBlockSend(false);
  services.jobs.SetReadUntilLf(false);
  if (m_bProgress) services.status.EndProgress();
  m_bProgress = false;
  if (closeTransfer) m_family.PostJob(QStringLiteral("PROG_SEND_X"), {QStringLiteral("IFL")});
  services.busy = false;
  // Only the run's own send takes the run with it; the user's transfers
  // leave a run alone.
  m_runSend.Failed(services);
}

// The user ended the transfer (quitting during it). A write that "IFR"
// opened is closed with "IFL", as a refused announcement closes it; after
// the "N" that kept the controller's copy nothing is open; a receive or
// deletion just ends.
// A text whose answer did not come is ended as an unanswered send is: no
// "IFL" behind it, which would only wait for the text's answer on a line
// still busy with the text.
void CZrb::OnProgramCancelled(const JobReply& reply) {
  if (!m_family.Services() || is(reply, "ZRB_PROG_SEND_X")) return;
  const bool text = is(reply, "ZRB_PROG_SEND_2");
  if (text) noteTextReply(reply);
  const bool unanswered = text && m_textOutcome == TextOutcome::Unanswered;
  endPrograms(is(reply, "ZRB_PROG_SEND_1") || (text && !unanswered));
}

// The reply of the job that carried the program text.
void CZrb::noteTextReply(const JobReply& reply) {
  if (reply.m_answerCut == comlink::AnswerCut::FrameUnanswered) m_textOutcome = TextOutcome::Unanswered;
  else if (acknowledged(reply, 0)) m_textOutcome = TextOutcome::Taken;
  else if (reply.size() > 1) m_textOutcome = TextOutcome::Refused;
  else m_textOutcome = TextOutcome::None;
}

// Only the answer of the text this engine reported unanswered is told,
// once; the link decided that the frame was that text's answer.
void CZrb::OnUnansweredTextAnswered(unsigned char status) {
  if (m_textOutcome != TextOutcome::Unanswered) return;
  if (status == comlink::JOB_STATUS_ACK) m_textOutcome = TextOutcome::Taken;
  else if (status == comlink::JOB_STATUS_NAK) m_textOutcome = TextOutcome::Refused;
  else return;
  if (!std::exchange(m_bUnansweredTold, false)) return;
  if (m_textOutcome == TextOutcome::Taken) {
    InformUser(IDS_PROGRAM_TAKEN_AFTER_ALL);
  } else {
    platform::AfxMessageBox(IDS_PROGRAM_REFUSED_AFTER_ALL,
                            platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
  }
}

// A text the controller answered before the end is whole on it; one whose
// answer had not come may be whole or not. Anything else (nothing of the
// text written, or a text refused or ended early) is what ending a send
// leaves.
std::optional<unsigned> CZrb::LeftAtQuitId() const {
  switch (m_textOutcome) {
    case TextOutcome::Taken: return IDS_LEFT_PROGRAM_TAKEN;
    case TextOutcome::Unanswered: return IDS_LEFT_MAY_BE_INCOMPLETE;
    case TextOutcome::Refused:
    case TextOutcome::None: break;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Send chain

void CZrb::OnProgramSendReply(const JobReply& reply, unsigned char status) {
  EngineServices* services = m_family.Services();
  if (!services || is(reply, "ZRB_PROG_SEND_X")) return;
  if (status == JOB_STATUS_LINK_ERROR) {
    // The text frame was ended early (the controller rejects it, which
    // also ends its write), or went whole without an answer in time: the
    // user learns what that leaves.
    if (reply.m_answerCut == comlink::AnswerCut::FrameGivenUp)
      platform::AfxMessageBox(IDS_PROGRAM_SEND_GIVEN_UP,
                              platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
    if (is(reply, "ZRB_PROG_SEND_2")) noteTextReply(reply);
    if (reply.m_answerCut == comlink::AnswerCut::FrameUnanswered) {
      // Its answer may still come: the link tells (OnUnansweredTextAnswered).
      m_bUnansweredTold = true;
      platform::AfxMessageBox(IDS_PROGRAM_SEND_UNANSWERED,
                              platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
    }
    endPrograms(false);
    return;
  }
  if (is(reply, "ZRB_PROG_SEND_1")) {
    // The announcement's answer decides (element 2 of the first job, the
    // only answer of the "J" that confirms an overwrite or of the
    // announcement sent again); what "IFR" said does not turn a refusal
    // into a send.
    const bool alone = m_question.IsConfirming() || std::exchange(m_bAnnouncedAlone, false);
    const QString answer = reply.value(alone ? 1 : 2);
    if (m_question.AnnounceAgain(answer)) {
      m_bAnnouncedAlone = true;
      m_family.PostJob(QStringLiteral("PROG_SEND_1"), {m_strAnnouncement});
      return;
    }
    onAnnouncementAnswer(answer);
  } else if (is(reply, "ZRB_PROG_SEND_START")) {
    // The user kept the program on the controller: a run starts that one.
    m_runSend.HandOver(*services, kStartForRun);
  } else if (is(reply, "ZRB_PROG_SEND_2")) {
    noteTextReply(reply);
    if (!m_family.RefusedCommand(reply).isEmpty()) {
      ShowNotTransmitted(reply.value(1));
      endPrograms(true);
      return;
    }
    services->jobs.SetBlockSend(false);
    services->jobs.SetProgramWriteOpen(false);
    services->status.EndProgress();
    m_bProgress = false;
    services->busy = false;
    if (!m_runSend.HandOver(*services, kStartForRun) &&
        !services->jobs.LastTransactionTimedOut())
      InformUser(IDS_ALL_PROGRAMS_SENT);
  }
}

void CZrb::onAnnouncementAnswer(const QString& answer) {
  EngineServices& services = *m_family.Services();
  if (answer == QLatin1String("K")) {
    platform::AfxMessageBox(IDS_NO_FREE_PROGRAM_MEMORY, platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
    endPrograms(true);
  } else if (answer == QLatin1String("V")) {
    // The controller waits for "J" or "N", between commands as after a
    // receive's "O<lines>": no program text is taken yet, so a stop goes
    // out at once; the text follows only an "O" (OverwriteQuestion).
    if (m_question.YesStands() ||
        platform::AfxMessageBox(IDS_PROGRAM_EXISTS_OVERWRITE, platform::MB_YESNO | platform::MB_ICONQUESTION) ==
            platform::IDYES) {
      m_question.Confirming();
      m_family.PostJob(QStringLiteral("PROG_SEND_1"), {QStringLiteral("J")});
    } else {
      m_family.PostJob(QStringLiteral("PROG_SEND_START"), {QStringLiteral("N")});
      services.busy = false;
    }
  } else if (answer == QLatin1String("O")) {
    services.jobs.SetProgramWriteOpen(true);
    services.status.BeginProgress(IDS_SENDING_PROGRAMS, static_cast<int>(m_strSendText.size()));
    m_bProgress = true;
    services.jobs.SetBlockSend(true);
    m_family.PostJob(QStringLiteral("PROG_SEND_2"), {m_strSendText});
  } else {
    ShowNotTransmitted(answer);
    endPrograms(true);
  }
}

// ---------------------------------------------------------------------------
// Receive chain

void CZrb::OnProgramReceiveReply(const JobReply& reply, unsigned char status) {
  EngineServices* services = m_family.Services();
  if (!services) return;
  if (status == JOB_STATUS_LINK_ERROR) {
    endPrograms(false);
    return;
  }
  if (is(reply, "ZRB_PROG_RCV_1")) {
    m_family.PostJob(QStringLiteral("PROG_RCV_2"), {QStringLiteral("QP%1 R").arg(m_names.at(m_nNameIndex))});
  } else if (is(reply, "ZRB_PROG_RCV_2")) {
    const std::optional<int> lines = AnnouncedCount(reply.value(1));
    if (!lines) {
      platform::AfxMessageBox(IDS_PROGRAM_NOT_AVAILABLE,
                              platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
      endPrograms(false);
      return;
    }
    if (*lines > kZrbMaxReceivedLines) {
      platform::AfxMessageBox(
          platform::LoadResString(IDS_PROGRAM_TOO_LONG_TO_RECEIVE).arg(m_names.at(m_nNameIndex)).arg(kZrbMaxReceivedLines),
          platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
      endPrograms(false);
      return;
    }
    m_nLines = *lines;
    services->status.BeginProgress(IDS_RECEIVING_PROGRAMS, m_nLines * kZrbLineWidth);
    m_bProgress = true;
    services->jobs.SetReadUntilLf(true, qsizetype(m_nLines) * kZrbLineWidth);
    m_family.PostJob(QStringLiteral("PROG_RCV_3"), {QStringLiteral("J")});
  } else if (is(reply, "ZRB_PROG_RCV_3")) {
    programReceived(reply);
  }
}

void CZrb::programReceived(const JobReply& reply) {
  EngineServices& services = *m_family.Services();
  services.jobs.SetReadUntilLf(false);
  const QString name = m_names.at(m_nNameIndex);
  const QString answer = reply.value(1);
  const bool timedOut = services.jobs.LastTransactionTimedOut();
  if (const std::optional<QStringList> lines = ZrbReceivedLines(answer, m_nLines); !lines) {
    m_bDamaged = true;
    platform::AfxMessageBox(platform::LoadResString(IDS_PROGRAM_DAMAGED).arg(name).arg(answer.size()),
                            platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
  } else if (!timedOut) {
    services.handOver.OpenReceived(DataKind::Program, *lines, name);
  }
  services.status.EndProgress();
  m_bProgress = false;
  if (++m_nNameIndex < m_names.size()) {
    m_family.PostJob(QStringLiteral("PROG_RCV_1"), {QStringLiteral("S")});
    return;
  }
  if (!timedOut && !m_bDamaged) InformUser(IDS_ALL_PROGRAMS_RECEIVED);
  services.busy = false;
}

// ---------------------------------------------------------------------------
// Delete

void CZrb::OnProgramDeleteReply(const JobReply& reply, unsigned char /*status*/) {
  EngineServices* services = m_family.Services();
  if (!services) return;
  // Each answer is judged: a refused or unanswered "QDP" deleted nothing.
  QStringList kept;
  for (qsizetype i = 0; i < m_names.size(); ++i) {
    if (!acknowledged(reply, i)) kept.append(m_names.at(i));
  }
  if (kept.isEmpty()) {
    InformUser(IDS_PROGRAMS_DELETED);
  } else {
    platform::AfxMessageBox(platform::LoadResString(IDS_PROGRAMS_NOT_DELETED).arg(kept.join(QStringLiteral(", "))),
                            platform::MB_OK | platform::MB_ICONWARNING | platform::MB_REPORT);
  }
  services->busy = false;
}
