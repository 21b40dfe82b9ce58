// The DXF reader. Properties: the path starts at the given start and each
// element begins where the previous one ends (connecting lines fill every
// gap); arcs of type 2 run clockwise (sweep in [-360, 0]), arcs of type 3
// counter-clockwise (sweep in [0, 360]); a binary file yields nothing.

#include "motiondesigner/PathImport.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace motiondesigner;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const CDoublePoint start(12.5, -3.0);
  const ImportedDrawing import = ParseDxf(bytes, start);
  if (qsizetype(import.objects.size()) > bytes.count('\n') + 1) std::abort();
  CDoublePoint previous = start;
  for (const auto& object : import.objects) {
    if (!(object->m_ptStart == previous)) std::abort();
    if (object->m_nType == DRAWOBJ_ARC_CW && (object->m_fSweep > 0.0f || object->m_fSweep < -360.0f)) std::abort();
    if (object->m_nType == DRAWOBJ_ARC_CCW && (object->m_fSweep < 0.0f || object->m_fSweep > 360.0f)) std::abort();
    previous = object->m_ptEnd;
  }
  if (import.binary && !import.objects.empty()) std::abort();
  (void)SkippedSummary(import);
  return 0;
}
