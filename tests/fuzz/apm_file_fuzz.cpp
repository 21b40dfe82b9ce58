// The WXP parameter file (".apm"): labels, values and help blocks read,
// written and read again unchanged.

#include "DocumentFuzz.h"

#include "documents/WxpParameterFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = QStringLiteral("fuzz.apm");
  const auto read = documents::ReadWxpParameterFile(fuzz::bytesOf(data, size), path, nullptr);
  // Input the reader turns down is no failure; the properties below concern files that open.
  if (!read) return 0;
  fuzz::require(read->labels.size() == read->values.size(), "a value per label");
  const QStringList help = documents::HelpBlockTexts(read->comments);
  // The result is dropped: the call only has to get through whatever labels the input gave.
  documents::FirstMalformedLabel(read->labels);

  const QByteArray saved =
      documents::WriteWxpParameterFile(read->labels, read->values, help, static_cast<int>(help.size()));
  const auto again = documents::ReadWxpParameterFile(saved, path, nullptr);
  // Comes before the comparisons because they dereference again; require aborts on an empty one.
  fuzz::require(again.has_value(), "a saved file opens");
  fuzz::require(again->labels == read->labels, "labels come back");
  fuzz::require(again->values == read->values, "values come back");
  // Compares the block texts, not the raw comment part, whose layout may differ after saving.
  fuzz::require(documents::HelpBlockTexts(again->comments) == help, "comments come back");
  return 0;
}
