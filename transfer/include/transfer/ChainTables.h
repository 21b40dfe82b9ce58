#pragma once
// The plain parts of the QTV and ZRB/YKD chains: which step handlers a job
// name reaches, the command lists of parameter and register transfers, and
// the readers of the controller's "S" answer and of value files. No Qt
// widgets, no link: everything here is tested as tables.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace transfer {

// Control characters of the transfer texts and answers.
inline constexpr QChar kAck{0x06};
inline constexpr QChar kEtb{0x17};
inline constexpr QChar kEot{0x04};
inline constexpr QChar kCr{0x0D};

// Registers are numbered 1 to 1000; a send writes at most that many.
inline constexpr int kRegisterCount = 1000;
// A value file larger than this is refused before it is read.
inline constexpr qint64 kMaxValueFileBytes = 16 * 1024 * 1024;

// The step handlers of a family engine, in the order the dispatcher tries
// them.
enum class ChainStep {
  RegistersReceived,  // job name equals <prefix>REG_RCV
  RegistersSent,      // equals <prefix>REG_SEND
  ParameterReceive,   // contains <prefix>PAR_RCV
  ParameterSend,      // contains <prefix>PAR_SEND
  ProgramReceive,     // contains <prefix>PROG_RCV
  ProgramSend,        // contains <prefix>PROG_SEND
  ProgramDelete,      // contains <prefix>PROG_DEL
  Firmware,           // contains the family's firmware marker
};

// Every step whose test matches the job name, in table order. prefix is
// "QTV_" or "ZRB_"; firmwareMarker "QTV_FW_LOAD" or "ZRB_FW_LOAD_SYS".
std::vector<ChainStep> StepsFor(const QString& jobName, const QString& prefix,
                                const QString& firmwareMarker);

// What a transfer under way does, as the user names it (the question when
// quitting during it) and as it leaves the controller when it is ended.
enum class TransferKind {
  Unknown,
  ProgramSend,
  ProgramReceive,
  ProgramDelete,
  ParameterSend,
  ParameterReceive,
  RegisterSend,
  RegisterReceive,
  FlashSend,
  FlashReceive,
  FlashDelete,
  Firmware,
};
// The kind a job of any family belongs to, by its name ("QTV_PAR_SEND_1",
// "WXP_FTREG_RCV_2", ...). A QTV replacement reads programs back within a
// send; its engine knows that and says so itself.
TransferKind TransferKindOf(const QString& jobName);
// "The program send", ... (the shell's "A transfer" for Unknown).
unsigned TransferNameId(TransferKind kind);
// What a transfer of the kind ended before its end leaves on the controller.
unsigned TransferLeftId(TransferKind kind);

// The number of axes in the answer to "S": its first character, one
// decimal digit. Nothing when the answer does not start with a digit
// from 1 to 9 (no axes: nothing to read).
std::optional<int> AxisCountOf(const QString& answer);

// "%dP%dR" for every parameter of every axis, axis by axis.
QStringList ParameterReadCommands(int axes, int parametersPerSet);
// "%dP%dS" + value for value k (from 1): axis k / perSet rounded up,
// parameter k - (axis - 1) * perSet. A set size below 1 numbers by
// fallbackPerSet instead (a file without "$" lines).
QStringList ParameterWriteCommands(const QStringList& values, int parametersPerSet, int fallbackPerSet);
// "R%dR" for registers 1 to count.
QStringList RegisterReadCommands(int count);
// "R%dS" + value for registers 1 to the number of values, at most
// kRegisterCount; the rest is left out.
QStringList RegisterWriteCommands(const QStringList& values);

// A parameter or register file as a send reads it: the lines before the
// first line that begins with "$", and the number of lines of the whole
// file that begin with "$" (one comment block per parameter of a set).
struct ValueFile {
  QStringList values;
  int headerLines = 0;
};
ValueFile ParseValueFile(const QByteArray& bytes);
// A register file as the register view writes it: the values end at the
// first "$" line or at the "<START>" block that closes the file, so neither
// the block nor its number is taken for a value. Nothing (and the reason)
// when the bytes are no text or the block has no number.
std::optional<ValueFile> ParseRegisterValueFile(const QByteArray& bytes, QString* error = nullptr);
// Reads and parses a file (a register file as registers are read);
// nothing (and the reason in error) when it cannot be read, is larger than
// kMaxValueFileBytes or is no such file.
enum class ValueFileKind { Plain, Registers };
std::optional<ValueFile> ReadValueFile(const QString& path, QString* error = nullptr,
                                       ValueFileKind kind = ValueFileKind::Plain);

}  // namespace transfer
