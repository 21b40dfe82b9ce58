/*
 * Runs the WXP transfers of programs, parameters, registers and text registers as chains of link
 * jobs. An entry operation sets busy, gathers its items and posts a first job; OnJobResult then
 * routes each answer by its job name to a handler, which posts the next step or ends the chain.
 * Between two answers the state rests in members that the chains share, such as m_astrItems,
 * m_nItemIndex, m_astrSendList and m_received, so two chains must not overlap. Code that ends a
 * chain has to clear busy with endChain and take down the progress bar it raised.
 */
#include "transfer/Wxp.h"

#include "ProgramChains.h"

#include "link/ControllerQueries.h"
#include "link/LinkTexts.h"
#include "platform/FileDialogs.h"
#include "platform/FileErrorText.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "transfer/TransferTexts.h"
#include "transfer/WxpTexts.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

using comlink::JOB_STATUS_LINK_ERROR;
using comlink::JOB_STATUS_NAK;
using comlink::JobReply;
using namespace transfer;

namespace {

// 16 MiB, or 16777216 bytes; a file of exactly that size is still taken.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// The engine's boxes report: nothing it does next waits for the user.
constexpr unsigned kReport = platform::MB_OK | platform::MB_REPORT;
void inform(unsigned id) { platform::AfxMessageBox(id, kReport | platform::MB_ICONINFORMATION); }
void warn(const QString& text) { platform::AfxMessageBox(text, kReport | platform::MB_ICONWARNING); }
void stop(unsigned id) { platform::AfxMessageBox(id, kReport | platform::MB_ICONERROR); }
QString text(unsigned id) { return platform::LoadResString(id); }

// The bytes of a file a send takes; nothing (after a message naming it)
// when it cannot be read or is too large.
std::optional<QByteArray> readSendFile(const QString& path) {
  QFile file(path);
  QString reason;
  if (!file.open(QIODevice::ReadOnly)) {
    reason = platform::fileErrorText(path, platform::FileAccess::Read);
  } else if (file.size() > kMaxFileBytes) {
    reason = QStringLiteral("> %1 bytes").arg(kMaxFileBytes);
  } else {
    // The bound holds even if the file grows after the size test. An empty file is a success with
    // an empty array, not nullopt, so callers have to cope with empty content.
    return file.read(kMaxFileBytes);
  }
  // The two-argument form of arg() replaces both markers in one pass, so a "%2" inside the path is
  // left as it is.
  platform::AfxMessageBox(text(IDS_WXP_FILE_UNREADABLE).arg(path, reason),
                          platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
  return std::nullopt;
}

// A negative result means that no answer was a refusal; zero already counts as one.
bool isOk(const JobReply& reply) { return reply.FirstRefusedAnswer() < 0; }

// The "WXP_" is left out here because m_family puts it before the names of posted jobs. Replies
// carry the full name, which is why the flash handlers add it again before they cut the prefix
// off.
const char* flashPrefix(bool textRegisters) { return textRegisters ? "FTREG_" : "FREG_"; }

}  // namespace

// A post that is refused comes back through OnJobResult like an answer, so the handler of the
// chain can end it. The callback holds this, so the object has to stay at its address while
// m_family can call it.
CWxp::CWxp() : m_family({QStringLiteral("WXP_"), QStringLiteral("WXP_FW_LOAD"), 0, false}) {
  m_family.OnRefusedPost([this](const JobReply& reply, unsigned char status) { OnJobResult(reply, status); });
}

// Either pointer may be null: the entry operations test those they need and do nothing without
// them. Helpers such as testLink and endChain use services() unchecked and may be called only
// after that test.
void CWxp::Attach(EngineServices* services, WxpSources* sources) {
  m_family.Attach(services);
  m_sources = sources;
}

// Not a silent test: it shows a message when the link cannot be used. That is why several callers
// put it behind the null test of the user's choice in an || chain, where a cancelled choice ends
// without the message.
bool CWxp::testLink() {
  if (services()->jobs.IsLinkUsable()) return true;
  stop(IDS_INTERFACE_NOT_OPEN);
  return false;
}

// The reply starts with the job's name, so the answer to command i stands at reply.value(i + 1); a
// job of one command has its answer at value(1).
void CWxp::post(const QString& step, const QStringList& commands) { m_family.PostJob(step, commands); }

void CWxp::endChain() { services()->busy = false; }

// The bar gets at least one step, so an empty list gives no range of zero. The flag lets
// endProgress be called on paths where no bar may be showing.
void CWxp::beginProgress(unsigned textId, qsizetype steps) {
  services()->status.BeginProgress(textId, static_cast<int>(std::max<qsizetype>(1, steps)));
  m_bProgressShown = true;
}

// Takes down only a bar raised by beginProgress. The working-memory register transfers raise
// theirs directly at the status object, so the flag stays false for them and this call leaves
// their bar alone.
void CWxp::endProgress() {
  if (!m_bProgressShown) return;
  services()->status.EndProgress();
  m_bProgressShown = false;
}

// ---------------------------------------------------------------------------
// Dispatch

void CWxp::OnJobResult(const JobReply& reply, unsigned char status) {
  // The handlers call reply.front() without a test of their own, which is undefined for an empty
  // list.
  if (reply.isEmpty() || !services()) return;
  // A transfer that was ended must not reach the steps below, as they would post the next job of
  // the chain.
  if (m_family.JobAnswered()) {
    endCancelled(reply);
    return;
  }
  // One job name may yield several steps, so a handler compares the name itself and ignores jobs
  // it does not know.
  for (const WxpStep step : WxpStepsFor(reply.front())) {
    switch (step) {
      case WxpStep::RegistersReceived: m_family.OnRegistersReceived(reply, status); break;
      case WxpStep::RegistersSent: m_family.OnRegistersSent(reply, status); break;
      case WxpStep::TextRegistersReceived:
        transfer::OnTextRegistersReceived(*services(), reply, status, 100, m_family.RefusedCommand(reply));
        break;
      case WxpStep::FlashTextReceive: OnFlashTextRegisterReceiveReply(reply, status); break;
      case WxpStep::FlashTextSend: OnFlashTextRegisterSendReply(reply, status); break;
      case WxpStep::FlashReceive: OnFlashRegisterReceiveReply(reply, status); break;
      case WxpStep::FlashSend: OnFlashRegisterSendReply(reply, status); break;
      case WxpStep::ParameterReceive: OnParameterReceiveReply(reply, status); break;
      case WxpStep::ParameterSend: OnParameterSendReply(reply, status); break;
      case WxpStep::ProgramReceive: OnProgramReceiveReply(reply, status); break;
      case WxpStep::ProgramSend: OnProgramSendReply(reply, status); break;
      // The last argument is the kind DeleteItems was called with: 0 for programs, 1 for
      // registers, 2 for text registers. No member keeps it; the job's name brings it back.
      case WxpStep::ProgramDelete: OnDeleteReply(reply, status, 0); break;
      case WxpStep::RegisterDelete: OnDeleteReply(reply, status, 1); break;
      case WxpStep::TextRegisterDelete: OnDeleteReply(reply, status, 2); break;
      case WxpStep::Firmware: break;  // the firmware download's own chain
    }
  }
}

// ---------------------------------------------------------------------------
// Program send

void CWxp::QueueProgram(const QString& programText, const QString& name) {
  // Each program takes four entries: name, text, number of blocks, length. The second program
  // therefore has its name at index 4 and its text at 5. OnProgramSendReply relies on this layout
  // when it reads m_nItemIndex + 1 and steps on by 4.
  m_astrSendList << name << programText << QString::number(CutProgramBlocks(programText).size())
                 << QString::number(programText.size());
}

// All or nothing: one unreadable file gives up the whole selection. False stands for a cancelled
// dialog as well as for a failed read, for which readSendFile has already shown the message.
// Entries appended before the failure stay until the next send clears the lists.
bool CWxp::collectProgramFiles() {
  const QStringList paths = platform::ChooseFilesToOpen(nullptr, QString(), QStringLiteral(".mpr"),
                                                         QStringLiteral("Programm Dateien (*.mpr)"));
  if (paths.isEmpty()) return false;
  for (const QString& path : paths) {
    const std::optional<QByteArray> bytes = readSendFile(path);
    if (!bytes) return false;
    m_astrItems.append(ProgramNameOf(QFileInfo(path).fileName()));
    m_astrTexts.append(ProgramTextOfMpr(*bytes));
  }
  return true;
}

void CWxp::SendPrograms(bool ignoreScreenDesigner) {
  if (!services() || !m_sources) return;
  // The designer's preview comes here directly, not through the
  // Transmission commands that refuse a second chain.
  if (services()->jobs.TransferRuns()) {
    inform(comlink::text::kTransferRunning);
    return;
  }
  m_bHmiPreview = false;
  m_runSend.Begin(*services());
  if (RefuseSendWhileAxesMove(*services())) {
    endSendWithoutProgram();
    return;
  }
  if (!testLink()) return;
  services()->busy = true;
  m_astrSendList.clear();
  m_astrItems.clear();
  m_astrTexts.clear();
  m_astrSkipped.clear();
  // An open editor or preview takes precedence; the file dialog appears only when the active view
  // offers no program.
  if (std::optional<WxpProgramSource> source = m_sources->ActiveProgram(ignoreScreenDesigner)) {
    m_bHmiPreview = source->preview;
    m_astrItems.append(source->name);
    m_astrTexts.append(source->text);
  } else if (!collectProgramFiles()) {
    endChain();
    endSendWithoutProgram();
    return;
  }
  // front() is valid: either the view gave one item, or collectProgramFiles returned true, which
  // takes at least one path.
  QString name = m_astrItems.front();
  // Only a single program that is no preview gets the name dialog. Several files go out under the
  // names made from their file names.
  if (!m_bHmiPreview && m_astrItems.size() == 1) {
    const std::optional<QString> entered = m_sources->AskName(name, false);
    if (!entered) {
      endChain();
      endSendWithoutProgram();
      return;
    }
    name = *entered;
  }
  for (qsizetype i = 0; i < m_astrItems.size(); ++i) QueueProgram(m_astrTexts.at(i), m_astrItems.at(i));
  // Entry 0 is the name of the first program, so this puts the entered name in place after
  // queueing. m_astrItems keeps the proposed one; the send chain reads names from m_astrSendList.
  m_astrSendList[0] = name;
  m_runSend.Named(*services(), name);
  m_nItemIndex = 0;
  // The first program opens with "IFR", later ones with "S". Both run as PROG_SEND_1, whose answer
  // leads to the announcement of the program at m_nItemIndex.
  post(QStringLiteral("PROG_SEND_1"), {QStringLiteral("IFR")});
}

// A messageId of 0 means the caller has told the user already. The chain can end right after the
// "IFL" is posted, because OnProgramSendReply ignores the answer to PROG_SEND_END_X.
void CWxp::failProgramSend(unsigned messageId) {
  endProgress();
  if (messageId) stop(messageId);
  post(QStringLiteral("PROG_SEND_END_X"), {QStringLiteral("IFL")});
  endChain();
  endSendWithoutProgram();
}

void CWxp::endSendWithoutProgram() {
  // The designer waits for its program; without this notice its preview
  // would stay pressed with nothing on the controller.
  if (m_bHmiPreview) {
    services()->execution.NotifyExecutionView(QStringLiteral("WXP_HMI_PROG_SEND_FAILED"));
  } else {
    m_runSend.Failed(*services());
  }
}

// The user ended the transfer (quitting during it). A program send or
// receive closes the controller's store with "IFL", as a refused one does,
// and a run or preview waiting for the send learns it failed; every other
// chain just ends. Nothing is opened or reported as done.
void CWxp::endCancelled(const JobReply& reply) {
  const QString& job = reply.front();
  // The closing "IFL" itself: the chain has ended already.
  if (job.endsWith(QLatin1String("_END_X")) || job == QLatin1String("WXP_PROG_RCV_END")) return;
  // Called at the status object and not through endProgress, since the bar of a working-memory
  // register transfer is not marked in m_bProgressShown.
  services()->status.EndProgress();
  m_bProgressShown = false;
  m_strRefusedEarlier.clear();
  if (job.startsWith(QLatin1String("WXP_PROG_SEND"))) {
    post(QStringLiteral("PROG_SEND_END_X"), {QStringLiteral("IFL")});
    endChain();
    endSendWithoutProgram();
    return;
  }
  if (job.startsWith(QLatin1String("WXP_PROG_RCV"))) post(QStringLiteral("PROG_RCV_END"), {QStringLiteral("IFL")});
  endChain();
}

void CWxp::OnProgramSendReply(const JobReply& reply, unsigned char status) {
  const QString& job = reply.front();
  if (job == QLatin1String("WXP_PROG_SEND_END_X")) return;
  if (status == JOB_STATUS_LINK_ERROR) {
    endChain();
    endProgress();
    endSendWithoutProgram();
    return;
  }
  // m_nItemIndex points at the name entry of the current program, with its text one further on.
  // value() gives an empty string beyond the end of the list, where at() would not be allowed.
  const QString name = m_astrSendList.value(m_nItemIndex);
  const QString announcement = ProgramAnnouncement(name, m_astrSendList.value(m_nItemIndex + 1).size());
  if (job == QLatin1String("WXP_PROG_SEND_1")) {
    // Goes with the first announcement of a program only. The repeat under PROG_SEND_2 leaves it
    // out, and the "V" branch then asks YesStands before it shows the question again.
    m_question.Announced();
    post(QStringLiteral("PROG_SEND_2"), {announcement});
  } else if (job == QLatin1String("WXP_PROG_SEND_2")) {
    const QString answer = reply.value(1);
    // Asked before the other branches because a NAK, passed as an empty string, or an answer may
    // call for the same announcement once more. Tested later, it would come too late: the NAK
    // branch would already have ended the send.
    if (m_question.AnnounceAgain(status == JOB_STATUS_NAK ? QString() : answer)) {
      post(QStringLiteral("PROG_SEND_2"), {announcement});
    } else if (status == JOB_STATUS_NAK) {
      failProgramSend(IDS_PROGRAM_NAK);
    } else if (answer == QLatin1String("K")) {
      failProgramSend(IDS_NO_FREE_MEMORY);
    } else if (answer == QLatin1String("V")) {
      // The controller waits for "J" or "N", between commands: no program
      // text is taken yet, so a stop goes out at once; the blocks follow
      // only an "O" (OverwriteQuestion).
      if (m_question.YesStands() ||
          platform::AfxMessageBox(IDS_PROGRAM_EXISTS_OVERWRITE, platform::MB_YESNO | platform::MB_ICONQUESTION) ==
              platform::IDYES) {
        m_question.Confirming();
        // The "J" goes out under the same job name as the announcement, so its answer comes back
        // to this chain of tests, where an "O" starts the blocks.
        post(QStringLiteral("PROG_SEND_2"), {QStringLiteral("J")});
      } else {
        m_astrSkipped.append(name);
        // The "N" runs under the name of the block job, so its answer moves on to the next program
        // as if this one had been sent. The name kept in m_astrSkipped makes finishProgramSend
        // warn instead of reporting that all were sent.
        post(QStringLiteral("PROG_SEND_END"), {QStringLiteral("N")});
      }
    } else if (answer == QLatin1String("O")) {
      services()->jobs.SetProgramWriteOpen(true);
      const QStringList blocks = CutProgramBlocks(m_astrSendList.value(m_nItemIndex + 1));
      beginProgress(IDS_SENDING_PROGRAMS, blocks.size());
      // All blocks travel in one job, which has one reply. This is why the PROG_SEND_END branch
      // tests isOk besides the status.
      post(QStringLiteral("PROG_SEND_END"), blocks);
    } else {
      // An answer the announcement does not know: the controller did not
      // take the program.
      ShowRefusal(announcement);
      failProgramSend(0);
    }
  } else if (job == QLatin1String("WXP_PROG_SEND_END")) {
    // A refused block leaves a partial program: nothing may run it.
    if (status == JOB_STATUS_NAK || !isOk(reply)) {
      failProgramSend(IDS_PROGRAM_NAK);
      return;
    }
    services()->jobs.SetProgramWriteOpen(false);
    endProgress();
    // On to the next name entry. With two programs the list has eight entries: 0 becomes 4 and the
    // second program starts with "S", then 4 becomes 8 and the send is finished.
    m_nItemIndex += 4;
    if (m_nItemIndex < m_astrSendList.size()) {
      post(QStringLiteral("PROG_SEND_1"), {QStringLiteral("S")});
    } else {
      finishProgramSend(status);
    }
  }
}

// Three endings exclude each other: the preview, a waiting run, and a plain send. Only the plain
// send posts the closing "IFL" here; the other two notify the execution view instead. They call
// endChain first, so busy is already cleared when the notice goes out.
void CWxp::finishProgramSend(unsigned char status) {
  if (m_bHmiPreview) {
    endChain();
    services()->execution.NotifyExecutionView(QStringLiteral("WXP_HMI_START_PROG_SEND"));
    return;
  }
  // Only the run's own send starts the run; a send of the user's ends as
  // a plain send, whatever runs meanwhile.
  if (m_runSend.EndsForWaitingRun(*services())) {
    endChain();
    services()->execution.NotifyExecutionView(QStringLiteral("WXP_AUSF_START_PROG_SEND"));
    return;
  }
  post(QStringLiteral("PROG_SEND_END_X"), {QStringLiteral("IFL")});
  endChain();
  // One skipped program is enough to replace the success message with the list of names that were
  // left out.
  if (!m_astrSkipped.isEmpty()) {
    warn(text(IDS_WXP_PROGRAMS_SKIPPED).arg(m_astrSkipped.join(QStringLiteral(", "))));
  } else if (status != JOB_STATUS_NAK && !services()->jobs.LastTransactionTimedOut()) {
    inform(IDS_ALL_PROGRAMS_SENT);
  }
}

// ---------------------------------------------------------------------------
// Program receive

void CWxp::ReceivePrograms() {
  if (!services()) return;
  const std::optional<QStringList> names = services()->picker.PickNames(IDS_RECEIVE_PROGRAMS_TITLE, 0);
  if (!names || !testLink() || names->isEmpty()) return;
  m_astrItems = *names;
  m_nItemIndex = 0;
  services()->busy = true;
  post(QStringLiteral("PROG_RCV_1"), {QStringLiteral("IFR")});
}

// Each program runs through RCV_1 ("IFR", or "S" for later ones), RCV_2 with its name, RCV_3 with
// "J" as often as text keeps coming, and RCV_4, which opens the text. RCV_END closes the chain,
// and its own answer needs no handling.
void CWxp::OnProgramReceiveReply(const JobReply& reply, unsigned char status) {
  const QString& job = reply.front();
  if (job == QLatin1String("WXP_PROG_RCV_END")) return;
  if (status == JOB_STATUS_LINK_ERROR) {
    endChain();
    endProgress();
    return;
  }
  const QString name = m_astrItems.value(m_nItemIndex);
  if (job == QLatin1String("WXP_PROG_RCV_1")) {
    // Emptied for each program; otherwise the text of the previous one would stand in front of
    // this one.
    m_received.Clear();
    post(QStringLiteral("PROG_RCV_2"), {QStringLiteral("QP%1 R").arg(name)});
  } else if (job == QLatin1String("WXP_PROG_RCV_2")) {
    const std::optional<qint64> size = ProgramSizeOf(reply.value(1));
    if (status == JOB_STATUS_NAK || !size) {
      stop(IDS_PROGRAM_NOT_AVAILABLE);
      post(QStringLiteral("PROG_RCV_END"), {QStringLiteral("IFL")});
      endChain();
      return;
    }
    // Only an estimate for the bar, held between 1 and 65535. An announced size of 1000 gives 1001
    // / 255 = 3 steps, while a size of 100 gives 0 and is raised to 1.
    beginProgress(IDS_RECEIVING_PROGRAMS, static_cast<qsizetype>(std::clamp<qint64>((*size + 1) / 255, 1, 65535)));
    post(QStringLiteral("PROG_RCV_3"), {QStringLiteral("J")});
  } else if (job == QLatin1String("WXP_PROG_RCV_3")) {
    if (status == JOB_STATUS_NAK) {
      endProgress();
      ShowRefusal(QStringLiteral("J"));
      post(QStringLiteral("PROG_RCV_END"), {QStringLiteral("IFL")});
      endChain();
      return;
    }
    // Reading stops when the text is complete or when m_received has cut it off. Both send the
    // same "J", but under the name PROG_RCV_4, so that the next answer opens the text instead of
    // adding to it.
    const bool complete = m_received.Add(reply.value(1));
    post(complete || m_received.Truncated() ? QStringLiteral("PROG_RCV_4") : QStringLiteral("PROG_RCV_3"),
         {QStringLiteral("J")});
  } else if (job == QLatin1String("WXP_PROG_RCV_4")) {
    // A text that was cut off is opened as well; the warning then names the program and the limit.
    services()->handOver.OpenReceived(DataKind::Program, {m_received.Text()}, name);
    if (m_received.Truncated()) warn(text(IDS_WXP_RECEIVE_CUT_OFF).arg(name).arg(kWxpMaxReceived));
    endProgress();
    ++m_nItemIndex;
    if (m_nItemIndex < m_astrItems.size()) {
      post(QStringLiteral("PROG_RCV_1"), {QStringLiteral("S")});
      return;
    }
    post(QStringLiteral("PROG_RCV_END"), {QStringLiteral("IFL")});
    if (!services()->jobs.LastTransactionTimedOut()) inform(IDS_ALL_PROGRAMS_RECEIVED);
    endChain();
  }
}

// ---------------------------------------------------------------------------
// Delete

void CWxp::DeleteItems(int kind) {
  if (!services()) return;
  // Set before the user has chosen or confirmed, so each early return below has to clear it again
  // with endChain.
  services()->busy = true;
  const std::optional<QStringList> names =
      services()->picker.PickNames(kind == 0 ? IDS_DELETE_PROGRAMS_TITLE : IDS_DELETE_REGISTERS_TITLE, kind);
  if (!names || names->isEmpty()) {
    endChain();
    return;
  }
  if (platform::AfxMessageBox(kind == 0 ? IDS_DELETE_PROGRAMS_WARNING : IDS_DELETE_REGISTERS_WARNING,
                              platform::MB_OKCANCEL | platform::MB_ICONWARNING) != platform::IDOK ||
      !testLink()) {
    endChain();
    return;
  }
  m_astrItems = *names;
  beginProgress(kind == 0 ? IDS_DELETING_PROGRAMS : IDS_DELETING_REGISTERS, names->size() + 1);
  const char* step = kind == 0 ? "PROG_DEL" : kind == 1 ? "REG_DEL" : "TREG_DEL";
  // All deletions go out as one job. OnDeleteReply matches answers to names by position, so the
  // commands for the names have to come first and in the order of m_astrItems.
  post(QLatin1String(step), WxpDeleteCommands(kind, *names));
}

// The status of the whole job is not used: a link failure shows itself as missing answers. With
// three names and one answer the reply has two entries, the job's name and that answer, so the
// second and third names are listed as not deleted.
void CWxp::OnDeleteReply(const JobReply& reply, unsigned char, int kind) {
  endChain();
  endProgress();
  // Every name whose command was not acknowledged (refused, or never
  // answered after a link failure) is still on the controller.
  QStringList left;
  for (qsizetype i = 0; i < m_astrItems.size(); ++i) {
    const bool answered = i + 1 < reply.size();
    // m_answerStatus has no entry for the job's name, so its index i belongs to answer i + 1. An
    // answer without a recorded status counts as acknowledged.
    const auto answerStatus = static_cast<unsigned char>(
        i < reply.m_answerStatus.size() ? reply.m_answerStatus.at(i) : char(comlink::JOB_STATUS_ACK));
    if (!answered || (answerStatus != comlink::JOB_STATUS_ACK && answerStatus != comlink::JOB_STATUS_NONE)) {
      left.append(m_astrItems.at(i));
    }
  }
  if (!left.isEmpty()) {
    platform::AfxMessageBox(text(IDS_WXP_NOT_DELETED).arg(left.join(QStringLiteral(", "))),
                            platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
  } else {
    inform(kind == 0 ? IDS_PROGRAMS_DELETED : IDS_ALL_REGISTERS_DELETED);
  }
}

// ---------------------------------------------------------------------------
// Parameters

void CWxp::ReceiveParameters() {
  if (!services() || !m_sources) return;
  if (!testLink()) return;
  services()->busy = true;
  m_aParams.clear();
  post(QStringLiteral("PAR_RCV_1"), {QStringLiteral("S")});
}

// Labels and commands are parallel lists: PAR_RCV_3 fills the value of row i from the answer to
// command i, so neither may be reordered alone. The rows are created with empty values before the
// job is posted.
void CWxp::readParameters() {
  const int perSet = m_sources->ParametersPerSet();
  beginProgress(IDS_RECEIVING_PARAMETERS, static_cast<qsizetype>(perSet) * m_nAxisSets);
  const WxpParameterRead reads = WxpParameterReads(m_nAxisSets, perSet, m_anModuleAxes);
  m_aParams.clear();
  m_aParams.reserve(reads.labels.size());
  for (const QString& label : reads.labels) m_aParams.append({label, QString()});
  post(QStringLiteral("PAR_RCV_3"), reads.commands);
}

// The chain first learns the number of axis sets, then asks module after module for its axes, and
// last reads all parameters in one job. The module axes have to be complete before readParameters
// builds its commands from them.
void CWxp::OnParameterReceiveReply(const JobReply& reply, unsigned char status) {
  if (status == JOB_STATUS_LINK_ERROR) {
    endProgress();
    endChain();
    return;
  }
  const QString& job = reply.front();
  if (job == QLatin1String("WXP_PAR_RCV_1")) {
    if (const QString refused = m_family.RefusedCommand(reply); !refused.isEmpty()) {
      ShowRefusal(refused);
      endChain();
      return;
    }
    m_nAxisSets = WxpAxisSetsOf(reply.value(1));
    if (m_nAxisSets == 0) {
      warn(text(IDS_NO_AXES_REPORTED));
      endChain();
      return;
    }
    // The size of this list also gives the number of the next "IA" query, so entries from an
    // earlier receive would make the count start too high.
    m_anModuleAxes.clear();
    post(QStringLiteral("PAR_RCV_2"), {QStringLiteral("IA1")});
  } else if (job == QLatin1String("WXP_PAR_RCV_2")) {
    // A NAK is the regular end of the module list here, not a failure. With two modules, "IA1" and
    // "IA2" are answered, "IA3" is refused, and the reading of the parameters begins.
    if (status == JOB_STATUS_NAK) {
      readParameters();
      return;
    }
    // Reached only when a module beyond the full table has answered. Exactly 32 modules end with a
    // NAK to "IA33" and bring no warning.
    if (m_anModuleAxes.size() == kWxpMaxModules) {
      // The table holds 32 modules: the axes of later ones are not read.
      warn(text(IDS_WXP_TOO_MANY_MODULES).arg(kWxpMaxModules));
      readParameters();
      return;
    }
    m_anModuleAxes.append(comlink::ModuleAxisCount(reply.value(1)));
    post(QStringLiteral("PAR_RCV_2"), {QStringLiteral("IA%1").arg(m_anModuleAxes.size() + 1)});
  } else if (job == QLatin1String("WXP_PAR_RCV_3")) {
    // An answer that did not come leaves its value empty, as value() returns an empty string past
    // the end.
    for (qsizetype i = 0; i < m_aParams.size(); ++i) m_aParams[i].value = reply.value(i + 1);
    endProgress();
    // No lines are passed along: the received values stand in m_aParams, which is filled before
    // this call. The hand-over takes place even when a command was refused; the refusal is shown
    // afterwards.
    services()->handOver.OpenReceived(DataKind::Parameters, {});
    if (const QString refused = m_family.RefusedCommand(reply); !refused.isEmpty()) {
      ShowRefusal(refused);
    } else if (!services()->jobs.LastTransactionTimedOut()) {
      inform(IDS_ALL_PARAMETERS_RECEIVED);
    }
    endChain();
  }
}

void CWxp::SendParameters() {
  if (!services() || !m_sources) return;
  services()->busy = true;
  std::optional<ApmFile> source = m_sources->ActiveParameters();
  if (!source) {
    const QString path = platform::ChooseFileToOpen(
        nullptr, QString(), QStringLiteral(".apm"),
        QStringLiteral("Tavrilo Parameter Dateien (*.apm);;Alle Dateien (*.*)"));
    // An empty path means the dialog was cancelled. In that case, as with an unreadable file,
    // source stays empty and the test below ends the chain.
    const std::optional<QByteArray> bytes = path.isEmpty() ? std::nullopt : readSendFile(path);
    if (bytes) source = ParseApmFile(*bytes);
  }
  if (!source || source->commands.isEmpty() || !testLink()) {
    endChain();
    return;
  }
  m_nSetCheckCount = source->setCheckCount;
  // The count of parameters per set in the source differs from the one set in the application.
  // Only an explicit yes goes on; nothing has been sent up to here.
  if (m_nSetCheckCount != m_sources->ParametersPerSet() &&
      platform::AfxMessageBox(IDS_PARAMETER_SET_MISMATCH, platform::MB_YESNO | platform::MB_ICONQUESTION) !=
          platform::IDYES) {
    endChain();
    return;
  }
  beginProgress(IDS_SENDING_PARAMETERS, source->commands.size());
  m_strRefusedEarlier.clear();
  post(QStringLiteral("PAR_SEND_1"), source->commands);
}

void CWxp::OnParameterSendReply(const JobReply& reply, unsigned char status) {
  const QString& job = reply.front();
  if (job == QLatin1String("WXP_PAR_SEND_1")) {
    endProgress();
    // After a link error or a timeout "SA" is not posted, as the values have not been answered
    // properly.
    if (status == JOB_STATUS_LINK_ERROR || services()->jobs.LastTransactionTimedOut()) {
      endChain();
      return;
    }
    // The values that were taken are stored all the same; a refusal is told
    // once "SA" has answered.
    m_strRefusedEarlier = m_family.RefusedCommand(reply);
    post(QStringLiteral("PAR_SEND_2"), {QStringLiteral("SA")});
  } else if (job == QLatin1String("WXP_PAR_SEND_2")) {
    endChain();
    if (status == JOB_STATUS_LINK_ERROR) return;
    // The refusal of a value goes before one of "SA" itself, as it came first. The member is then
    // cleared, so the next send does not report it again.
    const QString refused = m_strRefusedEarlier.isEmpty() ? m_family.RefusedCommand(reply) : m_strRefusedEarlier;
    m_strRefusedEarlier.clear();
    if (!refused.isEmpty()) ShowRefusal(refused);
    else if (!services()->jobs.LastTransactionTimedOut()) inform(IDS_ALL_PARAMETERS_SENT);
  }
}

// ---------------------------------------------------------------------------
// Registers and text registers: working memory

void CWxp::ReceiveRegisters() {
  if (!services() || !m_sources) return;
  // Working memory is read with offset 0. This overwrites an offset that an earlier flash receive
  // has set.
  m_sources->SetFirstRegister(0);
  m_family.ReceiveRegisters();
}

void CWxp::ReceiveTextRegisters() {
  if (!services() || !m_sources) return;
  if (!testLink()) return;
  services()->busy = true;
  m_sources->SetFirstRegister(0);
  // The shared done handler removes the bar.
  services()->status.BeginProgress(IDS_RECEIVING_REGISTERS, 100);
  post(QStringLiteral("TXTREG_RCV"), WxpRegisterReadCommands(true));
}

// The active view comes first, and files are asked for only without one. A result holds at least
// one entry, on which the front() in sendWorkingMemory relies; cancelling, or one file that cannot
// be read or parsed, gives nullopt for the whole selection. The user has then already seen a
// message, except after cancelling.
std::optional<QList<RegisterContent>> CWxp::registerContents(bool textRegisters, bool many) {
  if (std::optional<RegisterContent> view = m_sources->ActiveRegisters(textRegisters)) {
    return QList<RegisterContent>{*view};
  }
  const QString filter = textRegisters ? QStringLiteral("Text Register Dateien (*.art);;Alle Dateien (*.*)")
                                       : QStringLiteral("Register Dateien (*.are);;Alle Dateien (*.*)");
  const QString kind = textRegisters ? QStringLiteral(".art") : QStringLiteral(".are");
  QStringList paths;
  if (many) {
    paths = platform::ChooseFilesToOpen(nullptr, QString(), kind, filter);
  } else if (const QString path = platform::ChooseFileToOpen(nullptr, QString(), kind, filter); !path.isEmpty()) {
    paths.append(path);
  }
  if (paths.isEmpty()) return std::nullopt;
  QList<RegisterContent> contents;
  for (const QString& path : paths) {
    const std::optional<QByteArray> bytes = readSendFile(path);
    if (!bytes) return std::nullopt;
    QString error;
    std::optional<RegisterContent> content = ParseRegisterContent(*bytes, textRegisters, &error);
    if (!content) {
      platform::AfxMessageBox(text(IDS_WXP_FILE_UNREADABLE).arg(path, error),
                              platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
      return std::nullopt;
    }
    // The name comes from the file name, whatever the parser may have put there.
    content->name = RegisterNameOf(QFileInfo(path).fileName(), textRegisters);
    contents.append(*content);
  }
  return contents;
}

void CWxp::SendRegisters(bool flash) {
  if (flash) sendFlash(false);
  else sendWorkingMemory(false);
}

void CWxp::SendTextRegisters(bool flash) {
  if (flash) sendFlash(true);
  else sendWorkingMemory(true);
}

void CWxp::sendWorkingMemory(bool textRegisters) {
  if (!services() || !m_sources) return;
  services()->busy = true;
  const std::optional<QList<RegisterContent>> contents = registerContents(textRegisters, false);
  if (!contents || !testLink()) {
    endChain();
    return;
  }
  const RegisterContent& content = contents->front();
  if (content.values.isEmpty()) {
    warn(text(IDS_WXP_NOTHING_TO_SEND).arg(content.name));
    endChain();
    return;
  }
  QStringList commands;
  if (textRegisters) {
    const TextRegisterCommands made = WxpTextRegisterWriteCommands(content.values, content.firstRegister);
    if (made.badLine >= 0) {
      warn(text(IDS_WXP_TEXT_QUOTE).arg(made.badLine + 1).arg(content.values.at(made.badLine)));
      endChain();
      return;
    }
    // Lines left out do not stop the send; the user is told how many go out and how many do not.
    if (made.leftOut > 0) warn(text(IDS_WXP_TEXT_LINES_LEFT_OUT).arg(made.commands.size()).arg(made.leftOut));
    commands = made.commands;
  } else {
    commands = WxpRegisterWriteCommands(content.values, content.firstRegister);
  }
  services()->status.BeginProgress(IDS_SENDING_REGISTERS,
                                   static_cast<int>(std::min<qsizetype>(commands.size(), kRegisterCount)));
  // Text registers are posted under this name too, so the answers of both kinds take the same path
  // in OnJobResult.
  post(QStringLiteral("REG_SEND"), commands);
}

// ---------------------------------------------------------------------------
// Flash send

void CWxp::sendFlash(bool textRegisters) {
  if (!services() || !m_sources) return;
  services()->busy = true;
  m_astrSendList.clear();
  m_astrItems.clear();
  m_astrTexts.clear();
  m_aiStartRegisters.clear();
  const std::optional<QList<RegisterContent>> contents = registerContents(textRegisters, true);
  if (!contents || !testLink()) {
    endChain();
    return;
  }
  // An empty file would be announced with no block to follow.
  for (const RegisterContent& content : *contents) {
    // All files are checked before the first is announced, so an empty one further down cannot
    // stop the send after others have been written.
    if (content.values.isEmpty()) {
      warn(text(IDS_WXP_NOTHING_TO_SEND).arg(content.name));
      endChain();
      return;
    }
  }
  for (const RegisterContent& content : *contents) {
    m_astrItems.append(content.name);
    // startFlashFile splits the text again at the same separator: line ends for text registers, a
    // semicolon for registers. Both places have to change together.
    m_astrTexts.append(content.values.join(textRegisters ? QStringLiteral("\r\n") : QStringLiteral(";")));
    m_aiStartRegisters.append(content.firstRegister);
  }
  if (m_astrItems.size() == 1) {
    const std::optional<QString> name = m_sources->AskName(m_astrItems.front(), true);
    // An empty name ends the send just as a cancelled dialog does. Several files are not asked
    // about and keep the names made from their file names.
    if (!name || name->isEmpty()) {
      endChain();
      return;
    }
    m_astrItems[0] = *name;
  }
  m_nFileIndex = 0;
  startFlashFile(textRegisters);
}

// Here m_astrSendList holds one block per entry, not the groups of four of a program send, and is
// replaced for each file. The blocks have to be cut before the announcement, which states their
// number along with the first register.
void CWxp::startFlashFile(bool textRegisters) {
  const QString separator = textRegisters ? QStringLiteral("\r\n") : QStringLiteral(";");
  m_astrSendList = CutFlashBlocks(m_astrTexts.at(m_nFileIndex).split(separator), textRegisters);
  m_nItemIndex = 0;
  m_question.Announced();
  post(QLatin1String(flashPrefix(textRegisters)) + QLatin1String("SEND_1"),
       {FlashAnnouncement(textRegisters, m_astrItems.at(m_nFileIndex), m_astrSendList.size(),
                          m_aiStartRegisters.at(m_nFileIndex))});
}

void CWxp::OnFlashRegisterSendReply(const JobReply& reply, unsigned char status) {
  onFlashSendReply(reply, status, false);
}

void CWxp::OnFlashTextRegisterSendReply(const JobReply& reply, unsigned char status) {
  onFlashSendReply(reply, status, true);
}

void CWxp::onFlashSendReply(const JobReply& reply, unsigned char status, bool textRegisters) {
  const QString prefix = QStringLiteral("WXP_") + QLatin1String(flashPrefix(textRegisters));
  // What is left is the bare step: "WXP_FREG_SEND_1" without its prefix of nine characters is
  // "SEND_1". The same code can so serve both kinds of registers.
  const QString step = reply.front().mid(prefix.size());
  if (step == QLatin1String("SEND_END_X")) return;
  if (status == JOB_STATUS_LINK_ERROR) {
    endChain();
    endProgress();
    return;
  }
  const QString name = m_astrItems.value(m_nFileIndex);
  if (step == QLatin1String("SEND_1")) {
    const QString answer = reply.value(1);
    // As in the program send, this comes before the test for NAK, so that a refused announcement
    // can be repeated.
    if (m_question.AnnounceAgain(status == JOB_STATUS_NAK ? QString() : answer)) {
      post(QLatin1String(flashPrefix(textRegisters)) + QLatin1String("SEND_1"),
           {FlashAnnouncement(textRegisters, name, m_astrSendList.size(), m_aiStartRegisters.value(m_nFileIndex))});
    } else if (status == JOB_STATUS_NAK) {
      stop(IDS_PROGRAM_NAK);
      endChain();
    } else if (answer == QLatin1String("K")) {
      stop(IDS_NO_FREE_MEMORY);
      endChain();
    } else if (answer == QLatin1String("V")) {
      // The module waits for "J" or "N", between commands: no register text
      // is taken yet, so a stop goes out at once; the blocks follow only an
      // "O" (OverwriteQuestion).
      if (m_question.YesStands() ||
          platform::AfxMessageBox(IDS_PROGRAM_EXISTS_OVERWRITE, platform::MB_YESNO | platform::MB_ICONQUESTION) ==
              platform::IDYES) {
        m_question.Confirming();
        post(QLatin1String(flashPrefix(textRegisters)) + QLatin1String("SEND_1"), {QStringLiteral("J")});
      } else {
        // A no ends the whole flash send: the answer to SEND_END closes the chain without going on
        // to the next file, unlike in a program send.
        post(QLatin1String(flashPrefix(textRegisters)) + QLatin1String("SEND_END"), {QStringLiteral("N")});
      }
    } else if (answer == QLatin1String("O")) {
      services()->jobs.SetProgramWriteOpen(true);
      beginProgress(IDS_SENDING_REGISTERS, m_astrSendList.size());
      // Block 0 goes out with the next line, so from here on the index equals the number of blocks
      // posted. It therefore also names the block just answered, counted from 1, in the warning
      // about a refused one.
      m_nItemIndex = 1;
      post(QLatin1String(flashPrefix(textRegisters)) + QLatin1String("SEND_2"), {m_astrSendList.value(0)});
    } else {
      ShowRefusal(FlashAnnouncement(textRegisters, name, m_astrSendList.size(), m_aiStartRegisters.value(m_nFileIndex)));
      post(QLatin1String(flashPrefix(textRegisters)) + QLatin1String("SEND_END_X"), {QStringLiteral("IFL")});
      endChain();
    }
  } else if (step == QLatin1String("SEND_2")) {
    if (status == JOB_STATUS_NAK || !isOk(reply)) {
      endProgress();
      warn(text(IDS_WXP_BLOCK_REFUSED).arg(m_nItemIndex).arg(m_astrSendList.size()).arg(name));
      endChain();
      return;
    }
    // Each block is a job of its own, posted after the previous one was accepted. With three
    // blocks the index is 1, 2 and 3 at the three answers, and at 3 the file is complete.
    if (m_nItemIndex < m_astrSendList.size()) {
      post(QLatin1String(flashPrefix(textRegisters)) + QLatin1String("SEND_2"), {m_astrSendList.at(m_nItemIndex++)});
      return;
    }
    services()->jobs.SetProgramWriteOpen(false);
    endProgress();
    ++m_nFileIndex;
    if (m_nFileIndex < m_astrItems.size()) {
      startFlashFile(textRegisters);
      return;
    }
    if (!services()->jobs.LastTransactionTimedOut()) inform(IDS_ALL_REGISTERS_SENT);
    endChain();
  } else if (step == QLatin1String("SEND_END")) {
    services()->jobs.SetProgramWriteOpen(false);
    endProgress();
    endChain();
  }
}

// ---------------------------------------------------------------------------
// Flash receive

void CWxp::ReceiveFlashRegisters(int kind) {
  if (!services() || !m_sources) return;
  const bool textRegisters = kind == 2;
  // Any kind other than 2 is read as plain registers.
  const std::optional<QStringList> names = services()->picker.PickNames(IDS_RECEIVE_REGISTERS_TITLE, textRegisters ? 2 : 1);
  if (!names || !testLink() || names->isEmpty()) return;
  m_astrItems = *names;
  m_nItemIndex = 0;
  services()->busy = true;
  postFlashRead(textRegisters);
}

void CWxp::postFlashRead(bool textRegisters) {
  // The name stands between the query and " R" without a blank before it: ABC gives "QRABC R", or
  // "QTRABC R" for text registers.
  post(QLatin1String(flashPrefix(textRegisters)) + QLatin1String("RCV_1"),
       {(textRegisters ? QStringLiteral("QTR") : QStringLiteral("QR")) + m_astrItems.at(m_nItemIndex) +
        QStringLiteral(" R")});
}

void CWxp::OnFlashRegisterReceiveReply(const JobReply& reply, unsigned char status) {
  onFlashReceiveReply(reply, status, false);
}

void CWxp::OnFlashTextRegisterReceiveReply(const JobReply& reply, unsigned char status) {
  onFlashReceiveReply(reply, status, true);
}

// Each name passes RCV_1 for its first register, RCV_2 for the content piece by piece, and RCV_3,
// which opens it and starts the next name. A refusal ends the chain for the names still to come,
// while contents already opened stay open.
void CWxp::onFlashReceiveReply(const JobReply& reply, unsigned char status, bool textRegisters) {
  const QString prefix = QStringLiteral("WXP_") + QLatin1String(flashPrefix(textRegisters));
  const QString step = reply.front().mid(prefix.size());
  const QString name = m_astrItems.value(m_nItemIndex);
  if (status == JOB_STATUS_LINK_ERROR) {
    endChain();
    return;
  }
  if (step == QLatin1String("RCV_1")) {
    // A NAK and an answer without a readable first register are treated alike.
    const std::optional<int> first = status == JOB_STATUS_NAK ? std::nullopt : FlashFirstRegisterOf(reply.value(1));
    if (!first) {
      warn(text(IDS_WXP_FLASH_REFUSED).arg(name));
      endChain();
      return;
    }
    // Kept as an offset from register 1, so a first register of 17 is stored as 16. It is set anew
    // for each name, before its content is opened in RCV_3.
    m_sources->SetFirstRegister(*first - 1);
    m_received.Clear();
    post(QLatin1String(flashPrefix(textRegisters)) + QLatin1String("RCV_2"), {QStringLiteral("J")});
  } else if (step == QLatin1String("RCV_2")) {
    if (status == JOB_STATUS_NAK) {
      warn(text(IDS_WXP_FLASH_REFUSED).arg(name));
      endChain();
      return;
    }
    const bool complete = m_received.Add(reply.value(1));
    // Complete or cut off, the next answer must not be added any more, so the "J" then goes out as
    // RCV_3.
    post(QLatin1String(flashPrefix(textRegisters)) +
             (complete || m_received.Truncated() ? QLatin1String("RCV_3") : QLatin1String("RCV_2")),
         {QStringLiteral("J")});
  } else if (step == QLatin1String("RCV_3")) {
    // Pieces() hands over the content as separate parts, which SplitFlashContent turns into
    // registers; the program receive takes one joined Text() instead.
    services()->handOver.OpenReceived(textRegisters ? DataKind::TextRegisters : DataKind::Registers,
                                      SplitFlashContent(m_received.Pieces(), textRegisters), name);
    if (m_received.Truncated()) warn(text(IDS_WXP_RECEIVE_CUT_OFF).arg(name).arg(kWxpMaxReceived));
    ++m_nItemIndex;
    if (m_nItemIndex < m_astrItems.size()) {
      postFlashRead(textRegisters);
      return;
    }
    if (!services()->jobs.LastTransactionTimedOut()) inform(IDS_ALL_REGISTERS_RECEIVED);
    endChain();
  }
}
