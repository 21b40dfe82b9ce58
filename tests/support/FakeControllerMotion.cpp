// The fake controller's answers for the motion designer and the position
// plot: the axis count as the controller words it, and axis positions that
// move from one poll to the next.

#include "support/FakeController.h"

namespace testsupport {

void installMotionCommands(FakeController& fake) {
  fake.addCommand(QStringLiteral("S"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    const QByteArray answer = d.axisCountAnswer.isEmpty() ? QByteArray::number(d.axes) : d.axisCountAnswer;
    return std::optional<FakeAnswer>(FakeAnswer{kFakeAck, answer});
  });
  fake.addCommand(QStringLiteral("([0-9]+(?:\\.[0-9]+)?)P20R"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    const QByteArray axis = m.captured(1).toLatin1();
    QList<QByteArray>& track = d.positionTrack[axis];
    if (track.isEmpty()) return std::optional<FakeAnswer>(FakeAnswer{kFakeAck, d.parameters.value(axis + "P20", "0")});
    const QByteArray position = track.size() > 1 ? track.takeFirst() : track.first();
    return std::optional<FakeAnswer>(FakeAnswer{kFakeAck, position});
  });
}

}  // namespace testsupport
