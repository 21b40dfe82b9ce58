#pragma once
// Line handling of the 8-bit text files: lines are written with CR LF and
// read with CR LF or LF alone.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

namespace platform {

inline constexpr const char* kLineEnd = "\r\n";

// Splits file bytes into lines without their ends. A last line without an end
// counts; the empty tail after a final line end does not.
QStringList splitTextLines(const QByteArray& cp1252Bytes);

// Joins lines, each followed by CR LF, and encodes them.
QByteArray joinTextLines(const QStringList& lines);

// Reads a file's lines one at a time, as a text file reader does: readLine
// returns false at the end of the file.
class LineReader {
 public:
  explicit LineReader(QIODevice& device) : m_device(device) {}
  bool readLine(QString& line);

 private:
  QIODevice& m_device;
};

}  // namespace platform
