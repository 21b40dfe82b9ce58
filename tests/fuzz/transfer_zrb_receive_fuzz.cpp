// A ZRB/YKD program receive as the engine reads it: the answer to
// "QP<name> R" (up to the first LF) announces the lines, the rest is the
// answer to "J". Properties: a count exists exactly when the announcement
// begins with "O" and never exceeds the line limit; the answer is refused
// exactly when it is shorter than its 9 leading and 2 trailing characters;
// otherwise there are as many lines as announced, each at most 32
// characters, none ending in a blank, and together no longer than the body.

#include "platform/Codec.h"
#include "transfer/ProgramBlocks.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  qsizetype split = bytes.indexOf('\n');
  if (split < 0) split = bytes.size();
  const QString announcement = platform::fromCp1252(bytes.left(split));
  const QString answer = platform::fromCp1252(bytes.mid(split + 1));

  const std::optional<int> lines = transfer::AnnouncedCount(announcement);
  if (lines.has_value() != announcement.startsWith(QLatin1Char('O'))) std::abort();
  if (!lines) return 0;
  if (*lines < 0 || *lines > transfer::kMaxProgramLines) std::abort();

  const std::optional<QStringList> received = transfer::ZrbReceivedLines(answer, *lines);
  const qsizetype body = answer.size() - transfer::kZrbAnswerHead - transfer::kZrbAnswerTail;
  if (received.has_value() != (body >= 0)) std::abort();
  if (!received) return 0;
  if (received->size() != *lines) std::abort();
  qsizetype total = 0;
  for (const QString& line : *received) {
    if (line.size() > transfer::kZrbLineWidth || line.endsWith(QLatin1Char(' '))) std::abort();
    total += line.size();
  }
  if (total > body) std::abort();
  return 0;
}
