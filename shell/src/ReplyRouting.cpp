#include "shell/ReplyRouting.h"

#include "link/LinkTexts.h"
#include "platform/StringTable.h"
#include "shell/ShellIds.h"

#include <array>

namespace shell {
namespace {

constexpr unsigned char kLinkError = 255;

}  // namespace

OwnJob OwnJobOf(const QString& jobName) {
  struct Row {
    const char* name;
    OwnJob job;
  };
  static constexpr std::array kRows = {
      Row{"MAIN_SET_TREE", OwnJob::SetTree},     Row{"MAIN_GETVER", OwnJob::GetVersion},
      Row{"FW_INFO", OwnJob::FirmwareInfo},      Row{"CUR_SETTINGS", OwnJob::CurrentSettings},
      Row{"DEL_REG", OwnJob::DeleteRegisters},
  };
  for (const Row& row : kRows) {
    if (jobName == QLatin1String(row.name)) return row.job;
  }
  return OwnJob::None;
}

unsigned LinkFailureMessage(const QString& jobName, unsigned char status, comlink::LinkLoss loss,
                            comlink::AnswerCut cut) {
  static const QStringList kReportCutShortThemselves = {"QTV_REG_RCV", "ZRB_REG_RCV", "WXP_REG_RCV",
                                                         "WXP_TXTREG_RCV"};
  if (status != kLinkError || loss == comlink::LinkLoss::Earlier) return 0;
  if (kReportCutShortThemselves.contains(jobName)) return 0;
  if (loss == comlink::LinkLoss::DuringThisJob) return comlink::text::kSerialPortLost;
  if (cut == comlink::AnswerCut::Stopped) return comlink::text::kLongAnswerStopped;
  // A stop went out first and the answer was not waited for: nothing
  // failed on the link, and the stop tells what it has to tell.
  if (cut == comlink::AnswerCut::GaveWayToStop) return 0;
  // The job ended where a stop went out between its commands: what it
  // was to do is not done, and the user learns why.
  if (cut == comlink::AnswerCut::EndedForStop) return comlink::text::kJobEndedForStop;
  // A stop the controller has not confirmed: the link has said so.
  if (cut == comlink::AnswerCut::StopNotConfirmed) return 0;
  // The stop that held the command back has told the user why.
  if (cut == comlink::AnswerCut::HeldForStop) return 0;
  if (cut == comlink::AnswerCut::Deadline) return comlink::text::kAnswerDeadline;
  if (cut == comlink::AnswerCut::OutOfStep) return comlink::text::kAnswerOutOfStep;
  // Only the ZRB/YKD program send gives a frame up or sends one whose
  // answer may be lost in it; it tells the user itself.
  if (cut == comlink::AnswerCut::FrameGivenUp || cut == comlink::AnswerCut::FrameUnanswered) return 0;
  return jobName != QLatin1String("QTV_FW_SYSRESET") ? comlink::text::kInterfaceTimeout : 0;
}

QString LinkFailureText(unsigned message, const comlink::JobReply& reply) {
  if (message == comlink::text::kAnswerOutOfStep) return comlink::text::AnswerOutOfStepText(reply.m_failedCommand);
  return platform::LoadResString(message);
}

unsigned HeldForStopMessage(const QString& jobName) {
  if (jobName.contains(QLatin1String("PAR_RCV"))) return IDS_HELD_PARAMETERS_NOT_RECEIVED;
  if (jobName.contains(QLatin1String("REG_RCV"))) return IDS_HELD_REGISTERS_NOT_RECEIVED;
  if (jobName == QLatin1String("MAIN_GETVER")) return IDS_HELD_VERSION_NOT_READ;
  return IDS_HELD_NOT_SENT;
}

std::vector<Engine> EnginesFor(const QString& jobName) {
  std::vector<Engine> engines;
  if (jobName.contains(QLatin1String("QTV_"))) engines.push_back(Engine::Qtv);
  if (jobName.contains(QLatin1String("WXP_"))) engines.push_back(Engine::Wxp);
  if (jobName.contains(QLatin1String("ZRB_"))) engines.push_back(Engine::Zrb);
  return engines;
}

}  // namespace shell
