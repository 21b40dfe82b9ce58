// The register file (".are"), both ways a document saves it: with the
// comment part kept as read, and with the comments of the grid's rows (rows
// beyond the grid are left out, as the view does). Either file opens again
// with the same values, first register and comments.

#include "DocumentFuzz.h"

#include "documents/RegisterFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = QStringLiteral("fuzz.are");
  const auto read = documents::ReadRegisterFile(fuzz::bytesOf(data, size), path, nullptr);
  if (!read) return 0;
  const int first = read->firstRegister.value_or(0);
  const QString firstText = QString::number(first);

  const auto kept = documents::ReadRegisterFile(
      documents::WriteRegisterFile(read->values, documents::JoinCommentLines(read->comments), firstText), path,
      nullptr);
  fuzz::require(kept.has_value(), "a saved file opens");
  fuzz::require(kept->values == read->values, "values come back");
  fuzz::require(kept->comments == read->comments, "the kept comment part comes back");
  fuzz::require(kept->firstRegister == first, "the first register comes back");

  std::map<int, QString> shown;
  QStringList byRow(read->values.size());
  for (const auto& [row, comment] : documents::CommentsByRow(read->comments)) {
    if (row > read->values.size()) continue;
    shown[row] = comment;
    byRow[row - 1] = comment;
  }
  const auto again = documents::ReadRegisterFile(
      documents::WriteRegisterFile(read->values, documents::WriteCommentBlocks(byRow), firstText), path, nullptr);
  fuzz::require(again.has_value(), "a saved grid opens");
  fuzz::require(again->values == read->values, "values of the grid come back");
  fuzz::require(documents::CommentsByRow(again->comments) == shown, "comments of the grid come back");
  fuzz::require(again->firstRegister == first, "the first register of the grid comes back");
  return 0;
}
