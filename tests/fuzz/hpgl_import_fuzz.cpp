// The HPGL reader. Properties: at most one element per line, every element
// a line starting where the previous one ends, starting at the origin.

#include "motiondesigner/PathImport.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const motiondesigner::DrawObjList objects = motiondesigner::ParseHpgl(bytes);
  if (qsizetype(objects.size()) > bytes.count('\n') + 1) std::abort();
  motiondesigner::CDoublePoint previous(0, 0);
  for (const auto& object : objects) {
    if (object->m_nType != motiondesigner::DRAWOBJ_LINE || !(object->m_ptStart == previous)) std::abort();
    previous = object->m_ptEnd;
  }
  return 0;
}
