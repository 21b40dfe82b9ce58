// The ".vnHmi" reader over any bytes. Properties: the file written for what
// was read holds the same later blocks, byte for byte, and reads back into
// a screen with the same widgets at the same places; a byte-order mark in
// front changes nothing.

#include "ScreenFuzzChecks.h"

#include "screendesigner/ScreenFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace screendesigner;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const ScreenFileContent content = ReadScreenFile(bytes);
  if (content.laterBlocks.size() != content.laterBlockTexts.size()) std::abort();
  const ScreenFileContent marked = ReadScreenFile("\xEF\xBB\xBF" + bytes);
  if (!bytes.startsWith("\xEF\xBB\xBF") && (marked.hasScreen != content.hasScreen || marked.screen != content.screen ||
      marked.laterBlocks != content.laterBlocks || marked.screenHasEntries != content.screenHasEntries)) {
    std::abort();
  }
  CHMIDesignerDoc doc;
  if (content.hasScreen) doc.ParseScreenText(content.screen);
  screenfuzz::checkPlaced(doc);

  const ScreenFileContent reread = ReadScreenFile(WriteScreenFile(doc.GenerateScreenText(true), content.laterBlocks));
  if (!reread.hasScreen || reread.laterBlocks != content.laterBlocks) std::abort();
  CHMIDesignerDoc again;
  again.ParseScreenText(reread.screen);
  screenfuzz::checkSamePlacement(doc, again);
  return 0;
}
