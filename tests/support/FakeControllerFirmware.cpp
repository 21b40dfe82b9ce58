/*
 * Adds the commands of a firmware download to a fake controller, one set for ZRB/YKD and another
 * for WXP; for QTV it adds nothing. The handlers keep no state of their own: blocks land in
 * FakeDevice::flash under "Z:" or "W:" keys, which a test can read back through withDevice.
 * Restarts and kills are only recorded beside them.
 */
#include "support/FakeController.h"

namespace testsupport {
namespace {

FakeAnswer ack(const QByteArray& data = {}) { return FakeAnswer{kFakeAck, data}; }

void installZrbCommands(FakeController& controller) {
  // The date code sits at characters 5 to 15 of the answer frame (STX and
  // status first).
  controller.addCommand(QStringLiteral("OI"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    // "ID " fills characters 2 to 4, counted from 0, so changing this prefix moves the date code
    // out of place.
    return ack("ID " + d.zrbDateCode + " BOOT");
  });
  controller.addCommand(QStringLiteral("OF(.*)"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    // A wrong date code is still answered ACK; only the data, "OK" or "NO", tells the two apart.
    return ack(m.captured(1).toLatin1() == d.zrbDateCode ? QByteArray("OK") : QByteArray("NO"));
  });
  controller.addCommand(QStringLiteral("OL"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    for (auto it = d.flash.begin(); it != d.flash.end();) {
      // Only "Z:" blocks go; erase returns the next iterator, so the loop must not advance again.
      it = it.key().startsWith(QLatin1String("Z:")) ? d.flash.erase(it) : std::next(it);
    }
    d.zrbErased = true;
    return ack();
  });
  controller.addCommand(QStringLiteral("O([SX])([0-9A-F]{4})([0-9A-F]{32})"),
                        [](const QRegularExpressionMatch& m, FakeDevice& d) {
    // "X" selects the upper 64 KiB: "OS00A0" is kept as "Z:000A0", "OX00A0" as "Z:100A0".
    const quint32 address = m.captured(2).toUInt(nullptr, 16) + (m.captured(1) == QLatin1String("X") ? 0x10000 : 0);
    d.flash[QStringLiteral("Z:%1").arg(address, 5, 16, QLatin1Char('0')).toUpper()] =
        QByteArray::fromHex(m.captured(3).toLatin1());
    return ack();
  });
  controller.addCommand(QStringLiteral("OC"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    ++d.zrbRestarts;
    return ack();
  });
  controller.addCommand(QStringLiteral("OO"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    return ack(d.zrbSystem);
  });
}

void installWxpFirmwareCommands(FakeController& controller) {
  controller.addCommand(QStringLiteral("W([0-9A-F]{5})([0-9A-F]{512})"),
                        [](const QRegularExpressionMatch& m, FakeDevice& d) {
    d.flash[QStringLiteral("W:") + m.captured(1)] = QByteArray::fromHex(m.captured(2).toLatin1());
    return ack();
  });
  controller.addCommand(QStringLiteral("KILL.*"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    d.kills.append(m.captured(0).toLatin1());
    return ack();
  });
  controller.addCommand(QStringLiteral("IM0"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    return ack(d.mainModule);
  });
  controller.addCommand(QStringLiteral("IV([1-9][0-9]*)"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    const int module = m.captured(1).toInt();
    // Module 1 is modules[0]. With two modules "IV3" is refused, even if moduleVersions has an
    // entry for 3.
    if (module > d.modules.size()) return FakeAnswer{kFakeNak, {}};
    return ack(d.moduleVersions.value(module, d.modules[module - 1] + "\r\nV1.0 x"));
  });
}

}  // namespace

void installFirmwareCommands(FakeController& controller, FakeFamily family) {
  if (family == FakeFamily::ZrbYkd) installZrbCommands(controller);
  if (family == FakeFamily::Wxp) installWxpFirmwareCommands(controller);
}

}  // namespace testsupport
