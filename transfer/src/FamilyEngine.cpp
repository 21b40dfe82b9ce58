/*
 * Runs the parameter and register transfers that the two controller families share, and routes
 * replies to program and firmware jobs to the family's own steps. An entry operation tests the
 * link, posts a job under the family's prefix and returns; the reply arrives later in OnJobResult,
 * where the job name in its first element selects the step that goes on or ends the chain. The
 * posted commands, the in-flight flag and the counters stored by the entry operation are read
 * again by the reply handlers, so they describe one job at a time. The busy flag is lowered when a
 * chain ends, also after a refusal, a failed post or a cancel.
 */
#include "transfer/FamilyEngine.h"

#include "platform/FileDialogs.h"

#include <QCoreApplication>
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "link/LinkTexts.h"
#include "transfer/TransferTexts.h"

#include <algorithm>
#include <utility>

namespace transfer {
namespace {

using comlink::JOB_STATUS_LINK_ERROR;
using comlink::JobReply;

constexpr unsigned IDS_FILE_CANNOT_OPEN = 61701;

// The open dialog of a family file type: filter and extension.
struct FileType {
  const char* filter;
  const char* extension;
};

// Both register kinds leave the switch and share the return below it, which also serves as the
// fallback for a value outside the enumeration.
FileType fileTypeOf(DataKind kind) {
  switch (kind) {
    case DataKind::Program: return {"Programm Dateien (*.apr);;Alle Dateien (*.*)", ".apr"};
    case DataKind::Parameters: return {"Parameter Dateien (*.apa);;Alle Dateien (*.*)", ".apa"};
    case DataKind::Registers:
    case DataKind::TextRegisters: break;
  }
  return {"Register Dateien (*.are);;Alle Dateien (*.*)", ".are"};
}

void inform(unsigned stringId) {
  platform::AfxMessageBox(stringId, platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_REPORT);
}

}  // namespace

// The families differ in their job name prefix, their firmware marker and the parameters per axis
// set, 49 here against 45 for ZRB. The last value decides whether SendParameters raises the busy
// flag before it asks for its source.
FamilyProfile QtvProfile() { return {QStringLiteral("QTV_"), QStringLiteral("QTV_FW_LOAD"), 49, false}; }
FamilyProfile ZrbProfile() { return {QStringLiteral("ZRB_"), QStringLiteral("ZRB_FW_LOAD_SYS"), 45, true}; }

// These defaults do nothing, so a reply routed to a step that a family does not implement is
// dropped without a message.
void FamilySteps::OnProgramReceiveReply(const JobReply&, unsigned char) {}
void FamilySteps::OnProgramSendReply(const JobReply&, unsigned char) {}
void FamilySteps::OnProgramDeleteReply(const JobReply&, unsigned char) {}
void FamilySteps::OnFirmwareReply(const JobReply&, unsigned char) {}
// endCancelled returns right after this call, so an implementation has to end the progress display
// and the chain for a cancelled program job itself.
void FamilySteps::OnProgramCancelled(const JobReply&) {}

void ShowRefusal(const QString& command) {
  platform::AfxMessageBox(platform::LoadResString(IDS_COMMAND_REFUSED).arg(command),
                          platform::MB_OK | platform::MB_ICONWARNING | platform::MB_REPORT);
}

FamilyEngine::FamilyEngine(FamilyProfile profile) : m_profile(std::move(profile)) {}

// Dereferences m_services, so callers check that pointer first. On failure the user has already
// been told, and the caller only has to end its chain.
bool FamilyEngine::testLink() {
  if (m_services->jobs.IsLinkUsable()) return true;
  platform::AfxMessageBox(IDS_INTERFACE_NOT_OPEN, platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
  return false;
}

// Lowers only the busy flag. The progress display is separate, and each path that began it has to
// end it as well.
void FamilyEngine::EndChain() {
  if (m_services) m_services->busy = false;
}

// The job name goes first in the request and comes back as the first element of the reply: step
// "REG_RCV" under the prefix "QTV_" travels as "QTV_REG_RCV". The commands are kept because
// RefusedCommand finds the refused one by its index and Cancel goes by their number. All of this
// is stored before Post, and the next PostJob overwrites it. A false return means that the user
// has been told and the chain is being ended, so callers need no clean-up of their own.
bool FamilyEngine::PostJob(const QString& step, const QStringList& commands) {
  m_postedCommands = commands;
  m_strJobInFlight = m_profile.prefix + step;
  comlink::JobRequest request{m_strJobInFlight};
  request.append(commands);
  m_bJobInFlight = true;
  if (m_services->jobs.Post(request)) return true;
  // Nothing will answer the job: its failure is handed in from the event
  // loop, after whatever posted it has returned, so the chain ends as after
  // a link failure (busy flag, progress, write and run state put right).
  platform::AfxMessageBox(IDS_TRANSFER_POST_REFUSED, platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
  // A reply with the job name alone is enough for OnJobResult to find the step. It is captured by
  // value because the lambda usually runs after this method has returned; the engine itself has to
  // live until then.
  const JobReply failed{m_strJobInFlight};
  auto endChain = [this, failed] {
    // With a sink the failure takes the path of an ordinary reply with a link error. Without one,
    // only the job's state and the busy flag are put right here.
    if (m_refusedPostSink) {
      m_refusedPostSink(failed, JOB_STATUS_LINK_ERROR);
      return;
    }
    JobAnswered();
    EndChain();
  };
  // Without an application object there is no event loop to queue the call in, so the chain is
  // ended at once, before PostJob returns.
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, endChain, Qt::QueuedConnection);
  else
    endChain();
  return false;
}

// A negative index means that no answer was refused and gives an empty string. Otherwise the index
// counts commands without the job name, so index 2 is the third posted command; an index outside
// the list falls back to the job name. Call it before the next PostJob, which replaces the list.
QString FamilyEngine::RefusedCommand(const JobReply& reply) const {
  const qsizetype index = reply.FirstRefusedAnswer();
  if (index < 0) return {};
  return m_postedCommands.value(index, reply.value(0));
}

// A refusal takes precedence over the success message. After a link error or a timeout nothing is
// shown here, so the user is not told of a success that did not happen.
void FamilyEngine::reportResult(unsigned char status, const QString& refused, unsigned successId) {
  if (!refused.isEmpty()) {
    ShowRefusal(refused);
    return;
  }
  if (status != JOB_STATUS_LINK_ERROR && !m_services->jobs.LastTransactionTimedOut()) inform(successId);
}

// The active view of the wanted kind wins; only without one is the user asked for a file. An empty
// result means that the user cancelled or that the file could not be read, which has then been
// reported, so callers just end the chain.
std::optional<ViewSource> FamilyEngine::sendSource(DataKind kind) {
  if (auto view = m_services->sources.ActiveView(kind)) return view;
  const FileType type = fileTypeOf(kind);
  const QString path =
      platform::ChooseFileToOpen(nullptr, QString(), QLatin1String(type.extension), QLatin1String(type.filter));
  if (path.isEmpty()) return std::nullopt;
  QString error;
  const std::optional<ValueFile> file =
      ReadValueFile(path, &error, kind == DataKind::Registers ? ValueFileKind::Registers : ValueFileKind::Plain);
  if (!file) {
    platform::AfxMessageBox(platform::LoadResString(IDS_FILE_CANNOT_OPEN).arg(path, error),
                            platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
    return std::nullopt;
  }
  // For a file, the header lines fill the field that SendParameters compares as the parameters per
  // set.
  return ViewSource{file->values, file->headerLines, QString()};
}

// ---------------------------------------------------------------------------
// Entry operations

void FamilyEngine::ReceiveParameters() {
  if (!m_services) return;
  if (!testLink()) {
    EndChain();
    return;
  }
  // The answer to this single command carries the axis count, from which OnParameterReceiveReply
  // builds the read commands of the second job. The busy flag and the progress display start only
  // there, once the size is known.
  PostJob(QStringLiteral("PAR_RCV_1"), {QStringLiteral("S")});
}

void FamilyEngine::SendParameters() {
  if (!m_services) return;
  // For the profile that asks for it, the flag already covers the time the file dialog is open.
  // Otherwise it is raised just before posting; the early exits below lower it in both cases.
  if (m_profile.busyBeforeParameterSource) m_services->busy = true;
  const std::optional<ViewSource> source = sendSource(DataKind::Parameters);
  // The link is tested last, so a user who cancels the dialog or has nothing to send gets no
  // message about the interface.
  if (!source || source->values.isEmpty() || !testLink()) {
    EndChain();
    return;
  }
  // A source laid out for another set size is sent only if the user agrees, for instance 49 values
  // per set under the profile with 45. Both sizes then go into the command builder, which needs
  // them to match values to axes.
  if (source->parametersPerSet != m_profile.parametersPerSet &&
      platform::AfxMessageBox(IDS_PARAMETER_SET_MISMATCH, platform::MB_YESNO) != platform::IDYES) {
    EndChain();
    return;
  }
  const QStringList commands =
      ParameterWriteCommands(source->values, source->parametersPerSet, m_profile.parametersPerSet);
  m_services->status.BeginProgress(IDS_SENDING_PARAMETERS, static_cast<int>(commands.size()));
  m_services->busy = true;
  // Drops a refusal left by an earlier send that broke off before its "SA" reply, which would
  // otherwise be reported for this one.
  m_refusedEarlier.clear();
  PostJob(QStringLiteral("PAR_SEND_1"), commands);
}

void FamilyEngine::ReceiveRegisters() {
  if (!m_services) return;
  if (!testLink()) {
    EndChain();
    return;
  }
  m_services->busy = true;
  m_services->status.BeginProgress(IDS_RECEIVING_REGISTERS, kRegisterCount);
  // Kept for the reply, where the number of accepted answers is compared with it to tell a
  // complete list from one cut short.
  m_nRegistersAsked = kRegisterCount;
  PostJob(QStringLiteral("REG_RCV"), RegisterReadCommands(kRegisterCount));
}

void FamilyEngine::SendRegisters() {
  if (!m_services) return;
  // Raised before the source is chosen, so it also covers the file dialog; each early exit below
  // lowers it through EndChain.
  m_services->busy = true;
  const std::optional<ViewSource> source = sendSource(DataKind::Registers);
  if (!source || source->values.isEmpty() || !testLink()) {
    EndChain();
    return;
  }
  const QStringList commands = RegisterWriteCommands(source->values);
  // Values for which no write command was made: 100 values and 97 commands give 3. The count waits
  // here until the reply, when OnRegistersSent tells the user.
  m_nRegistersLeftOut = static_cast<int>(source->values.size() - commands.size());
  m_services->status.BeginProgress(IDS_SENDING_REGISTERS, static_cast<int>(commands.size()));
  PostJob(QStringLiteral("REG_SEND"), commands);
}

// ---------------------------------------------------------------------------
// Replies

bool FamilyEngine::Cancel() {
  // Returns false when no job is in flight. True means only that the stop was requested: the chain
  // stays open until the job's reply arrives, and OnJobResult then ends it through endCancelled.
  if (!m_services || !m_bJobInFlight) return false;
  m_bCancelling = true;
  // A job of many commands (a parameter list, the blocks of a WXP
  // program) stops after the one on the wire; one of a single command goes
  // whole, so that a closing "IFL" in flight is never left out, unless it
  // is a long answer being read (a ZRB/YKD program receive, which can take
  // an hour at a low rate): that is cut at once.
  if (m_postedCommands.size() > 1) m_services->jobs.CancelJobInFlight();
  else m_services->jobs.CutLongAnswer();
  return true;
}

// Program jobs have state of their own in the family's steps, so their clean-up is handed over
// whole. For other jobs the values kept for a later message are cleared, so that the next send
// does not report them, and the chain ends without a message.
void FamilyEngine::endCancelled(const JobReply& reply, FamilySteps& others) {
  const std::vector<ChainStep> steps = StepsFor(reply.front(), m_profile.prefix, m_profile.firmwareMarker);
  const bool program = std::any_of(steps.begin(), steps.end(), [](ChainStep step) {
    return step == ChainStep::ProgramSend || step == ChainStep::ProgramReceive || step == ChainStep::ProgramDelete;
  });
  if (program) {
    others.OnProgramCancelled(reply);
    return;
  }
  m_refusedEarlier.clear();
  m_nRegistersLeftOut = 0;
  m_services->status.EndProgress();
  EndChain();
}

void FamilyEngine::OnJobResult(const JobReply& reply, unsigned char status, FamilySteps& others) {
  // Without a first element there is no job name to route by.
  if (reply.isEmpty()) return;
  // JobAnswered has to run before the steps below, because a step may post the next job and so set
  // the in-flight state anew. When it returns true the reply belongs to a cancelled job and no
  // ordinary step sees it.
  if (JobAnswered()) {
    if (m_services) endCancelled(reply, others);
    return;
  }
  // One job name can stand for several steps; they run in the order in which StepsFor lists them.
  for (const ChainStep step : StepsFor(reply.front(), m_profile.prefix, m_profile.firmwareMarker)) {
    switch (step) {
      case ChainStep::RegistersReceived: OnRegistersReceived(reply, status); break;
      case ChainStep::RegistersSent: OnRegistersSent(reply, status); break;
      case ChainStep::ParameterReceive: OnParameterReceiveReply(reply, status); break;
      case ChainStep::ParameterSend: OnParameterSendReply(reply, status); break;
      case ChainStep::ProgramReceive: others.OnProgramReceiveReply(reply, status); break;
      case ChainStep::ProgramSend: others.OnProgramSendReply(reply, status); break;
      case ChainStep::ProgramDelete: others.OnProgramDeleteReply(reply, status); break;
      case ChainStep::Firmware: others.OnFirmwareReply(reply, status); break;
    }
  }
}

void FamilyEngine::OnParameterReceiveReply(const JobReply& reply, unsigned char status) {
  if (!m_services) return;
  const QString& job = reply.front();
  if (job == jobName("PAR_RCV_1")) {
    // The progress display has not been started at this point, so only the busy flag needs
    // lowering.
    if (status == JOB_STATUS_LINK_ERROR) {
      EndChain();
      return;
    }
    if (const QString refused = RefusedCommand(reply); !refused.isEmpty()) {
      ShowRefusal(refused);
      EndChain();
      return;
    }
    const std::optional<int> axes = AxisCountOf(reply.value(1));
    if (!axes) {
      // Nothing to read: no empty job, no empty document.
      platform::AfxMessageBox(IDS_NO_AXES_REPORTED, platform::MB_OK | platform::MB_ICONWARNING | platform::MB_REPORT);
      EndChain();
      return;
    }
    m_services->busy = true;
    // One progress step for each parameter read: 3 axes with 49 parameters each give 147.
    m_services->status.BeginProgress(IDS_RECEIVING_PARAMETERS, *axes * m_profile.parametersPerSet);
    PostJob(QStringLiteral("PAR_RCV_2"), ParameterReadCommands(*axes, m_profile.parametersPerSet));
  } else if (job == jobName("PAR_RCV_2")) {
    m_services->status.EndProgress();
    if (status != JOB_STATUS_LINK_ERROR) {
      const QString refused = RefusedCommand(reply);
      // The first element is the job name and is cut off before the values are handed over. The
      // document opens even if a command was refused, and the refusal is told afterwards; after a
      // link error nothing is opened.
      m_services->handOver.OpenReceived(DataKind::Parameters, reply.mid(1));
      reportResult(status, refused, IDS_ALL_PARAMETERS_RECEIVED);
    }
    EndChain();
  }
}

void FamilyEngine::OnParameterSendReply(const JobReply& reply, unsigned char status) {
  if (!m_services) return;
  const QString& job = reply.front();
  if (job == jobName("PAR_SEND_1")) {
    m_services->status.EndProgress();
    EndChain();
    if (status == JOB_STATUS_LINK_ERROR) return;
    // The values that were taken are stored all the same; the refusal is
    // told once "SA" has answered.
    m_refusedEarlier = RefusedCommand(reply);
    PostJob(QStringLiteral("PAR_SEND_2"), {QStringLiteral("SA")});
  } else if (job == jobName("PAR_SEND_2")) {
    EndChain();
    if (status == JOB_STATUS_LINK_ERROR) return;
    // A refused parameter is what the user needs to know first, so it hides a refusal of "SA"
    // itself.
    const QString refused = m_refusedEarlier.isEmpty() ? RefusedCommand(reply) : m_refusedEarlier;
    m_refusedEarlier.clear();
    if (!refused.isEmpty()) ShowRefusal(refused);
    else inform(IDS_ALL_PARAMETERS_SENT);
  }
}

void FamilyEngine::OnRegistersReceived(const JobReply& reply, unsigned char status) {
  if (!m_services) return;
  // The method hides the free function of the same name, so the call is qualified; without that it
  // would not find the overload that takes the services.
  transfer::OnRegistersReceived(*m_services, reply, status, m_nRegistersAsked, RefusedCommand(reply));
}

void FamilyEngine::OnRegistersSent(const JobReply& reply, unsigned char status) {
  if (!m_services) return;
  // Reading the count also resets it to 0, so a later reply cannot report the same values again.
  transfer::OnRegistersSent(*m_services, status, RefusedCommand(reply), std::exchange(m_nRegistersLeftOut, 0));
}

namespace {

// The answers the controller gave and accepted.
qsizetype acceptedAnswers(const JobReply& reply) {
  // The job name is not an answer: a reply of 6 elements holds 5. Without a status for each answer
  // they are all taken as accepted, otherwise just those with ACK or no status count.
  const qsizetype answers = reply.size() - 1;
  if (reply.m_answerStatus.isEmpty()) return answers;
  return std::count_if(reply.m_answerStatus.begin(), reply.m_answerStatus.end(), [](char status) {
    const auto byte = static_cast<unsigned char>(status);
    return byte == comlink::JOB_STATUS_ACK || byte == comlink::JOB_STATUS_NONE;
  });
}

// Why a receive was cut short, in the words the user knows from the link.
QString cutShortReason(const JobReply& reply, const QString& refused) {
  // The order runs from the most specific cause to the least: a refused command, a lost port, a
  // stop that ended the job. The timeout is what remains when none of these was recorded.
  if (!refused.isEmpty()) return platform::LoadResString(IDS_COMMAND_REFUSED).arg(refused);
  if (reply.m_linkLoss != comlink::LinkLoss::None)
    return platform::LoadResString(comlink::text::kSerialPortLost);
  if (reply.m_answerCut == comlink::AnswerCut::EndedForStop)
    return platform::LoadResString(comlink::text::kJobEndedForStop);
  return platform::LoadResString(IDS_INTERFACE_TIMEOUT);
}

void registersReceived(EngineServices& services, DataKind kind, const JobReply& reply, unsigned char status,
                       int asked, const QString& refused) {
  services.status.EndProgress();
  // Unlike parameters, a register list that is incomplete is not opened as a document; the user
  // gets the reason instead.
  const QString cutShort = RegisterReceiveCutShortText(reply, status, asked, refused);
  if (!cutShort.isEmpty()) {
    platform::AfxMessageBox(cutShort, platform::MB_OK | platform::MB_ICONWARNING | platform::MB_REPORT);
  } else {
    services.handOver.OpenReceived(kind, reply.mid(1));
    if (!services.jobs.LastTransactionTimedOut()) inform(IDS_ALL_REGISTERS_RECEIVED);
  }
  services.busy = false;
}

}  // namespace

// An empty result means that the list is complete, and registersReceived relies on that. A link
// error or a refusal makes it incomplete even when the number of answers is reached.
QString RegisterReceiveCutShortText(const JobReply& reply, unsigned char status, int asked,
                                    const QString& refused) {
  const qsizetype accepted = acceptedAnswers(reply);
  // With 100 registers asked for and 97 accepted, the text names 97 and 100 and then the reason.
  if (status != JOB_STATUS_LINK_ERROR && refused.isEmpty() && accepted >= asked) return {};
  return platform::LoadResString(IDS_REGISTER_LIST_INCOMPLETE)
      .arg(accepted)
      .arg(asked)
      .arg(cutShortReason(reply, refused));
}

void OnRegistersReceived(EngineServices& services, const JobReply& reply, unsigned char status, int asked,
                         const QString& refused) {
  registersReceived(services, DataKind::Registers, reply, status, asked, refused);
}

void OnTextRegistersReceived(EngineServices& services, const JobReply& reply, unsigned char status, int asked,
                             const QString& refused) {
  registersReceived(services, DataKind::TextRegisters, reply, status, asked, refused);
}

void OnRegistersSent(EngineServices& services, unsigned char status, const QString& refused, int leftOut) {
  services.status.EndProgress();
  if (!refused.isEmpty()) {
    ShowRefusal(refused);
  } else if (status != JOB_STATUS_LINK_ERROR && !services.jobs.LastTransactionTimedOut()) {
    inform(IDS_ALL_REGISTERS_SENT);
  }
  // Independent of the messages above: values left out are reported after a success and after a
  // refusal alike, but not after a link error.
  if (leftOut > 0 && status != JOB_STATUS_LINK_ERROR) {
    platform::AfxMessageBox(platform::LoadResString(IDS_REGISTERS_LEFT_OUT).arg(leftOut),
                            platform::MB_OK | platform::MB_ICONWARNING | platform::MB_REPORT);
  }
  services.busy = false;
}

}  // namespace transfer
