#include "motiondesigner/PathImport.h"

#include "motiondesigner/AxisConfig.h"
#include "motiondesigner/PathEdit.h"

#include <QStringList>

#include <cmath>
#include <optional>
#include <vector>

namespace motiondesigner {
namespace {

// Calls visit(line) for each line of the text, line ends (LF, CR LF)
// removed; visit returns false to stop.
template <typename Visit>
void ForEachLine(const QByteArray& text, Visit visit) {
  qsizetype from = 0;
  while (from < text.size()) {
    qsizetype end = text.indexOf('\n', from);
    if (end < 0) end = text.size();
    qsizetype length = end - from;
    if (length > 0 && text[from + length - 1] == '\r') --length;
    if (!visit(QByteArrayView(text.constData() + from, length))) return;
    from = end + 1;
  }
}

// Whether a coordinate text begins with a number at all.
bool StartsWithNumber(const QString& text) {
  const QString t = text.trimmed();
  qsizetype i = 0;
  if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ++i;
  if (i < t.size() && t[i] == QLatin1Char('.')) ++i;
  return i < t.size() && t[i].isDigit();
}

// ---- DXF ----------------------------------------------------------------

struct Group {
  int code = 0;
  QByteArray value;  // blanks removed at both ends
};

struct Entity {
  QByteArray type;
  std::vector<Group> groups;

  // The first value of a group code as a finite number.
  std::optional<double> Number(int code) const {
    for (const Group& group : groups) {
      if (group.code != code) continue;
      bool ok = false;
      const double value = group.value.toDouble(&ok);
      if (!ok || !std::isfinite(value)) return std::nullopt;
      return value;
    }
    return std::nullopt;
  }
  // Whether the extrusion direction (210, 220, 230) is +Z, the default.
  bool ExtrusionIsPlusZ() const {
    const double x = Number(210).value_or(0.0);
    const double y = Number(220).value_or(0.0);
    const double z = Number(230).value_or(1.0);
    return x == 0.0 && y == 0.0 && z > 0.0;
  }
};

class DxfBuilder {
 public:
  explicit DxfBuilder(CDoublePoint start) : m_start(start) {}

  void Add(const Entity& entity, DxfImport& out) {
    const QString type = QString::fromLatin1(entity.type);
    if (entity.type == "LINE") {
      AddLine(entity, out, type);
    } else if (entity.type == "CIRCLE" || entity.type == "ARC") {
      AddArc(entity, out, type);
    } else if (m_inSkippedParent && (entity.type == "VERTEX" || entity.type == "ATTRIB" || entity.type == "SEQEND")) {
      // the vertices or attributes of a POLYLINE or INSERT already counted
      if (entity.type == "SEQEND") m_inSkippedParent = false;
      return;
    } else {
      ++out.skipped[type];
      m_inSkippedParent = entity.type == "POLYLINE" || entity.type == "INSERT";
      return;
    }
    m_inSkippedParent = false;
  }

 private:
  CDoublePoint PathEnd(const DxfImport& out) const { return out.objects.empty() ? m_start : out.objects.back()->m_ptEnd; }

  void ConnectTo(CDoublePoint to, DxfImport& out, bool always) {
    const CDoublePoint from = PathEnd(out);
    if (always || from != to) out.objects.push_back(MakeLine(from, to, DRAWATTR_CONNECT));
  }

  void AddLine(const Entity& entity, DxfImport& out, const QString& type) {
    const auto x1 = entity.Number(10), y1 = entity.Number(20), x2 = entity.Number(11), y2 = entity.Number(21);
    if (!x1 || !y1 || !x2 || !y2) {
      ++out.skipped[type + QStringLiteral(" (incomplete)")];
      return;
    }
    const CDoublePoint start(*x1, *y1);
    ConnectTo(start, out, false);
    out.objects.push_back(MakeLine(start, CDoublePoint(*x2, *y2)));
  }

