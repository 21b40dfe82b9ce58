// The text-register file (".art"): values and the comments of the grid's
// rows (rows beyond the grid are left out, as the view does) are written and
// read again unchanged.

#include "DocumentFuzz.h"

#include "documents/RegisterFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = QStringLiteral("fuzz.art");
  const auto read = documents::ReadTextRegisterFile(fuzz::bytesOf(data, size), path, nullptr);
  if (!read) return 0;
  fuzz::require(!read->firstRegister.has_value(), "a text-register file has no start block");

  std::map<int, QString> shown;
  QStringList byRow(read->values.size());
  for (const auto& [row, comment] : documents::CommentsByRow(read->comments, false)) {
    if (row > read->values.size()) continue;
    shown[row] = comment;
    byRow[row - 1] = comment;
  }
  const auto again =
      documents::ReadTextRegisterFile(documents::WriteTextRegisterFile(read->values, byRow), path, nullptr);
  fuzz::require(again.has_value(), "a saved file opens");
  fuzz::require(again->values == read->values, "values come back");
  fuzz::require(documents::CommentsByRow(again->comments, false) == shown, "comments come back");
  return 0;
}
