// The controller's answers to the program list's jobs. The input is a
// sequence of replies, each a status byte and an answer up to the next zero
// byte. Properties: the walk posts one job per reply at most, numbers its
// listing commands 1, 2, 3 ... without a gap, never lists more than the
// entry limit, stops for good at NAK and at a link failure; cut names are at
// most 8 / 16 characters and carry no blanks at their ends.

#include "platform/Codec.h"
#include "transfer/ProgramList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (bytes.isEmpty()) return 0;
  const int kind = static_cast<unsigned char>(bytes[0]) % 3;
  const bool autorun = (static_cast<unsigned char>(bytes[0]) & 0x80) != 0;
  transfer::ProgramListWalk walk(kind, autorun);
  comlink::JobRequest inFlight = walk.Start();
  int listed = 0;
  qsizetype position = 1;
  while (position < bytes.size()) {
    const auto status = static_cast<unsigned char>(bytes[position++]);
    qsizetype end = bytes.indexOf('\0', position);
    if (end < 0) end = bytes.size();
    const QString answer = platform::fromCp1252(bytes.mid(position, end - position));
    position = end + 1;

    const auto step = walk.OnReply(status, comlink::JobReply{inFlight.value(0), answer});
    if (step.entry) {
      ++listed;
      for (const int type : {comlink::CONTROLLER_ZRB_YKD, comlink::CONTROLLER_WXP}) {
        const QString name = transfer::CutEntryName(*step.entry, type);
        if (name.size() > (type == comlink::CONTROLLER_WXP ? 16 : 8) || name != name.trimmed()) std::abort();
      }
      if (transfer::CutEntryName(*step.entry, comlink::CONTROLLER_QTV) != *step.entry) std::abort();
    }
    if (listed > transfer::kMaxListEntries) std::abort();
    if (!step.next) {
      // The chain has ended: link failure, NAK, or the limit.
      if (!step.linkFailed && !step.listComplete && !step.cutOff) std::abort();
      break;
    }
    if (step.linkFailed || step.listComplete) std::abort();
    const QString expected = transfer::ListingCommand(walk.Stem(), listed + 1);
    if (step.next->value(1) != expected) std::abort();
    inFlight = *step.next;
  }
  return 0;
}
