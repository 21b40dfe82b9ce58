/*
 * Answers numbered queries for programs, registers and text registers, reads and sets the autorun
 * program, and counts parameter stores. The three lists share one lookup that answers NAK past the
 * last entry, which is how a list shows its end. For programs, listingLimit can override that end.
 */
#include "support/FakeController.h"

namespace testsupport {
namespace {

// Entries count from 1; 0, or a number toInt cannot hold, gets NAK.
FakeAnswer listEntry(const QList<QByteArray>& entries, int number) {
  if (number < 1 || number > entries.size()) return FakeAnswer{kFakeNak, {}};
  return FakeAnswer{kFakeAck, entries.at(number - 1)};
}

}  // namespace

void installTransferCommands(FakeController& controller) {
  controller.addCommand(QStringLiteral("SA"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    ++d.parameterStores;
    return FakeAnswer{kFakeAck, {}};
  });
  controller.addCommand(QStringLiteral("IP([0-9]+)"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    const int number = m.captured(1).toInt();
    // With -2 the list has no end: entry 7 answers "P7", whatever is stored.
    if (d.listingLimit == -2) return FakeAnswer{kFakeAck, "P" + QByteArray::number(number)};
    // A limit of 2 refuses entry 3 even when more programs exist.
    if (d.listingLimit >= 0 && number > d.listingLimit) return FakeAnswer{kFakeNak, {}};
    return listEntry(d.programs.keys(), number);
  });
  controller.addCommand(QStringLiteral("IR([0-9]+)"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    return listEntry(d.registerNames, m.captured(1).toInt());
  });
  controller.addCommand(QStringLiteral("ITR([0-9]+)"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    return listEntry(d.textRegisterNames, m.captured(1).toInt());
  });
  controller.addCommand(QStringLiteral("IBR"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    return FakeAnswer{kFakeAck, d.autorunProgram};
  });
  controller.addCommand(QStringLiteral("IBS(.*)"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    const QByteArray name = m.captured(1).toLatin1();
    // A refused name leaves the earlier autorun program in place.
    if (!d.programs.contains(name)) return FakeAnswer{kFakeNak, {}};
    d.autorunProgram = name;
    return FakeAnswer{kFakeAck, {}};
  });
}

}  // namespace testsupport
