// The WXP program file reader: splitting into program, older comment blocks
// and section tail, the section numbers, the comment blocks merged into the
// text and the comment take-over. Properties: the program is the start of
// the file; the program the input makes, saved, reads back to the same lines
// and markers, and is saved without an end line wherever the plain reading
// of the format takes its bytes right; the take-over keeps one line per editor line.

#include "DocumentFuzz.h"
#include "MprReadings.h"

#include "documents/CodeEditorFile.h"
#include "documents/WxpProgramFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace documents;
  const QByteArray file = fuzz::bytesOf(data, size);
  const CodeEditorFileParts parts = SplitMprFile(file);
  fuzz::require(file.startsWith(parts.program), "the program is the file's beginning");
  if (parts.tail) fuzz::require(file.endsWith(*parts.tail), "the sections are the file's end");
  if (parts.blocks) MergeCommentBlocks(parts.program, *parts.blocks);

  // Whatever its lines look like, a program text saved is read back whole.
  const mprfuzz::Program program = mprfuzz::programOf(file);
  if (const char* problem = mprfuzz::saveProblem(program)) fuzz::require(false, problem);
  mprfuzz::Program asIs = program;  // the text exactly as read, line ends and all
  asIs.text = parts.blocks ? file : parts.program;
  const QList<int> breakpoints(program.breakpoints.begin(), program.breakpoints.end());
  fuzz::require(SplitMprFile(BuildMprFile(asIs.text, BuildMprTail(breakpoints, {}))).program == asIs.text,
                "a text with any line ends reads back byte for byte");

  const QList<QByteArray> code = parts.program.split('\n');
  const QByteArray merged = MergeTakenOverComments(code, CommentsToTakeOver(file));
  fuzz::require(merged.count("\r\n") >= code.size(), "one taken-over line per editor line");
  return 0;
}
