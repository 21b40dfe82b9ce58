// What a controller sends back: serial and TCP answers as the link reads
// them (in chunks, from their STX on) cut into status and data, UDP
// discovery answers, and the relay's own answer frame around the data.
// Properties: whatever the chunks, the answer kept is the input from its
// first STX on and every byte before it is counted as dropped; the answer
// ends at its first ETX after the STX (with the CR LF after it, as far as
// they came, on the ZRB/YKD line); the status is the byte after the STX;
// the data is the frame's bytes from index 2 on and never longer than the
// frame allows; a stop round's frames are whole and in order; a discovery answer is read only
// when whole and marked; the relay frame carries the data unchanged.

#include "link/DlgServer.h"
#include "link/Frames.h"
#include "link/JobProtocol.h"
#include "link/UdpSetup.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The answer as the link collects it: the bytes arrive in chunks (their
// sizes taken from the input's own bytes), and what precedes the STX is
// dropped as each chunk comes.
QByteArray collectAnswer(const QByteArray& bytes) {
  QByteArray received;
  qsizetype dropped = 0;
  for (qsizetype at = 0; at < bytes.size();) {
    const qsizetype chunk = std::min<qsizetype>(bytes.size() - at, 1 + static_cast<unsigned char>(bytes[at]) % 7);
    received += bytes.mid(at, chunk);
    at += chunk;
    dropped += comlink::DropBeforeStx(received, chunk);
    check(received.isEmpty() || received.front() == comlink::STX);
  }
  const qsizetype start = bytes.indexOf(comlink::STX);
  check(dropped == (start < 0 ? bytes.size() : start));
  check(received == (start < 0 ? QByteArray() : bytes.mid(start)));
  return received;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace comlink;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QByteArray frame = UpToFirstZero(collectAnswer(bytes));
  check(!frame.contains('\0'));
  check(frame.isEmpty() || frame.front() == STX);

  for (const FrameEnd end : {FrameEnd::Etx, FrameEnd::EtxCrLf}) {
    const qsizetype length = AnswerFrameLength(frame, end);
    const qsizetype etx = frame.indexOf(ETX, 1);
    if (etx < 0) {
      check(length == 0);
    } else {
      // After the ETX only CR LF, only on the ZRB/YKD line, as far as they came.
      const qsizetype after = length - (etx + 1);
      check(after >= 0 && after <= 2 && length <= frame.size());
      check(after == 0 || (end == FrameEnd::EtxCrLf && frame.mid(etx + 1, after) == QByteArray("\r\n").left(after)));
      if (end == FrameEnd::EtxCrLf && after < 2 && length < frame.size()) check(frame[length] != "\r\n"[after]);
    }
    for (const bool checksum : {false, true}) {
      const QByteArray answer = AnswerData(frame, checksum, end);
      const qsizetype trailing = (checksum ? 6 : 3) + (end == FrameEnd::EtxCrLf ? 2 : 0);
      check(answer.size() <= std::max<qsizetype>(0, frame.size() - trailing));
      check(answer.isEmpty() || frame.mid(2, answer.size()) == answer);
    }
  }
  check(AnswerStatus(frame) == (frame.size() > 1 ? static_cast<unsigned char>(frame[1]) : 0));

  if (const auto found = ParseControllerAnswer(bytes)) {
    check(bytes.size() >= kUdpPacketSize);
    check(found->text.contains(QLatin1String("Sorvantix")) || found->text.contains(QLatin1String("QTV")));
    check(!found->text.contains(QChar(0)));
  }

  // A stop round's answers: whole frames in order, each beginning at an STX
  // and ending at its end mark; what is left holds no end mark after an
  // STX; nothing but line noise is lost.
  for (const FrameEnd end : {FrameEnd::Etx, FrameEnd::EtxCrLf}) {
    QByteArray input = bytes;
    const QList<QByteArray> frames = TakeAnswerFrames(input, end);
    qsizetype kept = input.size();
    for (const QByteArray& taken : frames) {
      check(taken.front() == STX && AnswerFrameLength(taken, end) == taken.size());
      kept += taken.size();
    }
    check(input.isEmpty() || (input.front() == STX && AnswerFrameLength(input, end) == 0));
    check(kept <= bytes.size());
  }

  for (const int type : {CONTROLLER_ZRB_YKD, CONTROLLER_QTV, CONTROLLER_WXP}) {
    const QByteArray relayed = RelayAnswerFrame(type, AnswerStatus(frame), frame);
    check(relayed.startsWith(STX) && relayed.mid(2, frame.size()) == frame);
  }
  return 0;
}
