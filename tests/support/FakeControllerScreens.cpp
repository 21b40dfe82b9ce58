// The WXP program commands of the screen preview: "IFR"/"IFL" around a
// send, "QP<name> S<length>" announcing a program ("O" go ahead, "V" when
// it exists), "J" to overwrite it, the text blocks, "QP<name> A" starting
// it and "QPE QDP<name>" stopping and deleting it.

#include "support/FakeController.h"

namespace testsupport {
namespace {

FakeAnswer ack(QByteArray data = {}) { return {kFakeAck, std::move(data), false}; }
FakeAnswer nak() { return {kFakeNak, {}, false}; }

void startReceiving(FakeDevice& d) {
  d.programReceiving = d.programInAnnounce;
  d.programs[d.programReceiving].clear();
}

}  // namespace

void installScreenCommands(FakeController& fake) {
  // Text blocks: anything a program line holds and no plain command does.
  // Added first, so that every pattern below is tried before it.
  fake.addCommand(QStringLiteral("(?=.*[\\r\\n|*\"{}=;]).*"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    if (d.programReceiving.isEmpty()) return std::optional<FakeAnswer>(nak());
    const QByteArray block = m.captured(0).toLatin1();
    d.programs[d.programReceiving] += block;
    d.programBytesLeft -= block.size();
    if (d.programBytesLeft <= 0) d.programReceiving.clear();
    return std::optional<FakeAnswer>(ack());
  });
  fake.addCommand(QStringLiteral("IF[RL]"), [](const QRegularExpressionMatch&, FakeDevice&) {
    return std::optional<FakeAnswer>(ack());
  });
  fake.addCommand(QStringLiteral("QP([^ ]+) S([0-9]+)"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    d.programInAnnounce = m.captured(1).toLatin1();
    d.programBytesLeft = m.captured(2).toLongLong();
    if (d.programs.contains(d.programInAnnounce)) return std::optional<FakeAnswer>(ack("V"));
    startReceiving(d);
    return std::optional<FakeAnswer>(ack("O"));
  });
  fake.addCommand(QStringLiteral("J"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    startReceiving(d);
    return std::optional<FakeAnswer>(ack("O"));
  });
  fake.addCommand(QStringLiteral("QP([^ ]+) A"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    const QByteArray name = m.captured(1).toLatin1();
    if (!d.programs.contains(name)) return std::optional<FakeAnswer>(nak());
    d.programRunning = name;
    return std::optional<FakeAnswer>(ack());
  });
  fake.addCommand(QStringLiteral("QPE QDP([^ ]+)"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    d.programRunning.clear();
    d.programs.remove(m.captured(1).toLatin1());
    return std::optional<FakeAnswer>(ack(QByteArray(1, kFakeAck)));
  });
}

}  // namespace testsupport
