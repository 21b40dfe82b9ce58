#pragma once
// A stand-in controller for tests and for trying the program by hand. It
// answers on a pseudo-terminal (the device path a serial port opens) and on a
// loopback TCP port with the frames of each family, from a table of command
// patterns over a small device model, records every frame byte-exact, and
// injects faults: no answer, a late answer, garbage, NAK, an answer split in
// two, a peer that closes, line noise before an answer, the tail of an
// answer after a delay, a trickle, bytes after an answer's end, an answer
// paced slower than the line, a terminal read slowly or with a pause, a
// line that babbles frames nobody asked for.
//
// Subsystems extend it with their commands:
//   fake.addCommand("R(\\d+)R", [](const QRegularExpressionMatch& m, FakeDevice& d) {
//     return FakeAnswer{ACK, d.registers.value(m.captured(1).toInt(), "0")};
//   });
// A pattern matches the whole command text (address and checksum removed);
// patterns added later are tried first. An unknown command is answered NAK.
//
// Besides command frames it takes the firmware transfers: QTV system blocks
// (STX "W" address data ETX) and indexer frames (EOT digit command ACK, the
// command text being digit and command, "1W<hex>", "1E", "1Z"), answered by
// a single ACK byte and kept in FakeDevice::flash; and, once armed with
// expectBiosDownload, the ZRB/YKD loader's raw bytes.
//
// On the pseudo-terminal it can answer only at one baud rate (setLineRate):
// the rate the port has set on the terminal is read at every frame.
//
// The controller runs on a thread of its own; every method may be called
// from any thread.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace testsupport {

enum class FakeFamily { ZrbYkd, Qtv, Wxp };

inline constexpr char kFakeAck = 0x06;
inline constexpr char kFakeNak = 0x15;

inline constexpr char kFakeEtx = 0x03;

struct FakeAnswer {
  char status = kFakeAck;
  QByteArray data;
  bool raw = false;  // data go out as they are, without a frame
};

