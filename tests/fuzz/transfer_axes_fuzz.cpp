// The controller's answer to "S" as the parameter receive reads it.
// Properties: a count exists exactly when the answer starts with a digit
// 1-9, equals that digit, and the read job it asks for has count times the
// set size commands, numbered axis by axis.

#include "platform/Codec.h"
#include "transfer/ChainTables.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::optional<int> axes = transfer::AxisCountOf(platform::fromCp1252(bytes));
  const bool digit = !bytes.isEmpty() && bytes[0] >= '1' && bytes[0] <= '9';
  if (axes.has_value() != digit) std::abort();
  if (!axes) return 0;
  if (*axes != bytes[0] - '0') std::abort();
  const QStringList reads = transfer::ParameterReadCommands(*axes, 49);
  if (reads.size() != *axes * 49) std::abort();
  if (reads.last() != QStringLiteral("%1P49R").arg(*axes)) std::abort();
  return 0;
}
