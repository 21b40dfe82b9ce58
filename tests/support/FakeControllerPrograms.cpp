// The program store of the fake controller, per family, over
// FakeDevice::programs (listed by "IP<n>", installTransferCommands).
//
// QTV: "IFR", "IFL", "QPE" acknowledged; "QP<name> S<length>" answers "E"
// when the name is taken, else "O" and opens a write that takes 256-byte
// blocks (ETB, name padded to 8, text, EOT fill) until length characters of
// text have come; "QP<name> R" answers "O<lines>" and opens a read: "J" gives
// line after line (the text split at CR), then "\x04", then an empty answer;
// "QDP*.*" deletes every program. The stored text is the program as sent,
// lines ending in CR.
//
// ZRB/YKD: "IFR" answers "O"; "QP<name> S<lines>" answers "V" when the name
// is taken (then "J" answers "O", "N" declines) or "O"; the program text
// (ACK, ETB, name padded to 8, 32-character lines, EOT) is stored as its
// lines; "QP<name> R" answers "O<lines>" and the "J" after it the whole
// program: ETB, name padded to 8, the lines, EOT, ETB; "QDP<name>" deletes
// one program (NAK when there is none). A program text that ends without
// its EOT (a frame ended early) is answered NAK and ends the write
// unfinished (counted in abandonedWrites, no violation).
//
// Both keep the write strict: from the announcement's "O" until the text is
// whole, a frame that is not a block of that write (QTV: 256 bytes; ZRB/YKD:
// the program text, or "J" / "N" after a "V"), or that goes to another bus
// address, is a violation (FakeDevice::writeViolations); "IFL" ends the write
// unfinished. The overwrite question (ZRB/YKD "V") takes no text yet: a stop
// goes out at once then, and this controller takes it as the end of the
// question (counted in questionsEndedByStop): the announcement is forgotten
// and a "J" after it is refused, so only a new announcement leads to the
// write.

#include "support/FakeController.h"

#include <functional>
#include <memory>

