// The screen text parser over any text (as a screen file's bytes would give
// it). Properties: no record outside the arrays is touched (the sanitizer
// build sees any), every placed record holds its own slot, and the text the
// generator writes for the parsed screen places the same widgets at the
// same rectangles when read again.

#include "ScreenFuzzChecks.h"

#include "platform/Codec.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  screendesigner::CHMIDesignerDoc parsed;
  parsed.ParseScreenText(platform::fromCp1252(bytes));
  screenfuzz::checkPlaced(parsed);
  for (const bool withComments : {true, false}) {
    screendesigner::CHMIDesignerDoc again;
    again.ParseScreenText(parsed.GenerateScreenText(withComments));
    screenfuzz::checkSamePlacement(parsed, again);
  }
  return 0;
}
