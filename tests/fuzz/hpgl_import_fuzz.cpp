// The HPGL reader. Properties: every element a line that goes somewhere,
// starting where the previous one ends, the first at the origin; at most
// one element per two bytes (a coordinate pair takes at least "1,2"); a
// comment in front holding any text changes nothing of what follows.

#include "motiondesigner/PathImport.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace motiondesigner;

void checkPath(const ImportedDrawing& import, size_t size) {
  if (import.objects.size() > size / 2) std::abort();
  CDoublePoint previous(0, 0);
  for (const auto& object : import.objects) {
    if (object->m_nType != DRAWOBJ_LINE || !(object->m_ptStart == previous)) std::abort();
    if (object->m_ptStart == object->m_ptEnd) std::abort();
    if (object->m_nAttribute != DRAWATTR_DRAWN && object->m_nAttribute != DRAWATTR_PENUP) std::abort();
    previous = object->m_ptEnd;
  }
}

bool sameDrawing(const ImportedDrawing& a, const ImportedDrawing& b) {
  if (a.objects.size() != b.objects.size() || a.skipped != b.skipped) return false;
  for (size_t i = 0; i < a.objects.size(); ++i) {
    const CDrawObj& x = *a.objects[i];
    const CDrawObj& y = *b.objects[i];
    if (!(x.m_ptStart == y.m_ptStart) || !(x.m_ptEnd == y.m_ptEnd) || x.m_nAttribute != y.m_nAttribute) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const ImportedDrawing import = ParseHpgl(bytes);
  checkPath(import, size);
  (void)SkippedSummary(import);

  // The input itself, quotes left out, as a comment: statements, ";" and
  // line ends inside it are text.
  QByteArray comment = bytes.left(512);
  comment.removeIf([](char c) { return c == '"'; });
  const QByteArray commented = "CO\"" + comment + "\";" + bytes;
  if (!sameDrawing(ParseHpgl(commented), import)) std::abort();
  return 0;
}
