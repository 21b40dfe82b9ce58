#include "link/LinkTexts.h"

#include "link/LinkUiTexts.h"
#include "platform/StringTable.h"

#include <QRegularExpression>

namespace comlink::text {

namespace {

std::function<QString()>& interfaceMenuPath() {
  static std::function<QString()> path;
  return path;
}

std::function<QString(int)>& typeMenuPath() {
  static std::function<QString(int)> path;
  return path;
}

}  // namespace

void SetInterfaceMenuPath(std::function<QString()> path) { interfaceMenuPath() = std::move(path); }

void SetControllerTypeMenuPath(std::function<QString(int)> path) { typeMenuPath() = std::move(path); }

QString ControllerTypeMenuPath(int controllerType, const QString& typeName) {
  const QString path = typeMenuPath() ? typeMenuPath()(controllerType) : QString();
  return path.isEmpty() ? typeName : path;
}

QString InterfaceMenuPath() {
  const QString path = interfaceMenuPath() ? interfaceMenuPath()() : QString();
  return path.isEmpty() ? platform::LoadResString(uitext::kSheetTitle) : path;
}

QString ConnectAgainText() { return platform::LoadResString(kConnectAgain).arg(InterfaceMenuPath()); }

QString OpenPortAgainText() { return platform::LoadResString(kOpenPortAgain).arg(InterfaceMenuPath()); }

QString EmergencyStopText() { return platform::LoadResString(kEmergencyStopStops); }

QString SentBlocksText(qint64 sent, qint64 total) {
  // The table keeps the printf form of the text: its two numbers in order.
  QString result = platform::LoadResString(kSentBlocks);
  static const QRegularExpression number(QStringLiteral("%[id]"));
  for (const qint64 value : {sent, total}) {
    const QRegularExpressionMatch match = number.match(result);
    if (!match.hasMatch()) break;
    result.replace(match.capturedStart(), match.capturedLength(), QString::number(value));
  }
  return result;
}

QString PortHeldText(qint64 pid, const QString& processName) {
  if (processName.isEmpty()) return platform::LoadResString(kPortHeldByPid).arg(pid);
  return platform::LoadResString(kPortHeldByProcess).arg(pid).arg(processName);
}

QString StopAxisSubjectText(const QString& axis) { return platform::LoadResString(kStopAxisSubject).arg(axis); }

QString StopCommandSubjectText(const QString& command) {
  return platform::LoadResString(kStopCommandSubject).arg(command);
}

QString StopsNotConfirmedText(const QStringList& subjects) {
  return platform::LoadResString(subjects.size() == 1 ? kStopNotConfirmed : kStopsNotConfirmed)
      .arg(subjects.join(QStringLiteral(", ")), EmergencyStopText());
}

QString StopsConfirmedText(const QStringList& subjects) {
  return platform::LoadResString(subjects.size() == 1 ? kStopsConfirmed : kStopsConfirmedMany)
      .arg(subjects.join(QStringLiteral(", ")));
}

QString StopsRefusedText(const QStringList& subjects) {
  return platform::LoadResString(subjects.size() == 1 ? kStopRefused : kStopsRefused)
      .arg(subjects.join(QStringLiteral(", ")), EmergencyStopText());
}

QString StopsOnOtherLinkText(const QStringList& subjects, const QString& link) {
  return platform::LoadResString(subjects.size() == 1 ? kStopOnOtherLink : kStopsOnOtherLink)
      .arg(subjects.join(QStringLiteral(", ")), link, EmergencyStopText());
}

QString StopsLinkLostText(const QStringList& subjects, const QString& host) {
  return platform::LoadResString(subjects.size() == 1 ? kStopLinkLost : kStopsLinkLost)
      .arg(subjects.join(QStringLiteral(", ")), host, ConnectAgainText(), EmergencyStopText());
}

QString StopsPortLostText(const QStringList& subjects, const QString& port) {
  return platform::LoadResString(subjects.size() == 1 ? kStopPortLost : kStopsPortLost)
      .arg(subjects.join(QStringLiteral(", ")), port, OpenPortAgainText(), EmergencyStopText());
}

namespace {

// "at address 1 on /dev/ttyUSB0", or "on /dev/ttyUSB0" where no address is set.
QString ControllerWhere(const QString& address, const QString& link) {
  if (address.isEmpty()) return platform::LoadResString(kControllerOnLink).arg(link);
  return platform::LoadResString(kControllerAtAddress).arg(address, link);
}

}  // namespace

QString StopsOnOtherTypeText(const QStringList& subjects, const QString& port, const QString& typeName,
                             const QString& typePath) {
  return platform::LoadResString(subjects.size() == 1 ? kStopOnOtherType : kStopsOnOtherType)
      .arg(subjects.join(QStringLiteral(", ")), port, typeName, typePath, EmergencyStopText());
}

QString StopsAfterPortLossQuestionText(const QStringList& subjects, const QString& address, const QString& port) {
  return platform::LoadResString(subjects.size() == 1 ? kStopAfterPortLoss : kStopsAfterPortLoss)
      .arg(subjects.join(QStringLiteral(", ")), port, ControllerWhere(address, port), EmergencyStopText());
}

QString StopsConfirmedWhereText(const QStringList& subjects, const QString& address, const QString& link) {
  return platform::LoadResString(subjects.size() == 1 ? kStopConfirmedWhere : kStopsConfirmedWhere)
      .arg(subjects.join(QStringLiteral(", ")), ControllerWhere(address, link));
}

QString StopsHoldCommandsText(const QStringList& subjects, const QString& address, const QString& link) {
  return platform::LoadResString(subjects.size() == 1 ? kStopHoldsCommands : kStopsHoldCommands)
      .arg(subjects.join(QStringLiteral(", ")), ControllerWhere(address, link), EmergencyStopText());
}

QString StopsIgnoredText(const QStringList& subjects, const QString& address, const QString& link) {
  return platform::LoadResString(subjects.size() == 1 ? kStopIgnored : kStopsIgnored)
      .arg(subjects.join(QStringLiteral(", ")), ControllerWhere(address, link), EmergencyStopText());
}

QString StopsLeftAtQuitText(const QStringList& items, bool outOfTime) {
  return platform::LoadResString(outOfTime ? kStopsLeftAtQuitOutOfTime : kStopsLeftAtQuit)
      .arg(items.join(QStringLiteral(", ")), EmergencyStopText());
}

QString StopLeftAtQuitItemText(const QString& subject, const QString& address, const QString& link) {
  if (address.isEmpty()) return platform::LoadResString(kStopLeftAtQuitItemNoAddress).arg(subject, link);
  return platform::LoadResString(kStopLeftAtQuitItem).arg(subject, address, link);
}

QString LockFileUnreadableText(const QString& lockFile) {
  return platform::LoadResString(kLockFileUnreadable).arg(lockFile);
}

QString RateNotTakenText(qint32 asked, qint32 set) {
  return platform::LoadResString(kRateNotTaken).arg(asked).arg(set);
}

QString PortStillClosingText(std::optional<qint64> seconds) {
  if (!seconds) return platform::LoadResString(kPortStillClosingNoBound);
  return platform::LoadResString(kPortStillClosing).arg(*seconds);
}

QString StopBitsNotCarriedText(const QString& stopBits, int dataBits) {
  return platform::LoadResString(kStopBitsNotCarried).arg(stopBits).arg(dataBits);
}

QString StageResultText(unsigned stageId, bool ok) {
  return platform::LoadResString(stageId) + (ok ? QStringLiteral(" - Ok") : QStringLiteral(" - Err"));
}

}  // namespace comlink::text