// What the controller knows about itself.
struct FakeDevice {
  int axes = 2;
  QByteArray identification = "QTV-2 V1.00";
  QMap<QByteArray, QByteArray> programs;    // name -> program text
  QMap<QByteArray, QByteArray> parameters;  // "1P3" or "1.1P3" -> value, any text (out of a
                                            // widget's range, no number)
  QList<QByteArray> refusedReads;           // parameters ("1P41") whose read is answered NAK
  QList<QByteArray> refusedWrites;          // parameters ("2P14") whose write is answered NAK and
                                            // leaves the value as it was
  QMap<int, QByteArray> registers;          // number -> value
  QMap<QByteArray, QByteArray> interfaceSettings;  // "IC1", "IC2", "IC3", "IT" -> value
  QList<int> moduleAxes;                    // WXP: axes of module 1, 2, ... ("IA<k>")
  QList<QByteArray> modules;                // WXP: answers of "IM1", "IM2", ... (then NAK)
  QByteArray indexerType;                   // ZRB/YKD: "IVIR" (empty: none fitted)
  QMap<QByteArray, QByteArray> firmwareVersions;  // QTV: "XVI", "YVI", "XVL", "YVL"
  int resets = 0;                           // "CR"
  int statusResets = 0;                     // "SEC"
  QMap<QString, QByteArray> flash;          // "<target>:<address hex>" -> 256 bytes
                                            // (target "0" system, "1"/"2" indexer)
  // Motion commands (installMotionCommands): "S" answers this text when set
  // ("2 IO"); "<axis>P20R" answers the axis's positions one poll after the
  // other, the last one repeating (else the parameter "<axis>P20").
  QByteArray axisCountAnswer;
  QMap<QByteArray, QList<QByteArray>> positionTrack;
  // Transfer commands (FakeControllerTransfer.cpp).
  int parameterStores = 0;                  // "SA"
  QList<QByteArray> registerNames;          // answers of "IR1", "IR2", ... (then NAK)
  QList<QByteArray> textRegisterNames;      // answers of "ITR1", "ITR2", ... (then NAK)
  QByteArray autorunProgram;                // "IBR"; "IBS<name>" sets it when programs has name
  int listingLimit = -1;                    // >= 0: "IP<n>" beyond it NAK even with more programs;
                                            // -2: every "IP<n>" answers (a list without end)
  // Device panels (FakeControllerPanels.cpp):
  QMap<int, QByteArray> stageTypes;         // WXP: "IAE<k>" answers (default "0000")
  QMap<int, QByteArray> motorTypes;         // WXP: "IAT<k>" answers (default "0000")
  QMap<QByteArray, QByteArray> statusWords; // WXP: "SE1.1" -> status word ("SEC1.1" clears it)
  QMap<QByteArray, int> moving;             // axis address -> "=H" answers "N" still to give
                                            // (-1: a free run, until the axis is stopped)
  int moveChecks = 2;                       // "N" answers after a move is started
  QList<std::pair<QByteArray, QByteArray>> movesStarted;  // axis and its speed (parameter 14, as
                                            // stored) at each move started, in order
  int saves = 0;                            // "SA"
  QByteArray programRunning;                // WXP: started with "QP<name> A" (FakeControllerWxp.cpp)
  // WXP program store, flash files and text registers (FakeControllerWxp.cpp).
  QMap<int, QByteArray> textRegisters;      // "TR<n>=\"...\"", "TR<n>R"
  QMap<QByteArray, QList<QByteArray>> flashFiles;  // "R:<name>" / "T:<name>" -> the blocks as written
  QMap<QByteArray, int> flashFirst;         // same keys -> first register number
  int storeOpens = 0;                       // "IFR"
  int storeCloses = 0;                      // "IFL"
  QByteArray storeAnswer;                   // answers every announcement instead of "O"/"V" ("K", "?")
  int storePieceSize = 200;                 // characters per "J" answer of a program read
  QByteArray storeMode;                     // "", "confirm", "unasked" (a stop ended the question),
                                            // "write", "read", "end" (kept by the handlers)
  QByteArray storeKey;                      // the program name or flash key in work
  QList<QByteArray> storeOut;               // pieces a read still sends
  // Status panels, I/O monitors, password (FakeControllerPanels2.cpp):
  QByteArray extendedStatus;                // "SE": four hex digits per axis
  int generalStatus = 0;                    // "ST"
  QMap<int, QByteArray> outputGroups;       // "AG<g>R": 8 of "0"/"1" ("A<n>S"/"A<n>R" switch them)
  QMap<int, QByteArray> inputGroups;        // "EG<g>R": 16 of "0"/"1"
  QByteArray limitSwitches = "SU00";        // "SUI": from position 2 one character per axis
  QMap<int, QByteArray> analogInputs;       // "AD<c>R"
  bool passwordFunction = true;             // false: "PWR" answers NAK
  QByteArray password;                      // "PA<pw>" unlocks; "PS<pw>" sets, "PS " deletes
  bool unlocked = false;
  int freeMask = 0;                         // "PWS<mask>"; "PWR" answers unlocked digit + mask
  // Module panels (FakeControllerModules.cpp):
  QByteArray mainModuleName = "WXP-MAIN";   // "IM0" (in the core's "IM" handler)
  QMap<int, QByteArray> moduleVersions;     // "IV<n>" (each area's handler has its own default)
  QByteArray fieldBus = "CAN";              // "IC3T"
  QByteArray macAddress = "00:11:22:33:44:55";  // "IMR"
  qint64 systemStatus = 0;                  // "ST" ("STC" clears it)
  QByteArray language = "WXP-BASIC";        // "IPTR"
  int displayKind = 0;                      // "TTR", "TT=<n>"
  QMap<int, int> ioInputs;                  // digital I/O module -> "EG<m>R"
  QMap<int, int> ioOutputs;                 // "AG<m>R", "A<m>.<o>S/R", "AG<m>S0"
  QMap<int, qint64> ioStatus;               // "SIO<m>" ("SIOC<m>" clears it)
  QMap<QByteArray, QByteArray> analog;      // "AD1.1", "DA1.1", "AD1.1T", "DA1.1T" -> answer
  qint64 analogStatus = 0;                  // "SAIO<m>" ("SAIOC<m>" clears it)
  int sampleInterval = 30;                  // "AD<m>ZR", "AD<m>Z<k>"
  QList<QByteArray> sampleMemory;           // "AD<m>W" (count), "AD<m>B<k>" (blocks of 128)
  int recordingChannel = 0;                 // "AD<m>.<c>R" starts, "AD<m>.<c>S" stops
  QMap<QByteArray, QByteArray> pid;         // "IPIDT1", "ADM1.1P", "TK1.1", "ADM1.1" ... -> answer
  // Firmware commands (FakeControllerFirmware.cpp). What was written stays
  // in flash: "W:<offset hex>" 256 bytes (WXP), "Z:<address hex>" 16 bytes
  // (ZRB/YKD, "OL" erases them).
  QByteArray mainModule = "WXP01 Main";       // "IM0"
  QList<QByteArray> kills;                    // every "KILL..." command received
  QByteArray zrbDateCode = "2024-05-06A";     // in the "OI" answer, accepted by "OF"
  bool zrbErased = false;                     // "OL" after an accepted "OF"
  int zrbRestarts = 0;                        // "OC"
  QByteArray zrbSystem = "ZRB/YKD 5.01";      // "OO"
  // Program runs (FakeControllerRun.cpp): the program is one of programs,
  // one statement per line; lines count from 1.
  QByteArray runProgram;                    // the program started ("" none)
  int runState = 0;                         // "SWR": 0 ended, 1 executing, 2 halted at runLine
  int runLine = 0;                          // the line the program stands on
  QList<int> runBreakpoints;                // "SWBS<n>" as sent (QTV row, WXP position + 1)
  int runErrorLine = 0;                     // reaching this line is a program error (0: none)
  int runErrorPosition = 1;                 // its position in the line, counted from 1
  bool runError = false;                    // a program error was reported
  bool runPowerStageError = false;          // "SB" character 4
  QMap<QByteArray, QByteArray> runValues;   // "AZ..."/"EZ..." reads: command -> answer (else NAK)
  // A strict program write (installProgramCommands, installWxpCommands):
  // from the announcement that opens a write until its text is whole, every
  // frame that is not part of that write, or that goes to another bus
  // address, lands in it; each is recorded here as "<address>:<command>".
  // "IFL" during the write ends it unfinished, as the program's refusal and
  // cancel do (counted, no violation).
  QList<QByteArray> writeViolations;
  int abandonedWrites = 0;
  // Overwrite questions ("V", "J" or "N" to come) that a stop ended: the
  // store forgets the announcement, and a "J" then is refused.
  int questionsEndedByStop = 0;
  qsizetype storeLength = 0;                // WXP: the length the open write announced
};

