#include "shell/ReplyRouting.h"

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

bool ShowsTimeoutMessage(const QString& jobName, unsigned char status) {
  return status == kLinkError && jobName != QLatin1String("QTV_FW_SYSRESET");
}

std::vector<Engine> EnginesFor(const QString& jobName) {
  std::vector<Engine> engines;
  if (jobName.contains(QLatin1String("QTV_"))) engines.push_back(Engine::Qtv);
  if (jobName.contains(QLatin1String("WXP_"))) engines.push_back(Engine::Wxp);
  if (jobName.contains(QLatin1String("ZRB_"))) engines.push_back(Engine::Zrb);
  return engines;
}

}  // namespace shell
