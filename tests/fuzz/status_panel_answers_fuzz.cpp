// Controller answers as the extended status panel, direct mode, the I/O
// monitors, the power-stage sheet and the password dialog read them.
// Properties: an axis word comes only from four hex digits; decoders give
// as many lamps as asked and never read past an answer; a hex text is nine
// characters; the log's entries follow the status characters; a password
// that passes the check is one command without blanks or control
// characters.

#include "panels/DeviceDecoders.h"
#include "platform/Codec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace panels;
  if (size > 4096) return 0;  // answers are bounded by the link's buffers
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString text = platform::fromCp1252(bytes);
  const int axes = bytes.isEmpty() ? 0 : int(std::uint8_t(bytes[0]) % 12);

  for (int axis = -1; axis <= kExtStatusAxes; ++axis) {
    if (ExtendedAxisWord(text, axis) && text.size() < 4 * qsizetype(axis) + 4) std::abort();
  }
  GeneralStatusLatch latch;
  (void)latch.Apply(DecimalInt(text));
  (void)ExtendedTemperatureColour(DecimalValue(text));

  if (IoBits(text, 16).size() != 16) std::abort();
  if (DecodeLimits(text, axes).size() != axes) std::abort();
  (void)AnalogVoltText(text);

  if (const std::optional<QString> hex = HexAnswerText(text)) {
    if (hex->size() != 9 || hex->at(4) != u' ') std::abort();
  }
  const QList<DirectLogEntry> entries = DirectLogEntries(text.left(64), 0x06, text, axes % 2 == 0);
  const qsizetype statuses = text.count(kAck) + text.count(kNak) + 1;
  if (entries.size() != statuses) std::abort();
  if (PushHistory(text.split(u'\n'), text).size() > kDirectHistory) std::abort();

  const QStringList reply = QStringList{QStringLiteral("CUR_READ_DATA")} + text.split(u'\n');
  const StageValues values = DecodeStageRead(reply, {});
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] && reply.size() < qsizetype(i) + 2) std::abort();
  }
  (void)StageStepResolutionText(axes % 3, DecimalInt(text), text, text);
  (void)DecodePasswordStatus(0x06, text);
  if (CheckPassword(text) == PasswordCheck::Ok && (text.contains(u' ') || !IsSendableLine(text) || text.isEmpty())) {
    std::abort();
  }
  return 0;
}
