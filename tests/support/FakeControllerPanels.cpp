// The fake controller's side of the device panels: axes that move for a
// while after a move command (or until stopped after a free run), the run
// check "=H" that answers "N" while an axis moves, the module type strings,
// the axis status words and the save command.

#include "support/FakeController.h"

namespace testsupport {

namespace {

FakeAnswer ack(QByteArray data = {}) { return FakeAnswer{kFakeAck, std::move(data)}; }

// A move of an axis: it runs for the configured checks, at the speed the
// axis holds then; a relative move also counts its distance into the axis's
// counter (parameter 20).
void startMove(FakeDevice& d, const QByteArray& axis, int checks) {
  d.moving[axis] = checks;
  d.movesStarted.append({axis, d.parameters.value(axis + "P14")});
}

void countMove(FakeDevice& d, const QByteArray& axis, qint64 distance) {
  const QByteArray key = axis + "P20";
  d.parameters[key] = QByteArray::number(d.parameters.value(key, "0").toLongLong() + distance);
}

}  // namespace

void installPanelCommands(FakeController& fake) {
  constexpr auto kAxis = "([0-9]+(?:\\.[0-9]+)?)";
  fake.addCommand(QStringLiteral("IAE([0-9]+)"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    return std::optional(ack(d.stageTypes.value(m.captured(1).toInt(), "0000")));
  });
  fake.addCommand(QStringLiteral("IAT([0-9]+)"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    return std::optional(ack(d.motorTypes.value(m.captured(1).toInt(), "0000")));
  });
  fake.addCommand(QStringLiteral("IAR"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    return std::optional(ack(QByteArray::number(d.axes)));
  });
  fake.addCommand(QStringLiteral("SE([0-9]+\\.[0-9]+)"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    return std::optional(ack(d.statusWords.value(m.captured(1).toLatin1(), "0")));
  });
  fake.addCommand(QStringLiteral("SEC([0-9]+\\.[0-9]+)"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    d.statusWords.remove(m.captured(1).toLatin1());
    ++d.statusResets;
    return std::optional(ack());
  });
  fake.addCommand(QStringLiteral("SA"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    ++d.saves;
    return std::optional(ack());
  });
  // Run check: "N" while the axis moves.
  fake.addCommand(QString::fromLatin1(kAxis) + "=H", [](const QRegularExpressionMatch& m, FakeDevice& d) {
    const QByteArray axis = m.captured(1).toLatin1();
    int& left = d.moving[axis];
    if (left == 0) return std::optional(ack("E"));
    if (left > 0) --left;
    return std::optional(ack("N"));
  });
  // Relative move, absolute move, reference run (M0P), free run, stop.
  fake.addCommand(QString::fromLatin1(kAxis) + "([+-])([0-9]+(?:\\.[0-9]+)?)",
                  [](const QRegularExpressionMatch& m, FakeDevice& d) {
                    const QByteArray axis = m.captured(1).toLatin1();
                    const qint64 distance = m.captured(3).toLongLong();
                    countMove(d, axis, m.captured(2) == "-" ? -distance : distance);
                    startMove(d, axis, d.moveChecks);
                    return std::optional(ack());
                  });
  fake.addCommand(QString::fromLatin1(kAxis) + "A([+-]?[0-9]+(?:\\.[0-9]+)?)",
                  [](const QRegularExpressionMatch& m, FakeDevice& d) {
                    const QByteArray axis = m.captured(1).toLatin1();
                    d.parameters[axis + "P20"] = m.captured(2).toLatin1();
                    startMove(d, axis, d.moveChecks);
                    return std::optional(ack());
                  });
  fake.addCommand(QStringLiteral("([0-9.]*)(?:0|R)[+-]"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    startMove(d, m.captured(1).toLatin1(), d.moveChecks);
    return std::optional(ack());
  });
  fake.addCommand(QString::fromLatin1(kAxis) + "L[+-]", [](const QRegularExpressionMatch& m, FakeDevice& d) {
    startMove(d, m.captured(1).toLatin1(), -1);
    return std::optional(ack());
  });
  fake.addCommand(QString::fromLatin1(kAxis) + "S", [](const QRegularExpressionMatch& m, FakeDevice& d) {
    d.moving[m.captured(1).toLatin1()] = 0;
    return std::optional(ack());
  });
}

}  // namespace testsupport
