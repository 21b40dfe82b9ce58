/*
 * Composes the link's messages for the user, mostly about stop commands whose outcome is unknown
 * or bad. Patterns come from the string table and are filled with joined subjects, a place and
 * advice such as the emergency stop text. Singular or plural follows the number of subjects.
 * StopNewsText serves several of the public functions and leaves the choice of pattern to
 * ChooseStopWording. The only state is a pair of menu path callbacks set from outside; while they
 * are unset or return nothing, fallback names are used.
 */
#include "link/LinkTexts.h"

#include "link/LinkUiTexts.h"
#include "platform/StringTable.h"

#include <QRegularExpression>

namespace comlink::text {

namespace {

// The function-local static is built on first use, so a setter may run even during static
// initialisation. It is returned by reference so that the setter can replace it.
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
  // Calling an empty std::function throws, hence the test before the call. An empty path counts as
  // no path, and the bare type name is shown instead.
  const QString path = typeMenuPath() ? typeMenuPath()(controllerType) : QString();
  return path.isEmpty() ? typeName : path;
}

QString InterfaceMenuPath() {
  const QString path = interfaceMenuPath() ? interfaceMenuPath()() : QString();
  // Without a menu path the messages name the interface dialog by its window title.
  return path.isEmpty() ? platform::LoadResString(uitext::kSheetTitle) : path;
}

QString ConnectAgainText() { return platform::LoadResString(kConnectAgain).arg(InterfaceMenuPath()); }

QString OpenPortAgainText() { return platform::LoadResString(kOpenPortAgain).arg(InterfaceMenuPath()); }

QString EmergencyStopText() { return platform::LoadResString(kEmergencyStopStops); }

QString SentBlocksText(qint64 sent, qint64 total) {
  // The table keeps the printf form of the text: its two numbers in order.
  QString result = platform::LoadResString(kSentBlocks);
  static const QRegularExpression number(QStringLiteral("%[id]"));
  // Each pass fills the first marker still left, which gives the order: "%d of %d" with 3 and 10
  // becomes "3 of %d", then "3 of 10". The inserted digits hold no marker, so they are not matched
  // again.
  for (const qint64 value : {sent, total}) {
    const QRegularExpressionMatch match = number.match(result);
    // A pattern with fewer markers is returned with what has been filled so far.
    if (!match.hasMatch()) break;
    result.replace(match.capturedStart(), match.capturedLength(), QString::number(value));
  }
  return result;
}

QString PortHeldText(qint64 pid, const QString& processName) {
  if (processName.isEmpty()) return platform::LoadResString(kPortHeldByPid).arg(pid);
  // The process name goes in last, so a "%1" inside it is not taken for a marker by a later arg
  // call.
  return platform::LoadResString(kPortHeldByProcess).arg(pid).arg(processName);
}

QString StopAxisSubjectText(const QString& axis) { return platform::LoadResString(kStopAxisSubject).arg(axis); }

QString StopCommandSubjectText(const QString& command) {
  return platform::LoadResString(kStopCommandSubject).arg(command);
}

namespace {

// "at address 1 on /dev/ttyUSB0", or "on /dev/ttyUSB0" where no address is set.
QString ControllerWhere(const QString& address, const QString& link) {
  if (address.isEmpty()) return platform::LoadResString(kControllerOnLink).arg(link);
  return platform::LoadResString(kControllerAtAddress).arg(address, link);
}

}  // namespace

QString StopSubjectsAtAddressText(const QStringList& subjects, const QString& address) {
  const QString named = subjects.join(QStringLiteral(", "));
  // With no address the subjects stand alone, without a pattern from the table.
  if (address.isEmpty()) return named;
  return platform::LoadResString(kStopSubjectsAtAddress).arg(named, address);
}

// Returns the text id together with whether that text has a marker for the place. StopNewsText
// relies on this flag to pass the right number of arguments, so an id and its flag must be changed
// together. A count of 0 takes the plural.
StopWording ChooseStopWording(StopNews news, qsizetype count, bool namePlace) {
  const bool one = count == 1;
  switch (news) {
    case StopNews::NotConfirmed:
      if (namePlace) return {one ? kStopNotConfirmedWhere : kStopsNotConfirmedWhere, true};
      return {one ? kStopNotConfirmed : kStopsNotConfirmed, false};
    case StopNews::Confirmed:
      if (namePlace) return {one ? kStopConfirmedWhere : kStopsConfirmedWhere, true};
      // Here kStopsConfirmed is the text for a single stop and kStopsConfirmedMany the one for
      // several, unlike the naming in the other cases.
      return {one ? kStopsConfirmed : kStopsConfirmedMany, false};
    // This text names the place whatever namePlace says, as does the one for GivenUp.
    case StopNews::ConfirmedAfterPortLoss: return {one ? kStopConfirmedWhere : kStopsConfirmedWhere, true};
    case StopNews::Refused:
      if (namePlace) return {one ? kStopRefusedWhere : kStopsRefusedWhere, true};
      return {one ? kStopRefused : kStopsRefused, false};
    case StopNews::GivenUp: return {one ? kStopIgnored : kStopsIgnored, true};
  }
  return {};
}

// Each text fills its markers in one call: a subject that carries a
// command may hold a "%" of its own.
QString StopNewsText(StopNews news, const QStringList& subjects, const QString& address, const QString& link,
                     bool namePlace) {
  const StopWording wording = ChooseStopWording(news, subjects.size(), namePlace);
  const QString text = platform::LoadResString(wording.id);
  const QString named = subjects.join(QStringLiteral(", "));
  // Unless the stop is confirmed, the axis may still be moving, so the text takes the emergency
  // stop advice as its last argument.
  const bool mayMove = news != StopNews::Confirmed && news != StopNews::ConfirmedAfterPortLoss;
  // The pattern must have as many markers as there are arguments: a confirmed stop without place
  // has one, a refused stop with place has three.
  if (!wording.namesPlace) return mayMove ? text.arg(named, EmergencyStopText()) : text.arg(named);
  const QString where = ControllerWhere(address, link);
  return mayMove ? text.arg(named, where, EmergencyStopText()) : text.arg(named, where);
}

QString StopsNotConfirmedText(const QStringList& subjects) {
  // Address and link can stay empty, since with namePlace false this wording has no marker for
  // them.
  return StopNewsText(StopNews::NotConfirmed, subjects, {}, {}, false);
}

QString StopsConfirmedText(const QStringList& subjects) {
  return StopNewsText(StopNews::Confirmed, subjects, {}, {}, false);
}

QString StopsRefusedText(const QStringList& subjects) {
  return StopNewsText(StopNews::Refused, subjects, {}, {}, false);
}

QString StopsOnOtherLinkText(const QStringList& subjects, const QString& link) {
  return platform::LoadResString(subjects.size() == 1 ? kStopOnOtherLink : kStopsOnOtherLink)
      .arg(subjects.join(QStringLiteral(", ")), link, EmergencyStopText());
}

QString StopsLinkLostText(const QStringList& subjects, const QString& host) {
  // The advice to connect again arrives with its menu path already filled in, so it counts as one
  // argument here.
  return platform::LoadResString(subjects.size() == 1 ? kStopLinkLost : kStopsLinkLost)
      .arg(subjects.join(QStringLiteral(", ")), host, ConnectAgainText(), EmergencyStopText());
}

QString StopsPortLostText(const QStringList& subjects, const QString& port) {
  return platform::LoadResString(subjects.size() == 1 ? kStopPortLost : kStopsPortLost)
      .arg(subjects.join(QStringLiteral(", ")), port, OpenPortAgainText(), EmergencyStopText());
}

QString StopsOnOtherTypeText(const QStringList& subjects, const QString& port, const QString& typeName,
                             const QString& typePath) {
  return platform::LoadResString(subjects.size() == 1 ? kStopOnOtherType : kStopsOnOtherType)
      .arg(subjects.join(QStringLiteral(", ")), port, typeName, typePath, EmergencyStopText());
}

QString StopsAfterPortLossQuestionText(const QStringList& subjects, const QString& address, const QString& port) {
  // The port is passed by itself and again within the place, which falls back to the port alone
  // when there is no address.
  return platform::LoadResString(subjects.size() == 1 ? kStopAfterPortLoss : kStopsAfterPortLoss)
      .arg(subjects.join(QStringLiteral(", ")), port, ControllerWhere(address, port), EmergencyStopText());
}

QString StopsConfirmedWhereText(const QStringList& subjects, const QString& address, const QString& link) {
  // ConfirmedAfterPortLoss picks the wording with a place and leaves out the emergency stop
  // advice.
  return StopNewsText(StopNews::ConfirmedAfterPortLoss, subjects, address, link, true);
}

QString StopsHoldCommandsText(const QStringList& subjects, const QString& address, const QString& link) {
  return platform::LoadResString(subjects.size() == 1 ? kStopHoldsCommands : kStopsHoldCommands)
      .arg(subjects.join(QStringLiteral(", ")), ControllerWhere(address, link), EmergencyStopText());
}

QString StopsIgnoredText(const QStringList& subjects, const QString& address, const QString& link) {
  // GivenUp leads to the "ignored" texts, which carry no number of tries; StopsGivenUpText uses
  // texts of its own that do.
  return StopNewsText(StopNews::GivenUp, subjects, address, link, true);
}

QString StopsGivenUpText(const QStringList& subjects, const QString& address, const QString& link, int tries) {
  // The number is turned into a string first because the arg overload with several arguments takes
  // only strings. Filling all markers at once also protects a "%" in a subject.
  return platform::LoadResString(subjects.size() == 1 ? kStopGivenUp : kStopsGivenUp)
      .arg(subjects.join(QStringLiteral(", ")), ControllerWhere(address, link), QString::number(tries),
           EmergencyStopText());
}

QString StopsSilentQuestionText(const QStringList& subjects, const QString& address, const QString& link, int tries) {
  return platform::LoadResString(subjects.size() == 1 ? kStopSilentAskGoOn : kStopsSilentAskGoOn)
      .arg(subjects.join(QStringLiteral(", ")), ControllerWhere(address, link), QString::number(tries),
           EmergencyStopText());
}

QString LineUnquietText(const QString& link) {
  return platform::LoadResString(kLineUnquiet).arg(link, EmergencyStopText());
}

QString StopsLeftAtQuitText(const QStringList& items, bool outOfTime) {
  // The wording depends on whether time ran out, not on the number of items.
  return platform::LoadResString(outOfTime ? kStopsLeftAtQuitOutOfTime : kStopsLeftAtQuit)
      .arg(items.join(QStringLiteral(", ")), EmergencyStopText());
}

QString StopLeftAtQuitItemText(const QString& subject, const QString& address, const QString& link) {
  if (address.isEmpty()) return platform::LoadResString(kStopLeftAtQuitItemNoAddress).arg(subject, link);
  return platform::LoadResString(kStopLeftAtQuitItem).arg(subject, address, link);
}

// A long command (a block of data) is cut: the box names it, it need not
// show all of it.
QString AnswerOutOfStepText(const QString& command) {
  if (command.isEmpty()) return platform::LoadResString(kAnswerOutOfStep);
  constexpr qsizetype kLongest = 40;
  // A command of 40 characters is shown whole; one of 50 becomes its first 40 and an ellipsis.
  const QString shown = command.size() <= kLongest ? command : command.left(kLongest) + QChar(0x2026);
  return platform::LoadResString(kAnswerOutOfStepTo).arg(shown);
}

QString LockFileUnreadableText(const QString& lockFile) {
  return platform::LoadResString(kLockFileUnreadable).arg(lockFile);
}

QString RateNotTakenText(qint32 asked, qint32 set) {
  return platform::LoadResString(kRateNotTaken).arg(asked).arg(set);
}

QString PortStillClosingText(std::optional<qint64> seconds) {
  // An absent value means that no time limit can be named, which needs a text without a number; 0
  // seconds is still shown as a number.
  if (!seconds) return platform::LoadResString(kPortStillClosingNoBound);
  return platform::LoadResString(kPortStillClosing).arg(*seconds);
}

QString StopBitsNotCarriedText(const QString& stopBits, int dataBits) {
  return platform::LoadResString(kStopBitsNotCarried).arg(stopBits).arg(dataBits);
}

QString StageResultText(unsigned stageId, bool ok) {
  // The stage name comes from the string table, but the result suffix is fixed and stays the same
  // in every language.
  return platform::LoadResString(stageId) + (ok ? QStringLiteral(" - Ok") : QStringLiteral(" - Err"));
}

}  // namespace comlink::text