struct FakeFault {
  enum Kind {
    None,      // answer normally
    NoAnswer,  // say nothing
    Late,      // answer after delayMs
    Garbage,   // send bytes instead of the answer
    Nak,       // answer NAK without data
    Split,     // answer in two parts, the second after delayMs
    Close,     // drop the connection (TCP) or the whole pseudo-terminal
    Flood,     // send size bytes of filler (bytes, or "Z") instead of the answer
    Prefix,    // bytes (line noise) before the answer; with delayMs the answer that much later
    LateTail,  // the answer's last size bytes (at least 1) after delayMs, the rest at once
    Trickle,   // bytes instead of the answer, a piece of size bytes (at least 1) every
               // delayMs, until the next frame comes
    Trailer,   // the answer with bytes after its end mark, in one write
    Paced,     // the answer at size bytes a second, a piece every delayMs (a line slower
               // than its nominal rate, or a controller that pauses)
  };
  Kind kind = None;
  int delayMs = 0;
  QByteArray bytes;
  qint64 size = 0;
  // The answers to later frames wait until this one has gone out, as a
  // controller that answers in order does.
  bool holdsLaterAnswers = false;
};

class FakeController {
 public:
  using Handler =
      std::function<std::optional<FakeAnswer>(const QRegularExpressionMatch&, FakeDevice&)>;
  // Sees every command frame as it comes (its bus address and command),
  // those to other addresses too, before it is answered; under the lock.
  using FrameWatcher = std::function<void(const QByteArray& address, const QByteArray& command, FakeDevice&)>;
  enum class AnswerChecksum { LikeCommand, Always, Never };

  explicit FakeController(FakeFamily family = FakeFamily::Qtv);
  ~FakeController();
  FakeController(const FakeController&) = delete;
  FakeController& operator=(const FakeController&) = delete;

