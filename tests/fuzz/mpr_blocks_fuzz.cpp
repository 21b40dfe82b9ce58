// The older WXP program file (".mpr") as the code editor reads it: program,
// comment blocks and sections. The program part is the file's beginning;
// merging no blocks only unifies the line ends; merging the file's blocks
// keeps every program line in its order and never loses the program text.

#include "DocumentFuzz.h"

#include "documents/CodeEditorFile.h"

#include <QList>

namespace {

QByteArray withCrLf(QByteArray text) {
  text.replace("\r\n", "\n");
  text.replace('\r', '\n');
  text.replace("\n", "\r\n");
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray file = fuzz::bytesOf(data, size);
  const documents::CodeEditorFileParts parts = documents::SplitCodeEditorFile(file);
  fuzz::require(file.startsWith(parts.program), "the program part is the file's beginning");
  if (parts.tail) fuzz::require(file.endsWith(*parts.tail), "the sections are the file's end");
  if (parts.blocks) fuzz::require(file.endsWith(*parts.blocks), "the blocks run to the file's end");

  fuzz::require(documents::MergeCommentBlocks(parts.program, QByteArray()) == withCrLf(parts.program),
                "no blocks, no change but the line ends");
  const QByteArray merged = documents::MergeCommentBlocks(parts.program, parts.blocks.value_or(QByteArray()));
  // Comments only add text: every program line begins a merged line, in order.
  const QList<QByteArray> program = withCrLf(parts.program).split('\n');
  const QList<QByteArray> lines = merged.split('\n');
  qsizetype at = 0;
  for (const QByteArray& line : program) {
    const QByteArray code = line.endsWith('\r') ? line.chopped(1) : line;
    while (at < lines.size() && !lines[at].startsWith(code)) ++at;
    fuzz::require(at < lines.size(), "every program line is kept");
    ++at;
  }
  for (const QByteArray& line : lines) documents::CodeWithoutComment(line);
  return 0;
}
