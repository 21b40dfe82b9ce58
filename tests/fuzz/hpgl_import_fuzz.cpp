// The HPGL reader. Properties: every element a line that goes somewhere,
// starting where the previous one ends, the first at the origin; at most
// one element per two bytes (a coordinate pair takes at least "1,2").

#include "motiondesigner/PathImport.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace motiondesigner;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const ImportedDrawing import = ParseHpgl(bytes);
  if (import.objects.size() > size / 2) std::abort();
  CDoublePoint previous(0, 0);
  for (const auto& object : import.objects) {
    if (object->m_nType != DRAWOBJ_LINE || !(object->m_ptStart == previous)) std::abort();
    if (object->m_ptStart == object->m_ptEnd) std::abort();
    if (object->m_nAttribute != DRAWATTR_DRAWN && object->m_nAttribute != DRAWATTR_PENUP) std::abort();
    previous = object->m_ptEnd;
  }
  (void)SkippedSummary(import);
  return 0;
}
