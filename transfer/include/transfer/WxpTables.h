#pragma once
// The plain parts of the WXP engine's chains: which step handlers a job
// name reaches, how program and flash contents are cut into blocks, the
// commands of every transfer, and the readers of the controller's answers
// and of the files a send takes. No widgets, no link: tested as tables and
// fuzzed.

#include "transfer/ChainTables.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace transfer {

// A program goes in blocks of this many characters, all in one job.
inline constexpr int kWxpProgramBlock = 250;
// A flash block is closed once it is longer than this.
inline constexpr int kWxpFlashBlock = 400;
// The module table of a parameter receive.
inline constexpr int kWxpMaxModules = 32;
// Text registers a working-memory send writes at most.
inline constexpr int kWxpMaxTextRegisters = 1000;
// A received program or flash file larger than this is cut off (a hostile
// peer that never says EOT cannot swell the program).
inline constexpr qsizetype kWxpMaxReceived = 16 * 1024 * 1024;

// The step handlers of the WXP engine, in the order the dispatcher tries
// them.
enum class WxpStep {
  RegistersReceived,      // equals WXP_REG_RCV
  RegistersSent,          // equals WXP_REG_SEND
  TextRegistersReceived,  // equals WXP_TXTREG_RCV
  FlashTextReceive,       // contains WXP_FTREG_RCV
  FlashTextSend,          // contains WXP_FTREG_SEND
  FlashReceive,           // contains WXP_FREG_RCV
  FlashSend,              // contains WXP_FREG_SEND
  ParameterReceive,       // contains WXP_PAR_RCV
  ParameterSend,          // contains WXP_PAR_SEND
  ProgramReceive,         // contains WXP_PROG_RCV
  ProgramSend,            // contains WXP_PROG_SEND
  ProgramDelete,          // contains WXP_PROG_DEL
  RegisterDelete,         // contains WXP_REG_DEL
  TextRegisterDelete,     // contains WXP_TREG_DEL
  Firmware,               // contains WXP_FW_LOAD
};
std::vector<WxpStep> WxpStepsFor(const QString& jobName);

// --- programs --------------------------------------------------------------

// The blocks of a program text: 250 characters each, the last one shorter.
// An empty last block is not made (nothing would be sent for it).
QStringList CutProgramBlocks(const QString& text);
// "QP" + name + " S" + length.
QString ProgramAnnouncement(const QString& name, qsizetype length);
// A program name from a window title or file name: a trailing ".mpr" (any
// letter case) goes, nothing else.
QString ProgramNameOf(const QString& titleOrFileName);
// The program text of an ".mpr" file: the program part (no comment blocks,
// no breakpoint or bookmark sections), every line without its "//" comment
// and trailing blanks, each ending CR LF.
QString ProgramTextOfMpr(const QByteArray& file);
// The designer's preview program around the screen text.
QString PreviewProgramText(const QString& screenText);
inline const QString kPreviewProgramName = QStringLiteral("PREVIEW-HMI");
// The size in the answer to "QP<name> R": "O" followed by the decimal size;
// nothing when the answer does not begin with "O".
std::optional<qint64> ProgramSizeOf(const QString& answer);

// A received program or flash file, piece by piece until the piece that
// holds EOT. Text before the EOT in that piece is kept; nothing after it.
// At most kWxpMaxReceived characters are kept in all.
class ReceiveAssembly {
 public:
  void Clear();
  // Adds one answer; true when it held EOT (the file is complete).
  bool Add(const QString& piece);
  // The pieces joined (a program's text).
  QString Text() const { return m_pieces.join(QString()); }
  // What was kept of each answer, in order (a flash file's values are
  // split piece by piece).
  const QStringList& Pieces() const { return m_pieces; }
  bool Truncated() const { return m_bTruncated; }

 private:
  QStringList m_pieces;
  qsizetype m_nSize = 0;
  bool m_bTruncated = false;
};

// --- parameters --------------------------------------------------------------

// The number of axis sets in the answer to "S": the decimal number up to
// the first blank, or the whole answer when it has none; 0 when it is no
// number.
int WxpAxisSetsOf(const QString& answer);

struct WxpParameterRead {
  QStringList commands;  // "%d.%dP%dR"
  QStringList labels;    // the commands without their final "R"
};
// The reads of every parameter of n axis sets; moduleAxes holds the axis
// count of module 1, 2, ... (a module not listed counts 0 axes, so its
// axes go on 1, 2, ...).
WxpParameterRead WxpParameterReads(int axisSets, int parametersPerSet, const QList<int>& moduleAxes);

// A ".apm" file as a send reads it: every line before the first "$" line is
// label, blank, value; the first blank becomes "S" (blanks inside the value
// stay). setCheckCount counts the "$" lines of the whole file.
struct ApmFile {
  QStringList commands;
  int setCheckCount = 0;
};
ApmFile ParseApmFile(const QByteArray& bytes);
// One set command from a grid row or file line (the first blank becomes "S").
QString ParameterSetCommand(const QString& label, const QString& value);

// --- registers and text registers ------------------------------------------

// "R%dS%s" for every value, numbered from first.
QStringList WxpRegisterWriteCommands(const QStringList& values, int first);
// TR<n>="<line>" for at most kWxpMaxTextRegisters lines, numbered from
// first. A line holding '"' would end the quoted text early: badLine gets
// its index (from 0) and nothing is made.
struct TextRegisterCommands {
  QStringList commands;
  int leftOut = 0;     // lines beyond the limit
  int badLine = -1;    // a line holding '"'
};
TextRegisterCommands WxpTextRegisterWriteCommands(const QStringList& lines, int first);
// "R%dR" for 1..1000 or "TR%dR" for 1..100.
QStringList WxpRegisterReadCommands(bool textRegisters);

// The blocks of a flash send: values appended with their separator (";"
// for registers, CR LF for text), a block closed once longer than 400
// characters, a non-empty rest closed at the end. Register blocks lose
// their final ";", text blocks keep their CR LF.
QStringList CutFlashBlocks(const QStringList& values, bool textRegisters);
// "QR<name> S<blocks>;<first>" / "QTR...".
QString FlashAnnouncement(bool textRegisters, const QString& name, qsizetype blocks, int first);
// The first register number of the answer to "QR<name> R": fields split at
// ";", the first beginning with "O", the second the number; nothing when
// the first field does not begin with "O".
std::optional<int> FlashFirstRegisterOf(const QString& answer);
// The values of a collected flash file (EOT already cut off), each piece
// on its own: the controller answers whole values per piece, so a value
// never continues into the next piece. Registers are split at ";" after
// the piece's trailing ";" went, text registers at CR LF after its closing
// CR LF went.
QStringList SplitFlashContent(const QStringList& pieces, bool textRegisters);

// The content of a register or text-register file for a send: the values
// before the first "$" or "<START>" line and the first register number
// ("<START>" and the number after it; else 1). Nothing (and the reason)
// when the bytes are no text or the start block has no number.
struct RegisterContent {
  QString name;
  QStringList values;
  int firstRegister = 1;
};
std::optional<RegisterContent> ParseRegisterContent(const QByteArray& bytes, bool textRegisters,
                                                    QString* error = nullptr);
// A flash file name from a window title or file name: a trailing ".are"
// (".art") in any letter case goes.
QString RegisterNameOf(const QString& titleOrFileName, bool textRegisters);

// --- delete ------------------------------------------------------------------

// "QDP" / "QDR" / "QDTR" + name for kind 0, 1, 2.
QStringList WxpDeleteCommands(int kind, const QStringList& names);

}  // namespace transfer
