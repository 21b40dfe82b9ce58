// Parameter and register files as a send reads them, and the commands made
// of their values. Properties: no value line starts with "$"; values and
// header lines together are at most the file's lines; the register send
// stops at 1000; every parameter write names axis and parameter so that
// (axis - 1) * set size + parameter gives back the value's position.

#include "platform/TextLines.h"
#include "transfer/ChainTables.h"

#include <cstdint>
#include <cstdlib>

namespace {

void checkParameterNumbering(const QStringList& values, int perSet) {
  const QStringList commands = transfer::ParameterWriteCommands(values, perSet, 49);
  if (commands.size() != values.size()) std::abort();
  const int setSize = perSet > 0 ? perSet : 49;
  for (qsizetype k = 0; k < commands.size(); ++k) {
    const QString& command = commands.at(k);
    const qsizetype p = command.indexOf(QLatin1Char('P'));
    const qsizetype s = command.indexOf(QLatin1Char('S'), p);
    if (p < 1 || s < 0) std::abort();
    const long long axis = command.left(p).toLongLong();
    const long long parameter = command.mid(p + 1, s - p - 1).toLongLong();
    if (parameter < 1 || parameter > setSize) std::abort();
    if ((axis - 1) * setSize + parameter != k + 1) std::abort();
    if (command.mid(s + 1) != values.at(k)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const transfer::ValueFile file = transfer::ParseValueFile(bytes);
  const qsizetype lines = platform::splitTextLines(bytes).size();
  if (file.values.size() + file.headerLines > lines) std::abort();
  for (const QString& value : file.values) {
    if (value.startsWith(QLatin1Char('$'))) std::abort();
  }
  const QStringList registers = transfer::RegisterWriteCommands(file.values);
  if (registers.size() != std::min<qsizetype>(file.values.size(), transfer::kRegisterCount)) std::abort();
  if (!registers.isEmpty() && !registers.last().startsWith(QStringLiteral("R%1S").arg(registers.size()))) {
    std::abort();
  }
  // The set sizes a send may meet: the file's own, none, the families'.
  for (const int perSet : {file.headerLines, 0, 45}) checkParameterNumbering(file.values.mid(0, 200), perSet);
  return 0;
}