  void AddArc(const Entity& entity, DxfImport& out, const QString& type) {
    const bool circle = entity.type == "CIRCLE";
    const auto cx = entity.Number(10), cy = entity.Number(20), r = entity.Number(40);
    const auto a1 = circle ? std::optional<double>(0.0) : entity.Number(50);
    const auto a2 = circle ? std::optional<double>(360.0) : entity.Number(51);
    if (!cx || !cy || !r || !a1 || !a2 || *r <= 0.0) {
      ++out.skipped[type + QStringLiteral(" (incomplete)")];
      return;
    }
    if (!entity.ExtrusionIsPlusZ()) {
      ++out.skipped[type + QStringLiteral(" (mirrored)")];
      return;
    }
    const CDoublePoint centre(*cx, *cy);
    auto arc = std::make_unique<CDrawObj>();
    arc->m_ptCentre = centre;
    arc->m_dRadius = *r;
    if (circle) {
      arc->m_nType = DRAWOBJ_ARC_CCW;
      arc->m_fStartAngle = 0.0f;
      arc->m_fSweep = 360.0f;
      arc->m_ptStart = arc->m_ptEnd = CDoublePoint(*cx + *r, *cy);
    } else {
      // DXF arcs run counter-clockwise from the start angle to the end
      // angle; the path runs them back, clockwise from the end angle.
      const double start = NormaliseAngle(*a1);
      const double end = NormaliseAngle(*a2);
      const double sweep = end >= start ? start - end : start - (end + 360.0);
      arc->m_nType = DRAWOBJ_ARC_CW;
      arc->m_fStartAngle = float(end);
      arc->m_fSweep = float(sweep);
      arc->m_ptStart = PointOnCircle(centre, *r, end);
      arc->m_ptEnd = PointOnCircle(centre, *r, start);
    }
    ConnectTo(arc->m_ptStart, out, true);
    out.objects.push_back(std::move(arc));
  }

  CDoublePoint m_start;
  bool m_inSkippedParent = false;
};

}  // namespace

DrawObjList ParseHpgl(const QByteArray& text) {
  DrawObjList objects;
  CDoublePoint current(0, 0);
  ForEachLine(text, [&](QByteArrayView raw) {
    const QString line = QString::fromLatin1(raw);
    const bool penUp = line.startsWith(QLatin1String("PU"));
    if (!penUp && !line.startsWith(QLatin1String("PD"))) return true;
    qsizetype separator = line.indexOf(QLatin1Char(' '));
    if (separator < 0) separator = line.indexOf(QLatin1Char(','));
    if (separator < 0) return true;
    const QString xText = line.mid(2, separator - 2);
    QString yText = line.mid(separator + 1);
    if (yText.endsWith(QLatin1Char(';'))) yText.chop(1);
    if (!StartsWithNumber(xText) && !StartsWithNumber(yText)) return true;  // "PU," moves nowhere
    const CDoublePoint target(LeadingNumber(xText), LeadingNumber(yText));
    objects.push_back(MakeLine(current, target, penUp ? DRAWATTR_PENUP : DRAWATTR_DRAWN));
    current = target;
    return true;
  });
  return objects;
}

DxfImport ParseDxf(const QByteArray& text, CDoublePoint start) {
  DxfImport out;
  DxfBuilder builder(start);
  enum class Where { Outside, SectionName, Entities, Done } where = Where::Outside;
  std::optional<Entity> entity;
  int code = 0;
  bool haveCode = false;  // the line read is a value
  ForEachLine(text, [&](QByteArrayView raw) {
    const QByteArray line = raw.trimmed().toByteArray();
    if (!haveCode) {
      bool ok = false;
      code = line.toInt(&ok);
      if (!ok) {
        where = Where::Done;  // not a group code: the file is broken here
        return false;
      }
      haveCode = true;
      return true;
    }
    const Group group{code, line};
    haveCode = false;
    switch (where) {
      case Where::Outside:
        if (group.code == 0 && group.value == "SECTION") where = Where::SectionName;
        break;
      case Where::SectionName:
        if (group.code == 2) where = group.value == "ENTITIES" ? Where::Entities : Where::Outside;
        break;
      case Where::Entities:
        if (group.code == 0) {
          if (entity) builder.Add(*entity, out);
          entity.reset();
          if (group.value == "ENDSEC") {
            where = Where::Done;
            return false;
          }
          entity = Entity{group.value, {}};
        } else if (entity) {
          entity->groups.push_back(group);
        }
        break;
      case Where::Done:
        return false;
    }
    return true;
  });
  // An entity still open was cut by the end of the file (or by a broken
  // group code): it is dropped.
  if (entity) out.truncated = true;
  return out;
}

QString SkippedSummary(const DxfImport& import) {
  QStringList lines;
  for (const auto& [type, count] : import.skipped) lines << QStringLiteral("%1 x %2").arg(count).arg(type);
  return lines.join(QLatin1Char('\n'));
}

void ReanchorImport(DrawObjList& objects, CDoublePoint start) {
  if (objects.empty()) return;
  CDrawObj& first = *objects.front();
  if (first.m_nType == DRAWOBJ_LINE && first.m_nAttribute != DRAWATTR_DRAWN) {
    first.m_ptStart = start;
  } else if (first.m_ptStart != start) {
    objects.insert(objects.begin(), MakeLine(start, first.m_ptStart, DRAWATTR_CONNECT));
  }
}

}  // namespace motiondesigner
