// Every document reader starts here: bytes of the code page split into lines.
// Properties: decoding and encoding give back the bytes; the lines, joined
// with CR LF and split again, are the same lines; the line reader agrees with
// the splitter.

#include "platform/Codec.h"
#include "platform/TextLines.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (platform::toCp1252(platform::fromCp1252(bytes)) != bytes) std::abort();

  const QStringList lines = platform::splitTextLines(bytes);
  if (platform::splitTextLines(platform::joinTextLines(lines)) != lines) std::abort();

  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  platform::LineReader reader(buffer);
  QStringList read;
  QString line;
  while (reader.readLine(line)) read << line;
  if (read != lines) std::abort();
  return 0;
}
