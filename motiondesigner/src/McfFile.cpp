/*
 * Converts a list of path elements to the bytes of a motion file and back. The file holds the
 * element count, then for each element a prefix (a full class record for the first, a two-byte
 * reference for later ones), the type, the attribute and the geometry, with all numbers
 * little-endian. WriteFields and ReadFields must name the same fields in the same order. Reading
 * stops at the first Fault, which ReadMotionFile turns into a message, and no partial list is
 * returned.
 */
#include "motiondesigner/McfFile.h"

#include "motiondesigner/MotionIds.h"
#include "platform/StringTable.h"

#include <QtEndian>

#include <bit>
#include <cstdint>
#include <cstring>

namespace motiondesigner {

namespace {

constexpr quint16 kNewClassTag = 0xFFFF;
constexpr quint16 kClassReference = 0x8001;  // class tag bit + class index 1
constexpr char kClassName[] = "CDrawObj";
// Excludes the terminating zero, which is not written to the file.
constexpr quint16 kClassNameLength = 8;

class Writer {
 public:
  void u16(quint16 v) { raw(qToLittleEndian(v)); }
  void u32(quint32 v) { raw(qToLittleEndian(v)); }
  void i32(qint32 v) { raw(qToLittleEndian(v)); }
  // The bit pattern is stored, not a text or rounded form, so every double comes back exactly.
  void f64(double v) { u64(std::bit_cast<quint64>(v)); }
  void f32(float v) { u32(std::bit_cast<quint32>(v)); }
  void point(CDoublePoint p) {
    f64(p.x);
    f64(p.y);
  }
  void bytes(const char* data, qsizetype size) { m_out.append(data, size); }
  // Moves the buffer out, so this is the last call on a Writer.
  QByteArray take() { return std::move(m_out); }

 private:
  void u64(quint64 v) { raw(qToLittleEndian(v)); }
  template <class T>
  void raw(T v) {
    m_out.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  QByteArray m_out;
};

// Reads forward through a byte array it only refers to, so the array must outlive the Reader. Each
// basic read checks the remaining length first; when it fails, position and target stay unchanged.
class Reader {
 public:
  explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}
  qsizetype remaining() const { return m_bytes.size() - m_pos; }
  bool u16(quint16* v) { return raw(v); }
  bool u32(quint32* v) { return raw(v); }
  bool i32(qint32* v) { return raw(v); }
  bool f64(double* v) {
    quint64 bits = 0;
    if (!raw(&bits)) return false;
    *v = std::bit_cast<double>(bits);
    return true;
  }
  bool f32(float* v) {
    quint32 bits = 0;
    if (!raw(&bits)) return false;
    *v = std::bit_cast<float>(bits);
    return true;
  }
  bool point(CDoublePoint* p) { return f64(&p->x) && f64(&p->y); }
  bool text(qsizetype size, QByteArray* out) {
    if (remaining() < size) return false;
    *out = m_bytes.mid(m_pos, size);
    m_pos += size;
    return true;
  }