  // Transports; both may run at once. startPty returns the device path to
  // open, startTcp the loopback port listened on (0 picks a free one).
  QString startPty();
  // A pseudo-terminal reached under a name of its own, as a USB adapter's
  // stable name leads to whatever device node it has now: `name` becomes
  // a link to the new terminal (replacing what it led to). Returns name,
  // or empty on failure.
  QString startPtyAt(const QString& name);
  quint16 startTcp(quint16 port = 0);
  void stop();

  void setFamily(FakeFamily family);
  // The bus address this controller answers to ("" answers every frame).
  void setAddress(const QByteArray& address);
  // A second controller on this one's line, as on a bus: it hears every
  // frame this one reads, answers those to its own address (with its own
  // commands, faults and records) and its answers go out on this line. It
  // needs no transport of its own, and must outlive this one's.
  void shareLine(FakeController& station);
  void setAnswerChecksum(AnswerChecksum policy);
  void addCommand(const QString& pattern, Handler handler);
  void watchFrames(FrameWatcher watcher);
  // Every answer goes out this long after its command has come (a slow
  // controller; 0: at once). A fault's own delay comes on top.
  void setAnswerDelay(int milliseconds);

  // Frames without a checksum are answered NAK.
  void setRequireChecksum(bool required);
  // Pseudo-terminal: the controller reads at most this many bytes a second,
  // as one that takes a long frame slowly (0: as fast as they come).
  void setTerminalReadRate(int bytesPerSecond);
  // Pseudo-terminal: once the controller has read afterBytes more bytes,
  // it reads nothing for this long, then reads on (a controller busy
  // storing, or a line held by flow control). What the port writes then
  // stays queued.
  void pauseTerminalReading(qint64 afterBytes, int milliseconds);
  // Pseudo-terminal: answer only while the port runs at this rate (0: any).
  void setLineRate(qint32 rate);
  // The rate the port had set at each frame received on the terminal.
  QList<qint32> lineRates() const;
  // The terminal's line as it is set now ("115200, n, 8, 1 raw", see
  // ptyLineMode); empty without a terminal.
  QString lineMode() const;
  // The next raw bytes on the terminal are a ZRB/YKD loader download: a
  // 0x00 answered 0xD5, a 32-byte stub, a 928-byte bootstrap loader answered
  // "3", then biosSize bytes answered "@". Each answer takes the next
  // queued fault (NoAnswer, Garbage) like a frame.
  void expectBiosDownload(qsizetype biosSize);
  // Bytes of the BIOS received so far.
  QByteArray biosReceived() const;

  // A hostile peer: sends size bytes of filler (pattern repeated) on every
  // connection, as fast as the other side takes them, whether a command
  // runs or not. floodRemaining() is what is still to go out.
  void flood(qint64 size, const QByteArray& pattern = "Z");
  qint64 floodRemaining() const;
  // A line that carries frames nobody asked for: from everyMs from now on,
  // these bytes go out on every connection every everyMs milliseconds,
  // beside the answers, whatever comes; empty bytes end it.
  void babble(const QByteArray& bytes, int everyMs);
  // The line begins to babble by itself: once the first frame carrying
  // this command has come, these bytes go out every everyMs, the first
  // firstAfterMs after that frame (as babble does from then on).
  void babbleAfterCommand(const QByteArray& command, const QByteArray& bytes, int everyMs, int firstAfterMs);
  // The pseudo-terminal goes away while the port is open, as a pulled
  // adapter does (startPty makes a new one).
  void closePty();
  // The controller stops reading the terminal, as a peer that takes nothing
  // more, and the line's output is filled until it takes no more: what the
  // port writes then stays queued. Returns the filler written (0 without a
  // terminal).
  qint64 stallTerminal();
  // The controller reads the terminal again, at its read rate, after a
  // stall or in a pause (what waits there is read then: the filler of a
  // stall first).
  void resumeTerminal();

