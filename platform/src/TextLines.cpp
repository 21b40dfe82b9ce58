/*
 * Converts between Windows-1252 bytes and text lines, dropping line ends on reading and adding
 * kLineEnd to each line on writing.
 */
#include "platform/TextLines.h"

#include "platform/Codec.h"

namespace platform {
namespace {

QByteArray withoutLineEnd(QByteArray line) {
  // The order matters: "\r\n" ends in '\n', so the '\r' shows only after that is gone.
  if (line.endsWith('\n')) line.chop(1);
  if (line.endsWith('\r')) line.chop(1);
  return line;
}

}  // namespace

QStringList splitTextLines(const QByteArray& bytes) {
  QStringList lines;
  lines.reserve(bytes.count('\n') + 1);
  qsizetype start = 0;
  while (start < bytes.size()) {
    qsizetype end = bytes.indexOf('\n', start);
    // The last line may lack its '\n'; it then runs to the last byte.
    if (end < 0) end = bytes.size() - 1;
    lines << fromCp1252(withoutLineEnd(bytes.mid(start, end - start + 1)));
    start = end + 1;
  }
  return lines;
}

QByteArray joinTextLines(const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) {
    bytes += toCp1252(line);
    bytes += kLineEnd;
  }
  return bytes;
}

bool LineReader::readLine(QString& line) {
  if (m_device.atEnd()) return false;
  line = fromCp1252(withoutLineEnd(m_device.readLine()));
  return true;
}

}  // namespace platform
