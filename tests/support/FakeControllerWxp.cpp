// The fake controller's WXP program store, flash files and text registers.
//
// The store: "IFR" opens it, "IFL" closes it (both counted). An announcement
// "QP<name> S<len>" answers "V" for a program that exists (then "J" goes on,
// "N" gives up) and "O" otherwise (or FakeDevice::storeAnswer when set);
// after "O" every block is appended to the program. "QP<name> R" answers
// "O<size>", then each "J" one piece of storePieceSize characters, the last
// one followed by EOT, and one more "J" is acknowledged; an unknown name
// answers "F". Flash files work alike with "QR<name> S<blocks>;<first>" /
// "QTR..." (kept under "R:<name>" / "T:<name>" as the blocks came) and
// "QR<name> R" answering "O;<first>"; a read hands back one block per "J"
// (whole values, as the controller does), then an answer that is EOT
// alone. "QDP", "QDR", "QDTR" delete (NAK for an unknown name).
// "QP<name> A" runs a stored program (its run as installRunCommands keeps
// it; NAK for an unknown name); "QPE QDP<name>" stops the running program
// and deletes the named one.
//
// A block is any command with a CR, LF or ";" in it that is no other
// command here; outside a write it is refused with NAK.
//
// A program write is strict: from its announcement until the blocks hold
// the announced length, a frame that is not part of it ("J" or "N" after a
// "V", a block after the "O"), or that goes to another bus address, is a
// violation (FakeDevice::writeViolations); "IFL" ends the write unfinished.
// The overwrite question ("V", of a program or a flash file) takes no text
// yet: a stop goes out at once then, and this controller takes it as the
// end of the question (counted in questionsEndedByStop): the announcement is
// forgotten and a "J" after it is refused, so only a new announcement leads
// to the write.

#include "support/FakeController.h"

#include <memory>

