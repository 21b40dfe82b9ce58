// Answers of a WXP controller as the engine reads them: the input is cut
// at LF into a sequence of answers. Properties: a received text never holds
// EOT and stops growing at the first answer with one; the readers of the
// "S", "QP...R" and "QR...R" answers take any text; a register flash file
// splits into values without ";"; the parameter reads stay within the axis
// sets asked for, whatever the module table says.

#include "transfer/WxpTables.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QStringList answers = QString::fromLatin1(bytes).split(QLatin1Char('\n'));

  transfer::ReceiveAssembly received;
  for (const QString& answer : answers) {
    const qsizetype before = received.Text().size();
    const bool complete = received.Add(answer);
    if (received.Text().contains(transfer::kEot)) std::abort();
    if (received.Text().size() < before) std::abort();
    if (complete) break;
  }
  for (const bool textRegisters : {false, true}) {
    for (const QString& value : transfer::SplitFlashContent(received.Pieces(), textRegisters)) {
      if (!textRegisters && value.contains(QLatin1Char(';'))) std::abort();
      if (textRegisters && value.contains(QStringLiteral("\r\n"))) std::abort();
    }
  }

  QList<int> modules;
  for (const QString& answer : answers) {
    (void)transfer::ProgramSizeOf(answer);
    (void)transfer::FlashFirstRegisterOf(answer);
    if (transfer::WxpAxisSetsOf(answer) < 0) std::abort();
    if (modules.size() < transfer::kWxpMaxModules) modules.append(std::clamp(answer.trimmed().toInt(), 0, 255));
  }
  const int sets = std::min(transfer::WxpAxisSetsOf(answers.value(0)), 64);
  const transfer::WxpParameterRead reads = transfer::WxpParameterReads(sets, 3, modules);
  if (reads.commands.size() != sets * 3 || reads.labels.size() != reads.commands.size()) std::abort();
  for (qsizetype i = 0; i < reads.commands.size(); ++i) {
    if (reads.commands.at(i) != reads.labels.at(i) + QLatin1Char('R')) std::abort();
  }
  return 0;
}
