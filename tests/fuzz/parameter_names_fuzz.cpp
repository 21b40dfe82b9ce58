// The parameter-name files: initial values and help blocks. There is no
// writer; the properties are that the help list starts at a header, that
// there is one help text per counted parameter and that the texts hold no
// more lines than the list.

#include "DocumentFuzz.h"

#include "documents/ParameterFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const documents::ParameterNames names = documents::ReadParameterNames(fuzz::bytesOf(data, size));
  fuzz::require(names.help.isEmpty() || names.help.first().startsWith(u'$'), "help starts at a header");
  const QStringList texts = documents::HelpBlockTexts(names.help);
  fuzz::require(documents::CountHelpHeaders(names.help) == texts.size(), "one text per parameter");
  qsizetype lines = 0;
  for (const QString& text : texts) lines += text.count(QStringLiteral("\r\n")) + 1;
  fuzz::require(lines <= names.help.size(), "no text line comes from nowhere");
  return 0;
}
