/*
 * Builds the command frames sent to a controller and cuts its answers out of the received bytes. A
 * command goes out as STX, address, command, an optional checksum and ETX. On the way in, bytes
 * before an STX are dropped, AnswerFrameLength tells whether a frame has ended, and AnswerStatus
 * and AnswerData read a frame cut to that length. No state is kept between calls: unfinished input
 * stays in the caller's buffer.
 */
#include "link/Frames.h"

namespace comlink {

QByteArray XorChecksum(const QByteArray& bytes) {
  unsigned char sum = 0;
  for (const char byte : bytes) sum ^= static_cast<unsigned char>(byte);
  // Padding keeps the checksum two digits wide: "12" gives 0x31 ^ 0x32 = 0x03, sent as "03".
  return QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
}

QByteArray BuildCommandFrame(const QByteArray& address, const QByteArray& command,
                             bool withChecksum, FrameEnd end) {
  QByteArray frame;
  frame.reserve(address.size() + command.size() + 8);
  frame += STX;
  frame += address;
  frame += command;
  if (withChecksum) {
    frame += ':';
    // The sum covers the colon but not STX: an empty address with command "P" gives 0x50 ^ 0x3A,
    // so "P:6A" is sent.
    frame += XorChecksum(address + command + ':');
  }
  frame += ETX;
  if (end == FrameEnd::EtxCrLf) {
    frame += CR;
    frame += LF;
  }
  return frame;
}

qsizetype DropBeforeStx(QByteArray& received, qsizetype fresh) {
  // Once the frame has begun, later bytes are its own: a data byte equal
  // to STX does not start it anew.
  const qsizetype kept = received.size() - fresh;
  // Bytes kept from earlier calls mean that a frame has already begun.
  if (kept > 0 || (!received.isEmpty() && received.front() == STX)) return 0;
  const qsizetype start = received.indexOf(STX);
  const qsizetype dropped = start < 0 ? received.size() : start;
  received.remove(0, dropped);
  return dropped;
}

QByteArray FrameEndMark(FrameEnd end) {
  QByteArray mark(1, ETX);
  if (end == FrameEnd::EtxCrLf) mark.append(CR).append(LF);
  return mark;
}

qsizetype AnswerFrameLength(const QByteArray& received, FrameEnd end) {
  const qsizetype etx = received.indexOf(ETX, 1);
  if (etx < 0) return 0;
  qsizetype length = etx + 1;
  if (end == FrameEnd::EtxCrLf) {
    if (length < received.size() && received[length] == CR) ++length;
    // LF counts only behind a CR. Neither is waited for: a frame that has reached ETX is whole.
    if (length == etx + 2 && length < received.size() && received[length] == LF) ++length;
  }
  return length;
}

QList<QByteArray> TakeAnswerFrames(QByteArray& input, FrameEnd end) {
  QList<QByteArray> frames;
  for (;;) {
    const qsizetype stx = input.indexOf(STX);
    if (stx < 0) {
      input.clear();
      return frames;
    }
    input.remove(0, stx);
    const qsizetype length = AnswerFrameLength(input, end);
    // The unfinished frame stays at the front of input for the next call.
    if (length == 0) return frames;
    frames.append(input.left(length));
    input.remove(0, length);
  }
}

bool AnswerFrameBegun(const QByteArray& fromStx) {
  return fromStx.size() >= 2 && fromStx[0] == STX && (fromStx[1] == ACK || fromStx[1] == NAK);
}

unsigned char AnswerStatus(const QByteArray& frame) {
  return frame.size() > 1 ? static_cast<unsigned char>(frame[1]) : 0;
}

QByteArray AnswerData(const QByteArray& frame, bool checksum, FrameEnd end) {
  // Despite its name this also counts STX and the status byte in front. STX ACK "12" ETX CR LF has
  // 7 bytes, less 5 leaves 2, read from index 2.
  const qsizetype trailing = (checksum ? 6 : 3) + (end == FrameEnd::EtxCrLf ? 2 : 0);
  const qsizetype kept = frame.size() - trailing;
  if (kept <= 0) return {};
  return frame.mid(2, kept);
}

QByteArray UpToFirstZero(const QByteArray& bytes) {
  const qsizetype zero = bytes.indexOf('\0');
  return zero < 0 ? bytes : bytes.left(zero);
}

namespace {

// The names of the control characters 0x00 to 0x1F.
constexpr const char* kControlNames[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                         "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                         "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                         "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

}  // namespace

QString StatusByteText(QChar status) {
  const char16_t code = status.unicode();
  if (code < 0x20) return QStringLiteral("<%1>").arg(QLatin1String(kControlNames[code]));
  if (code == 0x7F) return QStringLiteral("<DEL>");
  if (status.isPrint()) return QString(status);
  // Codes above 0xFF get four digits, so a lone surrogate shows as "<0xD83D>" and 0x85 as
  // "<0x85>".
  return QStringLiteral("<0x%1>").arg(QString::number(uint(code), 16).toUpper().rightJustified(code > 0xFF ? 4 : 2, u'0'));
}

QString ReadableAnswerText(const QString& answer) {
  QString readable;
  readable.reserve(answer.size());
  for (const QChar c : answer) readable += StatusByteText(c);
  return readable;
}

}  // namespace comlink
