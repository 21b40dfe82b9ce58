#pragma once
// Command and answer frames of the controller link, as pure functions.
//
// A command frame is STX, the bus-address prefix (zero or one byte), the
// command, optionally ":" and two upper-case hex digits of the XOR over
// address, command and ":", then ETX, and for the ZRB/YKD serial line CR LF.
// An answer frame is STX, the status byte, the data, an optional ":" XX and
// the family's end. The answer checksum is never verified, only cut off.
// An answer begins at its STX: whatever a line carries before it (noise of
// a device powering up, the late tail of an answer that timed out) is no
// part of it.

#include <QByteArray>
#include <QList>
#include <QString>

namespace comlink {

inline constexpr char STX = 0x02;
inline constexpr char ETX = 0x03;
inline constexpr char EOT = 0x04;
inline constexpr char ACK = 0x06;
inline constexpr char CR = 0x0D;
inline constexpr char LF = 0x0A;
inline constexpr char NAK = 0x15;

// Frame end after ETX.
enum class FrameEnd { Etx, EtxCrLf };

// Two upper-case hex digits of the XOR over all bytes.
QByteArray XorChecksum(const QByteArray& bytes);

// What ends a frame: ETX, and on the ZRB/YKD serial line CR LF after it.
QByteArray FrameEndMark(FrameEnd end);

QByteArray BuildCommandFrame(const QByteArray& address, const QByteArray& command,
                             bool withChecksum, FrameEnd end);

// Drops what precedes the answer's STX from the bytes received so far, of
// which the last `fresh` have just arrived; the bytes before them were
// kept by an earlier call, so they are empty or begin with STX. Returns the
// number of bytes dropped; without an STX every byte is dropped.
qsizetype DropBeforeStx(QByteArray& received, qsizetype fresh);

// The length of the answer frame `received` begins with (from its STX), up
// to and including its end mark: the first ETX after the STX and, on the
// ZRB/YKD serial line (EtxCrLf), the CR LF after it as far as they have
// come. 0 when no ETX has come. Bytes after the end mark belong to no
// answer of this command.
qsizetype AnswerFrameLength(const QByteArray& received, FrameEnd end);

// Takes the whole answer frames at the front of `input`, in the order they
// came, each from its STX to its end mark; line noise before a frame's STX
// is dropped, an unfinished frame stays in `input`.
QList<QByteArray> TakeAnswerFrames(QByteArray& input, FrameEnd end);

// Whether the bytes of an answer cut short, from its STX on, show that a
// frame really began: the STX is followed by a status byte an answer
// carries (ACK or NAK). A lone STX, or one followed by any other byte, is
// as likely line noise: one stray byte in 256 is an STX.
bool AnswerFrameBegun(const QByteArray& fromStx);

// The status byte of an answer frame as received from its STX (byte 1), 0
// for a frame shorter than two bytes.
unsigned char AnswerStatus(const QByteArray& frame);

// The data of an answer frame: from index 2, without the trailing
// [":" XX] ETX [CR LF]; the checksum switch alone decides whether the three
// checksum characters are cut. Too short a frame gives empty data.
QByteArray AnswerData(const QByteArray& frame, bool checksum, FrameEnd end);

// The bytes before the first zero byte (answers are zero-terminated texts).
QByteArray UpToFirstZero(const QByteArray& bytes);

// A status byte, or a character of an answer, as the user reads it in a
// text: a printable character as it is ("E"), a control character by its
// name in angle brackets ("<EOT>", "<NAK>", "<DEL>"), any other character
// that does not print by its number ("<0x81>"). Never the raw character,
// which shows as nothing or as a box.
QString StatusByteText(QChar status);
// An answer's text with each of its characters so (StatusByteText).
QString ReadableAnswerText(const QString& answer);

}  // namespace comlink
