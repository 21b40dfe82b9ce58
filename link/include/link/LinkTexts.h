#pragma once
// String ids of the texts the controller link shows.

#include <QString>

#include <functional>
#include <optional>

namespace comlink::text {

inline constexpr unsigned kInterfaceTimeout = 10004;   // "Interface TIMEOUT!"
inline constexpr unsigned kInterfaceNotOpen = 10005;   // "Interface is not open"
// A request or setting refused while a transfer holds the line: "A transfer
// is still running. Please wait until it has ended." Every layer that
// refuses a command during a transfer says it with this one text.
inline constexpr unsigned kTransferRunning = 19140;
inline constexpr unsigned kConnectionFailed = 61000;   // "Connection failed!\r\nError Code: %d"
inline constexpr unsigned kOnline = 61001;             // "Online: "
inline constexpr unsigned kOffline = 61002;            // "OFFLINE!"
inline constexpr unsigned kNoConnection = 61003;       // "No Connection"
inline constexpr unsigned kOnConnectError = 61004;     // "OnConnect error: %d"
inline constexpr unsigned kComNotOpen = 61005;        // "COM not open"
inline constexpr unsigned kNotConnected = 61006;      // "Not Connected"
inline constexpr unsigned kSentBlocks = 61007;        // "Sent %i of %i blocks"
inline constexpr unsigned kSerialPortLost = 61008;    // "The serial port has gone away ..."
// Why a serial port was not opened (the main frame's box adds the port).
inline constexpr unsigned kPortHeldByProcess = 61020;  // "... process %1 (%2)."
inline constexpr unsigned kPortHeldByPid = 61021;      // "... process %1."
inline constexpr unsigned kPortInUse = 61022;          // "Another program is using the port."
inline constexpr unsigned kRateNotTaken = 61023;       // "... %1 baud (its driver set %2 baud)."
inline constexpr unsigned kStopBitsNotCarried = 61024; // "%1 stop bits ... %2 data bits."
inline constexpr unsigned kAnswerDeadline = 61025;      // "The controller's answer did not end ..."
inline constexpr unsigned kAnswerOutOfStep = 61026;     // "The controller's answer was out of step ..."
inline constexpr unsigned kAnswerOutOfStepTo = 61037;   // "The controller's answer to \"%1\" was out of step ..."
// Why the system refused a serial device (the main frame's box adds the port).
inline constexpr unsigned kPortNoPermission = 61040;   // "You have no permission to open this port."
inline constexpr unsigned kPortNeedsGroup = 61041;     // "Only members of the group %1 ... (%2: user)"
inline constexpr unsigned kPortNeedsNewLogin = 61042;  // "You are in the group %1 ... next login ..."
inline constexpr unsigned kPortNoSuchDevice = 61043;   // "There is no such device ..."
inline constexpr unsigned kPortNotResponding = 61044;  // "The device does not respond ..."
inline constexpr unsigned kPortNotATerminal = 61045;   // "This name does not lead to a serial port."
inline constexpr unsigned kPortLineRefused = 61046;    // "The port's driver does not accept %1."
inline constexpr unsigned kPortOpenRefused = 61047;    // "The system refused ...: %1 (error %2)."
inline constexpr unsigned kLockFileUnreadable = 61048;  // "... lock file %1 ... may not read ..."
// The port's last close still waits for its output to go out.
inline constexpr unsigned kPortStillClosing = 61640;        // "... at the latest in %1 s. ..."
inline constexpr unsigned kPortStillClosingNoBound = 61641;  // "... Its driver waits until ..."
inline constexpr unsigned kLongAnswerStopped = 61049;   // "The receive was ended so that the stop ..."
inline constexpr unsigned kSearchStopped = 61050;       // "The search was ended so that the stop ..."
inline constexpr unsigned kJobEndedForStop = 61250;     // "... was ended so that the stop ... not sent."
// The link listens for the late answer of a program text reported
// unanswered, at most %1 s more: the status bar's word, and a move's refusal.
inline constexpr unsigned kTextAnswerWait = 61260;       // "Waiting for the controller's answer to the program ..."
inline constexpr unsigned kMoveHeldForTextAnswer = 61261;  // "The axis was not moved: the link is still waiting ..."
inline constexpr unsigned kStopNotConfirmed = 61054;     // "... has not confirmed the stop: %1 may still ..."
inline constexpr unsigned kStopsNotConfirmed = 61055;    // "... has not confirmed the stops: %1 may still ..."
inline constexpr unsigned kStopAxisSubject = 61056;      // "Axis %1"
inline constexpr unsigned kStopCommandSubject = 61057;   // "What the command \"%1\" stops"
inline constexpr unsigned kStopsConfirmed = 61058;       // "... has now confirmed the stop sent again: %1."
inline constexpr unsigned kStopsConfirmedMany = 61170;   // "... has now confirmed the stops sent again: %1."
inline constexpr unsigned kStopRefused = 61171;          // "The controller refused the stop: %1 ..."
inline constexpr unsigned kStopsRefused = 61172;
inline constexpr unsigned kStopOnOtherLink = 61173;      // "The stop of %1 on %2 was never confirmed ..."
inline constexpr unsigned kStopsOnOtherLink = 61174;
inline constexpr unsigned kStopLinkLost = 61175;         // "The link to %2 is lost: ... the stop ..."
inline constexpr unsigned kStopsLinkLost = 61176;
inline constexpr unsigned kStopsLeftAtQuit = 61177;      // "Kalvorin has closed. These stops ...: %1."
inline constexpr unsigned kStopLeftAtQuitItem = 61178;   // "%1 (address %2 on %3)"
inline constexpr unsigned kStopLeftAtQuitItemNoAddress = 61179;  // "%1 (on %2)"
inline constexpr unsigned kStopsLeftAtQuitOutOfTime = 61180;     // "Kalvorin had to close before these stops ..."
// How to get a lost link back (%1 the way through the menus) and the
// sentence that closes every text saying something may still be moving.
inline constexpr unsigned kConnectAgain = 61190;         // "Connect again (%1, ... Connect)."
inline constexpr unsigned kOpenPortAgain = 61191;        // "Open the port again (%1, OK)."
inline constexpr unsigned kEmergencyStopStops = 61192;   // "If anything still moves, ... emergency stop ..."
inline constexpr unsigned kStopPortLost = 61200;         // "The serial port %2 has gone away: ..."
inline constexpr unsigned kStopsPortLost = 61201;
inline constexpr unsigned kStopHoldsCommands = 61202;    // "Not sent: the controller %2 has not confirmed ..."
inline constexpr unsigned kStopsHoldCommands = 61203;
inline constexpr unsigned kStopIgnored = 61204;          // "The controller %2 answers the other stops ..."
inline constexpr unsigned kStopsIgnored = 61205;
inline constexpr unsigned kControllerAtAddress = 61206;  // "at address %1 on %2"
inline constexpr unsigned kControllerOnLink = 61207;     // "on %1"
inline constexpr unsigned kStopAfterPortLoss = 61208;    // "The serial port %2 is open again. ... Send ...?"
inline constexpr unsigned kStopsAfterPortLoss = 61209;
inline constexpr unsigned kStopConfirmedWhere = 61184;   // "The controller %2 has now confirmed the stop ..."
inline constexpr unsigned kStopsConfirmedWhere = 61185;
inline constexpr unsigned kStopGivenUp = 61296;          // "The controller %2 answers, but ... the stop of %1 ..."
inline constexpr unsigned kStopsGivenUp = 61297;
inline constexpr unsigned kStopSilentAskGoOn = 61298;    // "... nothing there answered ... Send them anyway?"
inline constexpr unsigned kStopsSilentAskGoOn = 61299;
inline constexpr unsigned kStopOnOtherType = 61186;      // "The stop of %1 went to a %3 controller on %2 ..."
inline constexpr unsigned kStopsOnOtherType = 61187;
inline constexpr unsigned kStopNotConfirmedWhere = 61241;  // "The controller %2 has not confirmed the stop: ..."
inline constexpr unsigned kStopsNotConfirmedWhere = 61242;
inline constexpr unsigned kStopRefusedWhere = 61243;       // "The controller %2 refused the stop: ..."
inline constexpr unsigned kStopsRefusedWhere = 61244;
inline constexpr unsigned kStopSubjectsAtAddress = 61245;  // "%1 (address %2)"
inline constexpr unsigned kLineUnquiet = 61240;          // "The line %1 carries answers no command asked for ..."
inline constexpr unsigned kSearchCancelled = 61059;     // "The search on %1 was cancelled; ..."
inline constexpr unsigned kIndexerDeleted = 10601;    // "deleted"
inline constexpr unsigned kFirmwareOk = 10602;        // "Ok!"
inline constexpr unsigned kFirmwareError = 10603;     // "ERROR!"
inline constexpr unsigned kStageUrloader = 10618;     // "Urloader"
inline constexpr unsigned kStageBootstrap = 10619;    // "Bootstraploader"
inline constexpr unsigned kStageBios = 10620;         // "BIOS file"
inline constexpr unsigned kStageComplete = 10621;     // "Transmission complete"
// Connect errors, by socket error number: kConnectErrorBase + (code - 10000).
inline constexpr unsigned kConnectErrorBase = 61100;

// "Sent %i of %i blocks" in the current language.
QString SentBlocksText(qint64 sent, qint64 total);
// The process that holds a serial port by its lock file, by number and,
// when known, by name.
QString PortHeldText(qint64 pid, const QString& processName);
// A lock file of the port this program may not read, by its path.
QString LockFileUnreadableText(const QString& lockFile);
// The rate a port was asked for and the one its driver set instead.
QString RateNotTakenText(qint32 asked, qint32 set);
// The port is not opened while its last close still runs: that close
// ends at the latest in `seconds`, or, without a bound, when the driver has
// sent all it holds.
QString PortStillClosingText(std::optional<qint64> seconds);
// Stop bits ("1.5", "2") a line of that many data bits cannot carry.
QString StopBitsNotCarriedText(const QString& stopBits, int dataBits);
// Who a stop was for, as the stop texts name it: an axis by its number,
// anything else by its command.
QString StopAxisSubjectText(const QString& axis);
QString StopCommandSubjectText(const QString& command);
// The controller has not confirmed these stops (one or more subjects); it
// has now confirmed these, sent again.
QString StopsNotConfirmedText(const QStringList& subjects);
QString StopsConfirmedText(const QStringList& subjects);
// The controller answered these stops with NAK: they are not sent again.
QString StopsRefusedText(const QStringList& subjects);
// What was to stop at one bus address, in a text that names the link:
// "Axis 1, Axis 2 (address 2)"; the subjects alone where no address is set.
QString StopSubjectsAtAddressText(const QStringList& subjects, const QString& address);
// What a text tells of the stops at one controller.
enum class StopNews { NotConfirmed, Confirmed, ConfirmedAfterPortLoss, Refused, GivenUp };
// The sentence for that news of `count` stops, and whether it names the
// controller (its address and link). It does where the user has to tell
// controllers apart (namePlace: stops are in play at more than one address
// or link), and always after a port loss (the port may lead elsewhere now)
// and for stops given up (others at that address were answered).
struct StopWording {
  unsigned id = 0;
  bool namesPlace = false;
  bool operator==(const StopWording&) const = default;
};
StopWording ChooseStopWording(StopNews news, qsizetype count, bool namePlace);
// The text of that news for these subjects at `address` (none: not set) on
// `link`.
QString StopNewsText(StopNews news, const QStringList& subjects, const QString& address, const QString& link,
                     bool namePlace);
// Stops sent on the link `link` that another link, opened since, never
// carries: they wait for theirs.
QString StopsOnOtherLinkText(const QStringList& subjects, const QString& link);
// Stops sent to a controller of type `typeName` on `port`, which is open
// now with another type set: they wait for that type, set by `typePath`.
QString StopsOnOtherTypeText(const QStringList& subjects, const QString& port, const QString& typeName,
                             const QString& typePath);
// The serial port `port` is open again after it went away while these
// stops to `address` were not confirmed: are they sent there now?
QString StopsAfterPortLossQuestionText(const QStringList& subjects, const QString& address, const QString& port);
// The controller at `address` on `link` has now confirmed these stops.
QString StopsConfirmedWhereText(const QStringList& subjects, const QString& address, const QString& link);
// The TCP link to `host` dropped before these stops were confirmed.
QString StopsLinkLostText(const QStringList& subjects, const QString& host);
// The serial port `port` went away before these stops were confirmed.
QString StopsPortLostText(const QStringList& subjects, const QString& port);
// Commands to `address` on `link` are held back: these stops there are not
// confirmed.
QString StopsHoldCommandsText(const QStringList& subjects, const QString& address, const QString& link);
// The controller at `address` answers other stops but never these: they
// are given up.
QString StopsIgnoredText(const QStringList& subjects, const QString& address, const QString& link);
// The controller at `address` answered in each of `tries` tries of these
// stops but never confirmed them: they are given up.
QString StopsGivenUpText(const QStringList& subjects, const QString& address, const QString& link, int tries);
// Nothing at `address` answered in `tries` tries of these stops: whether
// commands go there anyway (yes gives the stops up).
QString StopsSilentQuestionText(const QStringList& subjects, const QString& address, const QString& link, int tries);
// The line `link` did not fall quiet before a stop was sent again: it
// carries frames nobody asked for, and no answer on it confirms a stop.
QString LineUnquietText(const QString& link);
// What the quit could not stop: one item per stop (StopLeftAtQuitItemText).
// outOfTime: the quit's bound ran out before it knew whether they went out
// (CComThread::QuitRanOutOfTime, or a worker that has not ended).
QString StopsLeftAtQuitText(const QStringList& items, bool outOfTime = false);
QString StopLeftAtQuitItemText(const QString& subject, const QString& address, const QString& link);
// Two answers came for `command` in one read (the line was out of step);
// without a command, the text that names none.
QString AnswerOutOfStepText(const QString& command);
// Where the user sets the link up, as the menus show it in the current
// language ("Options > Interface Parameters"). The menus are the shell's:
// it names the way (SetInterfaceMenuPath); without it the settings sheet's
// own title stands.
void SetInterfaceMenuPath(std::function<QString()> path);
// Where the user sets the controller type, as the menus show it
// ("Controller > QTV"); without it the type's name stands.
void SetControllerTypeMenuPath(std::function<QString(int controllerType)> path);
QString ControllerTypeMenuPath(int controllerType, const QString& typeName);
QString InterfaceMenuPath();
// How to get the link back: connect the TCP link again, open the serial
// port again; both by the way through the menus.
QString ConnectAgainText();
QString OpenPortAgainText();
// "If anything still moves, the machine's own emergency stop stops it."
QString EmergencyStopText();
// A ZRB/YKD loader stage's text with its outcome: "<stage> - Ok" / " - Err".
QString StageResultText(unsigned stageId, bool ok);

}  // namespace comlink::text
