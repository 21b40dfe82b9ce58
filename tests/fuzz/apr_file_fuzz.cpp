// The program file (".apr"): read, written and read again. The lines come
// back as read; every comment comes back, less a line end that closes its
// text (the writer's rule: that line end is the block's own); a second save
// writes the same bytes.

#include "DocumentFuzz.h"

#include "documents/ProgramFile.h"

namespace {

QString expectedAfterSave(const QString& comment) {
  const QString lineEnd = QStringLiteral("\r\n");
  if (!comment.endsWith(lineEnd) || comment == lineEnd || comment.endsWith(lineEnd + lineEnd)) return comment;
  return comment.chopped(2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const documents::ProgramFileContent read = documents::ParseProgramFile(fuzz::bytesOf(data, size));
  const QMap<int, QString> comments = documents::DecodeCommentBlocks(read.comments);

  const QByteArray saved = documents::WriteProgramFile(read.lines, comments);
  const documents::ProgramFileContent again = documents::ParseProgramFile(saved);
  fuzz::require(again.lines == read.lines, "program lines come back");

  QMap<int, QString> expected;
  for (auto it = comments.cbegin(); it != comments.cend(); ++it)
    if (!it.value().isEmpty()) expected[it.key()] = expectedAfterSave(it.value());
  fuzz::require(documents::DecodeCommentBlocks(again.comments) == expected, "comments come back");
  // What was saved once is saved again byte for byte.
  fuzz::require(documents::WriteProgramFile(again.lines, expected) == saved, "a second save is the same");
  return 0;
}
