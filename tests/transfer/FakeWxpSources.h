#pragma once
// The WXP engine's sources as a recording fake: the active view's program,
// parameters or registers, the name dialog's answers, the run state.

#include "transfer/WxpServices.h"

#include <QQueue>

namespace transfertest {

class FakeWxpSources final : public transfer::WxpSources {
 public:
  std::optional<transfer::WxpProgramSource> program;
  std::optional<transfer::ApmFile> parameters;
  std::optional<transfer::RegisterContent> registers;
  std::optional<transfer::RegisterContent> textRegisters;
  QQueue<std::optional<QString>> names;  // answers of the name dialog (none: OK with the proposal)
  QStringList asked;                     // proposals the name dialog got
  int perSet = 64;
  int firstRegister = -1;

  std::optional<transfer::WxpProgramSource> ActiveProgram(bool ignoreDesigner) override {
    if (program && program->preview && ignoreDesigner) return std::nullopt;
    return program;
  }
  std::optional<transfer::ApmFile> ActiveParameters() override { return parameters; }
  std::optional<transfer::RegisterContent> ActiveRegisters(bool text) override {
    return text ? textRegisters : registers;
  }
  std::optional<QString> AskName(const QString& proposed, bool) override {
    asked.append(proposed);
    return names.isEmpty() ? std::optional<QString>(proposed) : names.dequeue();
  }
  int ParametersPerSet() const override { return perSet; }
  void SetFirstRegister(int offset) override { firstRegister = offset; }
};

}  // namespace transfertest