  // Faults for the next frames, in order; then the standing fault applies.
  void queueFault(FakeFault fault);
  // The first frame carrying exactly this command meets the fault, before
  // any queued one (a pulled adapter at register 500: "R500R", Close).
  void faultOnCommand(const QByteArray& command, FakeFault fault);
  // Whether that fault still waits for its frame (false once the frame has
  // come and met it).
  bool commandFaultPending(const QByteArray& command) const;
  // The first frame whose command starts with prefix meets the fault (an
  // announcement whose size the test does not know: "QPHOLD S"), after the
  // exact commands' faults and before any queued one.
  void faultOnCommandStarting(const QByteArray& prefix, FakeFault fault);
  void setStandingFault(FakeFault fault);

  // The device model, changed or read under the controller's lock.
  void withDevice(const std::function<void(FakeDevice&)>& change);

  // Every complete frame received, byte-exact, and the commands in them.
  QList<QByteArray> frames() const;
  QList<QByteArray> commands() const;
  qsizetype frameCount() const;
  // Every byte received, frames and whatever else came.
  QByteArray received() const;
  void clearRecords();
  // The longest the controller kept silent from a frame, or from bytes it
  // sent, to the next bytes it sent, as the line saw it (milliseconds;
  // cleared by clearRecords). Faults make such gaps on purpose; a machine
  // that holds the controller's thread back makes them too.
  qint64 longestOutputGapMs() const;
  // CPU time the controller's thread has used, in nanoseconds.
  qint64 threadCpuNanoseconds() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

// The axis count and position answers of the motion designer and the
// position plot (FakeControllerMotion.cpp).
void installMotionCommands(FakeController& fake);
// Command handlers of the subsystems (tests/support/FakeController<Area>.cpp).
void installWizardCommands(FakeController& fake);
// The device panels' commands: moving axes, their stop and run check,
// module type strings, status words (FakeControllerPanels.cpp).
void installPanelCommands(FakeController& fake);
// Extended status, I/O of QTV and ZRB/YKD, X/Y parameters, password
// (FakeControllerPanels2.cpp).
void installStatusPanelCommands(FakeController& fake);
void installModuleCommands(FakeController& fake);

// The answer frame this controller sends for an answer (exposed for tests).
QByteArray fakeAnswerFrame(FakeFamily family, bool serial, const FakeAnswer& answer,
                           bool withChecksum);

// The commands of the transfer engines and the program list: "SA", the
// listings "IP<n>" (program names in key order), "IR<n>", "ITR<n>", and the
// autorun program "IBR" / "IBS<name>". Parameters and registers are core
// commands.
void installTransferCommands(FakeController& controller);
// The WXP program store ("IFR", "QP<name> S<n>" / "R", "J", "N", blocks, "IFL",
// "QDP", "QP<name> A" running one, "QPE QDP<name>" stopping and deleting it), flash files ("QR"/"QTR" announcements and reads, "QDR", "QDTR")
// and text registers ("TR<n>=...", "TR<n>R").
void installWxpCommands(FakeController& controller);
// The program store of a family (FakeControllerPrograms.cpp).
void installProgramCommands(FakeController& controller, FakeFamily family);
// A stop as the panels and a run send it: axes ("1S", "1.2S", a group
// "1S 3S ") or the running program ("QPE").
bool isFakeStopCommand(const QByteArray& command);
// The firmware commands: ZRB/YKD "OI", "OF<date code>", "OL", "OS"/"OX"
// blocks, "OC", "OO"; WXP "W" blocks (framed answers), "KILL...", the main
// module's "IM0" and the modules' "IV<n>".
void installFirmwareCommands(FakeController& controller, FakeFamily family);

// A program run: "QP<name> N1A" / "UP<name> N1A" (QTV, ZRB/YKD), "QP<name> A"
// / "UP<name> A" (WXP) start the program continuously or halted at line 1;
// each status poll ("SB", WXP "ST") executes one line, halting at a
// breakpoint and reporting a program error at runErrorLine; "SWR", "SWE",
// "SWA", "SWS", "QPE", "SWBC", "SWBS<n>", "IPZR"/"IPPR", "INZR"/"INPR",
// "IFR", "IFL", "STC" and the "AZ..."/"EZ..." reads of runValues.
void installRunCommands(FakeController& controller, FakeFamily family);
// Starts the stored program name as the run commands do (NAK when it is not
// stored); the WXP store's "QP<name> A" starts its run through it.
FakeAnswer startFakeRun(FakeDevice& d, FakeFamily family, const QByteArray& name, bool stepping);

}  // namespace testsupport
