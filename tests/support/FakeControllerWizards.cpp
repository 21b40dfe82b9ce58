// The fake controller's answers for the WXP editor's wizards: several
// parameter reads on one line ("1.1P20R 1.2P20R 1.3P20R 1.4P20R"), as the
// position take-over sends them.
//
// Each read is answered with the parameter's value (FakeDevice::parameters,
// "0" when unset); the answers follow each other, every one after the first
// preceded by its own status byte. A read of an axis the module does not
// have (FakeDevice::moduleAxes, when given) is refused with NAK and ends the
// line: nothing after it is answered.

#include "support/FakeController.h"

#include <QRegularExpression>

namespace testsupport {

namespace {

bool axisExists(const FakeDevice& device, int module, int axis) {
  if (device.moduleAxes.isEmpty()) return true;
  return module >= 1 && module <= device.moduleAxes.size() && axis <= device.moduleAxes[module - 1];
}

}  // namespace

void installWizardCommands(FakeController& fake) {
  fake.addCommand("[0-9]+\\.[0-9]+P[0-9]+R(?: [0-9]+\\.[0-9]+P[0-9]+R)+",
                  [](const QRegularExpressionMatch& match, FakeDevice& device) {
                    static const QRegularExpression read("([0-9]+)\\.([0-9]+)(P[0-9]+)R");
                    FakeAnswer answer;
                    bool first = true;
                    for (const QString& command : match.captured(0).split(u' ')) {
                      const QRegularExpressionMatch parts = read.match(command);
                      const bool known = axisExists(device, parts.captured(1).toInt(), parts.captured(2).toInt());
                      const char status = known ? kFakeAck : kFakeNak;
                      if (first)
                        answer.status = status;
                      else
                        answer.data += status;
                      first = false;
                      if (!known) break;
                      const QByteArray key = (parts.captured(1) + u'.' + parts.captured(2) + parts.captured(3)).toLatin1();
                      answer.data += device.parameters.value(key, "0");
                    }
                    return std::optional<FakeAnswer>(answer);
                  });
}

}  // namespace testsupport
