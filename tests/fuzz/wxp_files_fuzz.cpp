// The files a WXP send reads (".mpr", ".apm", ".are", ".art") and what the
// engine makes of them. Properties: the program text holds no "//" and
// every line ends CR LF; no parameter command comes from a "$" line; flash
// blocks give back the values in order and close soon after 400
// characters; a text-register command never holds a quote of its line.

#include "transfer/WxpTables.h"

#include <cstdint>
#include <cstdlib>

namespace {

void checkFlashBlocks(const QStringList& values, bool textRegisters) {
  const QStringList blocks = transfer::CutFlashBlocks(values, textRegisters);
  const QString separator = textRegisters ? QStringLiteral("\r\n") : QStringLiteral(";");
  qsizetype longest = 0;
  for (const QString& value : values) longest = std::max(longest, value.size());
  QString joined;
  for (const QString& block : blocks) {
    if (block.size() > transfer::kWxpFlashBlock + longest + separator.size()) std::abort();
    joined += block;
    if (!textRegisters) joined += separator;
  }
  QString expected;
  for (const QString& value : values) expected += value + separator;
  if (joined != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

  const QString program = transfer::ProgramTextOfMpr(bytes);
  if (program.contains(QStringLiteral("//"))) std::abort();
  if (!program.isEmpty() && !program.endsWith(QStringLiteral("\r\n"))) std::abort();
  for (const QString& block : transfer::CutProgramBlocks(program)) {
    if (block.isEmpty() || block.size() > transfer::kWxpProgramBlock) std::abort();
  }

  const transfer::ApmFile apm = transfer::ParseApmFile(bytes);
  for (const QString& command : apm.commands) {
    if (command.startsWith(QLatin1Char('$'))) std::abort();
  }

  for (const bool textRegisters : {false, true}) {
    const std::optional<transfer::RegisterContent> content = transfer::ParseRegisterContent(bytes, textRegisters);
    if (!content) continue;
    const QStringList values = content->values.mid(0, 300);
    checkFlashBlocks(values, textRegisters);
    const transfer::TextRegisterCommands texts = transfer::WxpTextRegisterWriteCommands(values, content->firstRegister);
    if (texts.badLine >= 0 && !values.at(texts.badLine).contains(QLatin1Char('"'))) std::abort();
    for (const QString& command : texts.commands) {
      const qsizetype open = command.indexOf(QLatin1Char('"'));
      if (open < 0 || command.indexOf(QLatin1Char('"'), open + 1) != command.size() - 1) std::abort();
    }
  }
  return 0;
}