namespace testsupport {
namespace {

constexpr char kEtbByte = 0x17;
constexpr char kEotByte = 0x04;
constexpr qsizetype kBlock = 256;
constexpr qsizetype kZrbLine = 32;

struct ProgramSession {
  // The bus address of the frame being handled (the watcher sees it first).
  QByteArray frameAddress;
  // An announced write (QTV: blocks to come; ZRB/YKD: the text to come),
  // and the address it was announced at.
  bool writing = false;
  QByteArray writeAddress;
  QByteArray writeName;
  qsizetype writeLength = 0;
  QByteArray collected;
  bool overwriteAsked = false;  // ZRB/YKD: "V" answered, "J" or "N" to come
  // An announced read.
  bool reading = false;
  QByteArray readName;
  QList<QByteArray> readLines;
  qsizetype readIndex = 0;
};

using Session = std::shared_ptr<ProgramSession>;

FakeAnswer ack(QByteArray data = {}) { return FakeAnswer{kFakeAck, std::move(data)}; }
FakeAnswer nak() { return FakeAnswer{kFakeNak, {}}; }

QByteArray nameOf(const QRegularExpressionMatch& m) { return m.captured(1).toLatin1(); }

// The strict write: a frame that lands in an open write is recorded; "IFL"
// ends the write unfinished. partOfWrite says whether a command belongs to
// it.
void watchWrite(FakeController& c, const Session& s, std::function<bool(const ProgramSession&, const QByteArray&)> partOfWrite) {
  c.watchFrames([s, partOfWrite = std::move(partOfWrite)](const QByteArray& address, const QByteArray& command,
                                                          FakeDevice& d) {
    s->frameAddress = address;
    if (!s->writing && !s->overwriteAsked) return;
    if (s->overwriteAsked && address == s->writeAddress && isFakeStopCommand(command)) {
      *s = ProgramSession{};
      s->frameAddress = address;
      ++d.questionsEndedByStop;
      return;
    }
    if (address == s->writeAddress && command == "IFL") {
      *s = ProgramSession{};
      ++d.abandonedWrites;
      return;
    }
    if (address != s->writeAddress || !partOfWrite(*s, command))
      d.writeViolations.append(address + ':' + command);
  });
}

QList<QByteArray> qtvLines(const QByteArray& text) {
  QList<QByteArray> lines = text.split('\r');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

void installQtv(FakeController& c, const Session& s) {
  c.addCommand(QStringLiteral("QP(.+) S([0-9]+)"), [s](const QRegularExpressionMatch& m, FakeDevice& d) {
    const QByteArray name = nameOf(m);
    if (d.programs.contains(name)) return ack("E");
    const QByteArray address = s->frameAddress;
    *s = ProgramSession{};
    s->frameAddress = address;
    s->writing = true;
    s->writeAddress = address;
    s->writeName = name;
    s->writeLength = m.captured(2).toLongLong();
    return ack("O");
  });
  watchWrite(c, s, [](const ProgramSession&, const QByteArray& command) { return command.size() == kBlock; });
  // A block: 256 bytes of an open write.
  c.addCommand(QStringLiteral("[\\s\\S]{%1}").arg(kBlock), [s](const QRegularExpressionMatch& m, FakeDevice& d) {
    const QByteArray block = m.captured(0).toLatin1();
    if (!s->writing) return nak();
    s->collected += block;
    const qsizetype head = 1 + std::max<qsizetype>(8, s->writeName.size());
    if (s->collected.size() >= head + s->writeLength) d.programs[s->writeName] = s->collected.mid(head, s->writeLength);
    // The block with the EOT after the text ends the write (a text that
    // fills its last block is followed by one block of EOT).
    if (s->collected.size() > head + s->writeLength) s->writing = false;
    return ack();
  });
  c.addCommand(QStringLiteral("QP(.+) R"), [s](const QRegularExpressionMatch& m, FakeDevice& d) {
    const QByteArray name = nameOf(m);
    if (!d.programs.contains(name)) return nak();
    *s = ProgramSession{};
    s->reading = true;
    s->readLines = qtvLines(d.programs.value(name));
    return ack("O" + QByteArray::number(s->readLines.size()));
  });
  c.addCommand(QStringLiteral("J"), [s](const QRegularExpressionMatch&, FakeDevice&) {
    if (!s->reading) return ack();
    if (s->readIndex < s->readLines.size()) return ack(s->readLines.at(s->readIndex++));
    if (s->readIndex++ == s->readLines.size()) return ack(QByteArray(1, kEotByte));
    s->reading = false;
    return ack();
  });
  c.addCommand(QStringLiteral("QDP\\*\\.\\*"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    d.programs.clear();
    return ack();
  });
}

void installZrb(FakeController& c, const Session& s) {
  c.addCommand(QStringLiteral("IFR"), [](const QRegularExpressionMatch&, FakeDevice&) { return ack("O"); });
  c.addCommand(QStringLiteral("QP(.+) S([0-9]+)"), [s](const QRegularExpressionMatch& m, FakeDevice& d) {
    const QByteArray address = s->frameAddress;
    *s = ProgramSession{};
    s->frameAddress = address;
    s->writeAddress = address;
    s->writeName = nameOf(m);
    s->writeLength = m.captured(2).toLongLong();
    if (d.programs.contains(s->writeName)) {
      s->overwriteAsked = true;
      return ack("V");
    }
    s->writing = true;
    return ack("O");
  });
  c.addCommand(QStringLiteral("N"), [s](const QRegularExpressionMatch&, FakeDevice&) {
    *s = ProgramSession{};
    return ack();
  });
  watchWrite(c, s, [](const ProgramSession& session, const QByteArray& command) {
    if (session.overwriteAsked) return command == "J" || command == "N";
    return command.startsWith("\x06\x17");
  });
  // A program text without its EOT (a frame ended early) is rejected, and
  // the write it was for is over, unfinished.
  c.addCommand(QStringLiteral("\\x06\\x17[\\s\\S]*"), [s](const QRegularExpressionMatch&, FakeDevice& d) {
    if (s->writing) ++d.abandonedWrites;
    *s = ProgramSession{};
    return nak();
  });
  // The program text: ACK, ETB, name padded to 8, lines, EOT.
  c.addCommand(QStringLiteral("\\x06\\x17([\\s\\S]*)\\x04"), [s](const QRegularExpressionMatch& m, FakeDevice& d) {
    const QByteArray text = m.captured(1).toLatin1();
    if (!s->writing || text.size() < 8) return nak();
    d.programs[text.left(8).trimmed()] = text.mid(8);
    *s = ProgramSession{};
    return ack();
  });
  c.addCommand(QStringLiteral("QP(.+) R"), [s](const QRegularExpressionMatch& m, FakeDevice& d) {
    const QByteArray name = nameOf(m);
    if (!d.programs.contains(name)) return nak();
    *s = ProgramSession{};
    s->reading = true;
    s->readName = name;
    const qsizetype size = d.programs.value(name).size();
    return ack("O" + QByteArray::number((size + kZrbLine - 1) / kZrbLine));
  });
  c.addCommand(QStringLiteral("J"), [s](const QRegularExpressionMatch&, FakeDevice& d) {
    if (s->overwriteAsked) {
      s->overwriteAsked = false;
      s->writing = true;
      return ack("O");
    }
    if (!s->reading) return nak();
    s->reading = false;
    QByteArray body = d.programs.value(s->readName);
    body = body.leftJustified((body.size() + kZrbLine - 1) / kZrbLine * kZrbLine, ' ');
    return ack(kEtbByte + s->readName.leftJustified(8, ' ') + body + kEotByte + kEtbByte);
  });
  c.addCommand(QStringLiteral("QDP(.+)"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    return d.programs.remove(nameOf(m)) > 0 ? ack() : nak();
  });
}

}  // namespace

bool isFakeStopCommand(const QByteArray& command) {
  static const QRegularExpression kAxisStops(QStringLiteral("^([0-9]+(\\.[0-9]+)?S ?)+$"));
  return command == "QPE" || kAxisStops.match(QString::fromLatin1(command)).hasMatch();
}

void installProgramCommands(FakeController& controller, FakeFamily family) {
  auto session = std::make_shared<ProgramSession>();
  for (const char* plain : {"IFR", "IFL"}) {
    controller.addCommand(QLatin1String(plain), [](const QRegularExpressionMatch&, FakeDevice&) { return ack(); });
  }
  // "QPE" ends the program that runs, also where these commands shadow the
  // run's own.
  controller.addCommand(QStringLiteral("QPE"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    d.runState = 0;
    return ack();
  });
  if (family == FakeFamily::ZrbYkd) installZrb(controller, session);
  else installQtv(controller, session);
}

}  // namespace testsupport
