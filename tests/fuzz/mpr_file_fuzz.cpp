// The WXP program file reader: splitting into program, older comment blocks
// and section tail, the section numbers, the comment blocks merged into the
// text and the comment take-over. Properties: the program is the start of
// the file; writing the program with the sections read gives a file that
// reads back to the same program and sections; the take-over keeps one
// line per editor line.

#include "documents/CodeEditorFile.h"
#include "documents/WxpProgramFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace documents;
  const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const CodeEditorFileParts parts = SplitMprFile(file);
  if (!file.startsWith(parts.program)) std::abort();
  if (parts.tail && !file.endsWith(*parts.tail)) std::abort();
  if (parts.blocks) MergeCommentBlocks(parts.program, *parts.blocks);

  const MprSections sections = ParseMprSections(parts.tail.value_or(QByteArray()));
  const QByteArray written = BuildMprFile(parts.program, BuildMprTail(sections.breakpoints, sections.bookmarks));
  const CodeEditorFileParts reread = SplitMprFile(written);
  if (reread.program != parts.program || reread.blocks) std::abort();
  const MprSections again = ParseMprSections(reread.tail.value_or(QByteArray()));
  if (again.breakpoints != sections.breakpoints || again.bookmarks != sections.bookmarks) std::abort();
  // Whatever its lines look like, a program text saved is read back whole.
  const QByteArray asText = parts.blocks ? file : parts.program;
  if (SplitMprFile(BuildMprFile(asText, BuildMprTail(sections.breakpoints, {}))).program != asText) std::abort();

  const QList<QByteArray> code = parts.program.split('\n');
  const QByteArray merged = MergeTakenOverComments(code, CommentsToTakeOver(file));
  if (merged.count("\r\n") < code.size()) std::abort();
  return 0;
}
