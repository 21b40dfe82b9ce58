// The fake controller's side of the extended status panel, the I/O monitors
// and the password dialog: the status words, output and input groups with
// switchable outputs, limit switches, analog inputs, the X/Y parameters of a
// QTV, and a password with its rights.

#include "support/FakeController.h"

namespace testsupport {

namespace {

FakeAnswer ack(QByteArray data = {}) { return FakeAnswer{kFakeAck, std::move(data)}; }
FakeAnswer nak() { return FakeAnswer{kFakeNak, {}}; }

// A group without an entry reads as eight '0' characters; the default is only returned, so a read
// adds no entry to outputGroups.
QByteArray outputGroup(const FakeDevice& d, int group) { return d.outputGroups.value(group, QByteArray(8, '0')); }

}  // namespace

void installStatusPanelCommands(FakeController& fake) {
  fake.addCommand(QStringLiteral("SE"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    return std::optional(ack(d.extendedStatus));
  });
  fake.addCommand(QStringLiteral("ST"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    return std::optional(ack(QByteArray::number(d.generalStatus)));
  });
  // The key is the text without the final "R": "XP20R" looks up "XP20" in the same parameters map
  // the axes use, and an unset one reads "0".
  fake.addCommand(QStringLiteral("([XY]P[0-9]+)R"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    return std::optional(ack(d.parameters.value(m.captured(1).toLatin1(), "0")));
  });
  fake.addCommand(QStringLiteral("AG([0-9]+)R"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    return std::optional(ack(outputGroup(d, m.captured(1).toInt())));
  });
  fake.addCommand(QStringLiteral("EG([0-9]+)R"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    // An input group that was not set reads as 16 characters, twice the width of an output group.
    return std::optional(ack(d.inputGroups.value(m.captured(1).toInt(), QByteArray(16, '0'))));
  });
  fake.addCommand(QStringLiteral("A([0-9]+)([SR])"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    const int output = m.captured(1).toInt();
    // The range check also catches a number too large for toInt, which gives 0 and so NAK.
    if (output < 1 || output > 64) return std::optional(nak());
    // Outputs count from 1, eight to a group: output 10 is group 9 / 8 + 1 = 2, character 9 % 8 =
    // 1; output 64 is group 8, character 7.
    const int group = (output - 1) / 8 + 1;
    QByteArray bits = outputGroup(d, group);
    bits[(output - 1) % 8] = m.captured(2) == QStringLiteral("S") ? '1' : '0';
    // The changed copy is stored whole, so the first switch in an unset group also fixes its other
    // seven outputs at '0'.
    d.outputGroups[group] = bits;
    return std::optional(ack());
  });
  fake.addCommand(QStringLiteral("SUI"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    return std::optional(ack(d.limitSwitches));
  });
  fake.addCommand(QStringLiteral("AD([0-9])R"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    return std::optional(ack(d.analogInputs.value(m.captured(1).toInt(), "0")));
  });
  fake.addCommand(QStringLiteral("PWR"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    if (!d.passwordFunction) return std::optional(nak());
    // Lock state and mask are joined without a separator: unlocked with mask 5 answers "15".
    return std::optional(ack(QByteArray(d.unlocked ? "1" : "0") + QByteArray::number(d.freeMask)));
  });
  fake.addCommand(QStringLiteral("PA(.*)"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    // A wrong password leaves unlocked as it was, so an earlier unlock still holds.
    if (m.captured(1).toLatin1() != d.password) return std::optional(nak());
    d.unlocked = true;
    return std::optional(ack());
  });
  fake.addCommand(QStringLiteral("PS(.*)"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    if (!d.unlocked) return std::optional(nak());
    const QByteArray text = m.captured(1).toLatin1();
    // A single space clears the password; after that "PA" with nothing behind it matches and
    // unlocks.
    d.password = text == " " ? QByteArray() : text;
    return std::optional(ack());
  });
  fake.addCommand(QStringLiteral("PWS([0-7])"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    if (!d.unlocked) return std::optional(nak());
    // The pattern lets only one digit from 0 to 7 through, so the conversion cannot fail.
    d.freeMask = m.captured(1).toInt();
    return std::optional(ack());
  });
}

}  // namespace testsupport
