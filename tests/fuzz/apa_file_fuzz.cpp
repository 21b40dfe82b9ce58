// The parameter file (".apa"): values and help blocks read, written with as
// many blocks as were read, and read again unchanged.

#include "DocumentFuzz.h"

#include "documents/ParameterFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = QStringLiteral("fuzz.apa");
  const auto read = documents::ReadParameterFile(fuzz::bytesOf(data, size), path, nullptr);
  if (!read) return 0;
  const QStringList help = documents::HelpBlockTexts(read->comments);
  fuzz::require(documents::CountHelpHeaders(read->comments) == help.size(), "one parameter per block");

  const QByteArray saved = documents::WriteParameterFile(read->values, help, static_cast<int>(help.size()));
  const auto again = documents::ReadParameterFile(saved, path, nullptr);
  fuzz::require(again.has_value(), "a saved file opens");
  fuzz::require(again->values == read->values, "values come back");
  fuzz::require(documents::HelpBlockTexts(again->comments) == help, "comments come back");
  return 0;
}