 private:
  template <class T>
  bool raw(T* v) {
    if (remaining() < qsizetype(sizeof(T))) return false;
    T value;
    // Copied with memcpy because the position need not be aligned for T.
    std::memcpy(&value, m_bytes.constData() + m_pos, sizeof(T));
    *v = qFromLittleEndian(value);
    m_pos += sizeof(T);
    return true;
  }
  const QByteArray& m_bytes;
  qsizetype m_pos = 0;
};

// A line adds 32 bytes after type and attribute, an arc 64 (three points, the radius and two
// floats). Other types store type and attribute only, and ReadFields accepts them the same way.
void WriteFields(Writer& out, const CDrawObj& object) {
  out.i32(object.m_nType);
  out.i32(object.m_nAttribute);
  if (object.m_nType == DRAWOBJ_LINE) {
    out.point(object.m_ptStart);
    out.point(object.m_ptEnd);
  } else if (object.IsArc()) {
    out.point(object.m_ptStart);
    out.point(object.m_ptEnd);
    out.point(object.m_ptCentre);
    out.f64(object.m_dRadius);
    out.f32(object.m_fStartAngle);
    out.f32(object.m_fSweep);
  }
}

enum class Fault { None, BadClass, BadSchema, BadRecord, BadCount, TooMany, Truncated };

Fault ReadFields(Reader& in, CDrawObj* object) {
  qint32 type = 0;
  qint32 attribute = 0;
  if (!in.i32(&type) || !in.i32(&attribute)) return Fault::Truncated;
  // Stored before the geometry is read, so that IsArc below is asked of an object that already has
  // its type.
  object->m_nType = type;
  object->m_nAttribute = attribute;
  bool ok = true;
  if (type == DRAWOBJ_LINE) {
    ok = in.point(&object->m_ptStart) && in.point(&object->m_ptEnd);
  } else if (object->IsArc()) {
    ok = in.point(&object->m_ptStart) && in.point(&object->m_ptEnd) && in.point(&object->m_ptCentre) &&
         in.f64(&object->m_dRadius) && in.f32(&object->m_fStartAngle) && in.f32(&object->m_fSweep);
  }
  return ok ? Fault::None : Fault::Truncated;
}

// The class record of the first element or the reference of a later one.
Fault ReadPrefix(Reader& in, bool first) {
  quint16 tag = 0;
  if (!in.u16(&tag)) return Fault::Truncated;
  // Later elements must refer back to the first one's class; a second full class record is
  // refused.
  if (!first) return tag == kClassReference ? Fault::None : Fault::BadRecord;
  if (tag != kNewClassTag) return Fault::BadRecord;
  quint16 schema = 0;
  quint16 length = 0;
  if (!in.u16(&schema) || !in.u16(&length)) return Fault::Truncated;
  QByteArray name;
  if (!in.text(length, &name)) return Fault::Truncated;
  // The name is judged before the schema, so a foreign class is reported as such whatever its
  // schema number.
  if (length != kClassNameLength || name != QByteArray(kClassName)) return Fault::BadClass;
  return schema == 0 ? Fault::None : Fault::BadSchema;
}

unsigned FaultText(Fault fault) {
  switch (fault) {
    case Fault::BadClass: return IDS_MCF_BAD_CLASS;
    case Fault::BadSchema: return IDS_MCF_BAD_SCHEMA;
    case Fault::BadRecord: return IDS_MCF_BAD_RECORD;
    case Fault::BadCount: return IDS_MCF_BAD_COUNT;
    case Fault::TooMany: return IDS_MCF_TOO_MANY;
    default: return IDS_MCF_TRUNCATED;
  }
}

}  // namespace

QByteArray WriteMotionFile(const DrawObjList& objects) {
  Writer out;
  const std::size_t count = objects.size();
  // 0xFFFF marks the long form, so 65534 elements still fit the short count while 65535 are
  // written as 0xFFFF followed by a 32-bit count. An empty list is just two zero bytes.
  if (count < 0xFFFF) {
    out.u16(static_cast<quint16>(count));
  } else {
    out.u16(0xFFFF);
    out.u32(static_cast<quint32>(count));
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (i == 0) {
      out.u16(kNewClassTag);
      out.u16(0);
      out.u16(kClassNameLength);
      out.bytes(kClassName, kClassNameLength);
    } else {
      out.u16(kClassReference);
    }
    WriteFields(out, *objects[i]);
  }
  return out.take();
}

std::optional<DrawObjList> ReadMotionFile(const QByteArray& bytes, QString* errorText) {
  Reader in(bytes);
  const auto fail = [&](Fault fault) -> std::optional<DrawObjList> {
    if (errorText) {
      *errorText = platform::LoadResString(FaultText(fault));
      if (fault == Fault::TooMany) *errorText = errorText->arg(kMaxMotionElements);
    }
    return std::nullopt;
  };
  quint16 shortCount = 0;
  if (!in.u16(&shortCount)) return fail(Fault::Truncated);
  quint64 count = shortCount;
  if (shortCount == 0xFFFF) {
    quint32 longCount = 0;
    if (!in.u32(&longCount)) return fail(Fault::Truncated);
    count = longCount;
  }
  // Every element takes at least its prefix, type and attribute: a count
  // beyond what the bytes can hold is forged or the file is cut.
  if (count > quint64(in.remaining() / kMinElementBytes)) return fail(Fault::BadCount);
  // Checked after the size test, so a huge count in a short file is reported as a bad count. Both
  // tests come before the reserve below, which keeps a false count from claiming memory.
  if (count > kMaxMotionElements) return fail(Fault::TooMany);

  DrawObjList objects;
  objects.reserve(static_cast<std::size_t>(count));
  for (quint64 i = 0; i < count; ++i) {
    // Only element 0 carries the class record, matching the writer's loop.
    if (const Fault fault = ReadPrefix(in, i == 0); fault != Fault::None) return fail(fault);
    auto object = std::make_unique<CDrawObj>();
    if (const Fault fault = ReadFields(in, object.get()); fault != Fault::None) return fail(fault);
    objects.push_back(std::move(object));
  }
  return objects;
}

}  // namespace motiondesigner