namespace testsupport {
namespace {

FakeAnswer ack(const QByteArray& data = {}) { return FakeAnswer{kFakeAck, data}; }
FakeAnswer nak() { return FakeAnswer{kFakeNak, {}}; }

bool isFlash(const QByteArray& key) { return key.contains(':'); }

void clearStored(FakeDevice& d) {
  if (isFlash(d.storeKey)) d.flashFiles[d.storeKey].clear();
  else d.programs[d.storeKey].clear();
}

void appendStored(FakeDevice& d, const QByteArray& block) {
  if (isFlash(d.storeKey)) d.flashFiles[d.storeKey].append(block);
  else d.programs[d.storeKey] += block;
}

bool storedExists(const FakeDevice& d, const QByteArray& key) {
  return isFlash(key) ? d.flashFiles.contains(key) : d.programs.contains(key);
}

// An announcement of a program or flash file to be written.
FakeAnswer announce(FakeDevice& d, const QByteArray& key, int first) {
  d.storeKey = key;
  if (isFlash(key)) d.flashFirst[key] = first;
  if (!d.storeAnswer.isEmpty()) {
    d.storeMode.clear();
    return ack(d.storeAnswer);
  }
  if (storedExists(d, key)) {
    d.storeMode = "confirm";
    return ack("V");
  }
  d.storeMode = "write";
  clearStored(d);
  return ack("O");
}

// A read of a program or flash file: the pieces go out on "J". Returns
// the program's size.
std::optional<qsizetype> startRead(FakeDevice& d, const QByteArray& key) {
  if (!storedExists(d, key)) return std::nullopt;
  d.storeKey = key;
  d.storeMode = "read";
  if (isFlash(key)) {
    d.storeOut = d.flashFiles.value(key);
    return 0;
  }
  d.storeOut.clear();
  const QByteArray content = d.programs.value(key);
  const int size = std::max(1, d.storePieceSize);
  for (qsizetype at = 0; at < content.size(); at += size) d.storeOut.append(content.mid(at, size));
  return content.size();
}

FakeAnswer next(FakeDevice& d) {
  // The question a stop ended: nothing waits for "J" any more.
  if (d.storeMode == "unasked") {
    d.storeMode.clear();
    return nak();
  }
  if (d.storeMode == "confirm") {
    d.storeMode = "write";
    clearStored(d);
    return ack("O");
  }
  if (d.storeMode == "read") {
    // A program's last piece carries the EOT; a flash file ends with an
    // answer of its own.
    const qsizetype last = isFlash(d.storeKey) ? 0 : 1;
    if (d.storeOut.size() > last) return ack(d.storeOut.takeFirst());
    d.storeMode = "end";
    return ack((d.storeOut.isEmpty() ? QByteArray() : d.storeOut.takeFirst()) + '\x04');
  }
  d.storeMode.clear();
  return ack();
}

FakeAnswer remove(FakeDevice& d, const QByteArray& key) {
  const bool removed = isFlash(key) ? d.flashFiles.remove(key) > 0 : d.programs.remove(key) > 0;
  return removed ? ack() : nak();
}

QByteArray flashKey(const QString& kind, const QString& name) {
  return (kind == QLatin1String("T") ? QByteArray("T:") : QByteArray("R:")) + name.toLatin1();
}

// A command the store takes as a block of a write (its pattern below).
bool isBlock(const QByteArray& command) {
  static const QRegularExpression kTextRegister(QStringLiteral("^TR[0-9]+="));
  return !command.startsWith('Q') && !kTextRegister.match(QString::fromLatin1(command)).hasMatch() &&
         (command.contains('\r') || command.contains('\n') || command.contains(';'));
}

// The address of the frame being handled, and the one the open program
// write was announced at.
struct WriteAddresses {
  QByteArray frame;
  QByteArray write;
};

void watchProgramWrite(FakeController& controller, const std::shared_ptr<WriteAddresses>& addresses) {
  controller.watchFrames([addresses](const QByteArray& address, const QByteArray& command, FakeDevice& d) {
    addresses->frame = address;
    if (d.storeMode == "confirm" && isFakeStopCommand(command)) {
      d.storeMode = "unasked";
      ++d.questionsEndedByStop;
      return;
    }
    const bool open = (d.storeMode == "write" || d.storeMode == "confirm") && !isFlash(d.storeKey) &&
                      d.programs.value(d.storeKey).size() < d.storeLength;
    if (!open) return;
    if (address == addresses->write && command == "IFL") {
      ++d.abandonedWrites;  // the store's "IFL" handler closes it
      return;
    }
    const bool part = d.storeMode == "confirm" ? command == "J" || command == "N" : isBlock(command);
    if (address != addresses->write || !part) d.writeViolations.append(address + ':' + command);
  });
}

}  // namespace

void installWxpCommands(FakeController& controller) {
  auto addresses = std::make_shared<WriteAddresses>();
  watchProgramWrite(controller, addresses);
  controller.addCommand(QStringLiteral("IF([RL])"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    if (m.captured(1) == QLatin1String("R")) ++d.storeOpens;
    else ++d.storeCloses;
    d.storeMode.clear();
    return ack();
  });
  controller.addCommand(QStringLiteral("QP(\\S+) S([0-9]+)"), [addresses](const QRegularExpressionMatch& m, FakeDevice& d) {
    addresses->write = addresses->frame;
    d.storeLength = m.captured(2).toLongLong();
    return announce(d, m.captured(1).toLatin1(), 0);
  });
  controller.addCommand(QStringLiteral("Q(T?)R(\\S+) S([0-9]+);(-?[0-9]+)"),
                        [](const QRegularExpressionMatch& m, FakeDevice& d) {
                          return announce(d, flashKey(m.captured(1), m.captured(2)), m.captured(4).toInt());
                        });
  controller.addCommand(QStringLiteral("QP(\\S+) R"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    const std::optional<qsizetype> size = startRead(d, m.captured(1).toLatin1());
    return size ? ack("O" + QByteArray::number(*size)) : ack("F");
  });
  controller.addCommand(QStringLiteral("Q(T?)R(\\S+) R"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    const QByteArray key = flashKey(m.captured(1), m.captured(2));
    if (!startRead(d, key)) return nak();
    return ack("O;" + QByteArray::number(d.flashFirst.value(key, 1)));
  });
  controller.addCommand(QStringLiteral("QP(\\S+) A"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    const QByteArray name = m.captured(1).toLatin1();
    if (!d.programs.contains(name)) return nak();
    d.programRunning = name;
    return startFakeRun(d, FakeFamily::Wxp, name, false);
  });
  controller.addCommand(QStringLiteral("QPE QDP(\\S+)"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    d.programRunning.clear();
    d.programs.remove(m.captured(1).toLatin1());
    return ack();
  });
  controller.addCommand(QStringLiteral("J"), [](const QRegularExpressionMatch&, FakeDevice& d) { return next(d); });
  controller.addCommand(QStringLiteral("N"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    d.storeMode.clear();
    return ack();
  });
  controller.addCommand(QStringLiteral("QD(P|R|TR)(\\S+)"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    const QString kind = m.captured(1);
    if (kind == QLatin1String("P")) return remove(d, m.captured(2).toLatin1());
    return remove(d, flashKey(kind == QLatin1String("TR") ? QStringLiteral("T") : QString(), m.captured(2)));
  });
  controller.addCommand(QStringLiteral("TR([0-9]+)R"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    return ack(d.textRegisters.value(m.captured(1).toInt()));
  });
  controller.addCommand(QStringLiteral("TR([0-9]+)=\"([^\"]*)\""), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    d.textRegisters[m.captured(1).toInt()] = m.captured(2).toLatin1();
    return ack();
  });
  // Blocks of a write (tried before the commands above, so they must not
  // look like one of them).
  controller.addCommand(QStringLiteral("(?!TR[0-9]+=|Q)(.*[\\r\\n;].*)"),
                        [](const QRegularExpressionMatch& m, FakeDevice& d) {
                          if (d.storeMode != "write") return nak();
                          appendStored(d, m.captured(1).toLatin1());
                          return ack();
                        });
}

}  // namespace testsupport
