// The function-block wizards read two things from outside: the WXP
// parameter-name file (values and help blocks) and the controller's answer
// to the position take-over. Properties: reading never runs past the input;
// every help text ends with CR LF or is empty; a help text's title and rest
// give it back; at most four positions, none holding an ACK or NAK.

#include "documents/FunctionBlocks.h"
#include "platform/Codec.h"

#include <cstdint>
#include <cstdlib>

using namespace documents::fb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const WizardParameterNames names = ReadWizardParameterNames(bytes);
  for (int i = 0; i < names.help.size() + 2; ++i) {
    const QString help = names.help.value(i);
    if (!help.isEmpty() && !help.endsWith(QStringLiteral("\r\n"))) std::abort();
    const ParameterHelp parts = HelpOf(names, i);
    if (!help.isEmpty() && parts.title + QStringLiteral("\r\n") + parts.text != help) std::abort();
  }

  const QString answer = platform::fromCp1252(bytes);
  const unsigned char status = size > 0 ? data[0] : 0;
  for (const auto& position : PositionsOfAnswer(status, answer)) {
    if (position && (position->contains(QChar(0x06)) || position->contains(QChar(0x15)))) std::abort();
  }
  return 0;
}
