#include "motiondesigner/PathImport.h"

#include "motiondesigner/AxisConfig.h"
#include "motiondesigner/PathEdit.h"

#include <QStringList>

#include <algorithm>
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

// The text without a UTF-8 byte-order mark at its start.
QByteArray WithoutByteOrderMark(const QByteArray& text) {
  return text.startsWith("\xEF\xBB\xBF") ? text.sliced(3) : text;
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

// How far apart two path points may lie and still count as one: CAD
// programs write coordinates and angles with a few decimals, so the ends of
// touching entities differ in the last digits. Grows with the coordinates'
// magnitude beyond a million.
double JoinTolerance(double magnitude) { return 1e-3 * std::max(1.0, magnitude * 1e-6); }

bool Meets(CDoublePoint a, CDoublePoint b) {
  const double magnitude = std::max({std::abs(a.x), std::abs(a.y), std::abs(b.x), std::abs(b.y)});
  return std::hypot(a.x - b.x, a.y - b.y) <= JoinTolerance(magnitude);
}

// The element run the other way: a line from its end, an arc from its end
// with the opposite sweep.
void Reverse(CDrawObj& element) {
  std::swap(element.m_ptStart, element.m_ptEnd);
  if (!element.IsArc()) return;
  element.m_fStartAngle = float(NormaliseAngle(double(element.m_fStartAngle) + double(element.m_fSweep)));
  element.m_fSweep = -element.m_fSweep;
  element.m_nType = element.m_fSweep < 0 ? DRAWOBJ_ARC_CW : DRAWOBJ_ARC_CCW;
}

class DxfBuilder {
 public:
  explicit DxfBuilder(CDoublePoint start) : m_start(start) {}

  void Add(const Entity& entity, ImportedDrawing& out) {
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
  CDoublePoint PathEnd(const ImportedDrawing& out) const {
    return out.objects.empty() ? m_start : out.objects.back()->m_ptEnd;
  }

  // A chain's first element may have been written the other way round:
  // when the second element meets its start instead of its end, the first
  // is reversed (and the connecting line before it follows).
  void TurnLoneChainElement(const CDrawObj& next, ImportedDrawing& out) {
    if (m_chainFirst < 0 || m_chainFirst + 1 != static_cast<int>(out.objects.size())) return;
    CDrawObj& first = *out.objects.back();
    if (!Meets(next.m_ptStart, first.m_ptStart) && !Meets(next.m_ptEnd, first.m_ptStart)) return;
    Reverse(first);
    if (m_chainFirst > 0) {
      out.objects[static_cast<std::size_t>(m_chainFirst) - 1]->m_ptEnd = first.m_ptStart;
    } else if (!Meets(first.m_ptStart, m_start)) {
      out.objects.insert(out.objects.begin(), MakeLine(m_start, first.m_ptStart, DRAWATTR_CONNECT));
      ++m_chainFirst;
    }
  }

  // Appends a line or arc so that it continues the path.
  void Chain(std::unique_ptr<CDrawObj> element, ImportedDrawing& out) {
    CDoublePoint end = PathEnd(out);
    if (!Meets(element->m_ptStart, end) && !Meets(element->m_ptEnd, end)) {
      TurnLoneChainElement(*element, out);
      end = PathEnd(out);
    }
    if (!Meets(element->m_ptStart, end) && Meets(element->m_ptEnd, end)) Reverse(*element);
    if (Meets(element->m_ptStart, end)) {
      element->m_ptStart = end;
    } else {
      out.objects.push_back(MakeLine(end, element->m_ptStart, DRAWATTR_CONNECT));
      m_chainFirst = static_cast<int>(out.objects.size());
    }
    if (out.objects.empty()) m_chainFirst = 0;
    out.objects.push_back(std::move(element));
  }

  void AddLine(const Entity& entity, ImportedDrawing& out, const QString& type) {
    const auto x1 = entity.Number(10), y1 = entity.Number(20), x2 = entity.Number(11), y2 = entity.Number(21);
    if (!x1 || !y1 || !x2 || !y2) {
      ++out.skipped[type + QStringLiteral(" (incomplete)")];
      return;
    }
    Chain(MakeLine(CDoublePoint(*x1, *y1), CDoublePoint(*x2, *y2)), out);
  }

  void AddArc(const Entity& entity, ImportedDrawing& out, const QString& type) {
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
      // A full turn from where the path touches the circle, else from 0.
      const CDoublePoint end = PathEnd(out);
      const double fromCentre = std::hypot(end.x - *cx, end.y - *cy);
      const bool touches =
          std::abs(fromCentre - *r) <= JoinTolerance(std::max({std::abs(end.x), std::abs(end.y), *r}));
      const double startAngle =
          touches ? NormaliseAngle(std::atan2(end.y - *cy, end.x - *cx) * kDegreesPerRadian) : 0.0;
      arc->m_nType = DRAWOBJ_ARC_CCW;
      arc->m_fStartAngle = float(startAngle);
      arc->m_fSweep = 360.0f;
      arc->m_ptStart = arc->m_ptEnd = touches ? end : PointOnCircle(centre, *r, 0.0);
      ChainArc(std::move(arc), out, type);
      return;
    }
    // DXF arcs run counter-clockwise from the start angle to the end angle;
    // unless the path meets their start, they are run back, clockwise from
    // the end angle.
    const double start = NormaliseAngle(*a1);
    const double end = NormaliseAngle(*a2);
    const double sweep = end >= start ? start - end : start - (end + 360.0);
    arc->m_nType = DRAWOBJ_ARC_CW;
    arc->m_fStartAngle = float(end);
    arc->m_fSweep = float(sweep);
    arc->m_ptStart = PointOnCircle(centre, *r, end);
    arc->m_ptEnd = PointOnCircle(centre, *r, start);
    ChainArc(std::move(arc), out, type);
  }

  // An arc whose ends lie beyond the range of numbers (a centre and radius
  // near the largest value) is skipped: no point of the path may be
  // infinite.
  void ChainArc(std::unique_ptr<CDrawObj> arc, ImportedDrawing& out, const QString& type) {
    const auto finite = [](CDoublePoint p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    if (!finite(arc->m_ptStart) || !finite(arc->m_ptEnd)) {
      ++out.skipped[type + QStringLiteral(" (out of range)")];
      return;
    }
    Chain(std::move(arc), out);
  }

  CDoublePoint m_start;
  bool m_inSkippedParent = false;
  int m_chainFirst = -1;  // index of the first element after the last gap
};

// ---- HPGL ---------------------------------------------------------------

constexpr char kEtx = '\x03';

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsParameterSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

class HpglReader {
 public:
  explicit HpglReader(const QByteArray& text) : m_text(text) {}

  ImportedDrawing Read() {
    while (m_at < m_text.size()) {
      // Between statements: ";", blanks, line ends and stray bytes; a
      // mnemonic is two letters.
      if (!IsLetter(m_text[m_at]) || m_at + 1 >= m_text.size() || !IsLetter(m_text[m_at + 1])) {
        ++m_at;
        continue;
      }
      const QByteArray mnemonic = m_text.sliced(m_at, 2).toUpper();
      m_at += 2;
      Statement(mnemonic);
    }
    return std::move(m_out);
  }

 private:
  void Statement(const QByteArray& mnemonic) {
    if (mnemonic == "IN") {
      // Initialise: pen up, absolute coordinates, ETX ends labels.
      m_penDown = false;
      m_relative = false;
      m_terminator = kEtx;
      return;
    }
    if (mnemonic == "LB" || mnemonic == "BL" || mnemonic == "WD") {
      // Label text (drawn, buffered, shown on the plotter's display).
      SkipLabel();
    } else if (mnemonic == "DT" || mnemonic == "SM") {
      // One character of their own: the label terminator, the symbol.
      const char own = m_at < m_text.size() && m_text[m_at] != ';' ? m_text[m_at++] : kEtx;
      if (mnemonic == "DT") m_terminator = own;
    } else if (mnemonic == "PE") {
      // Encoded coordinates use letters: the statement runs to its ";".
      const qsizetype end = m_text.indexOf(';', m_at);
      m_at = end < 0 ? m_text.size() : end + 1;
    } else {
      const qsizetype end = ParametersEnd();
      const QByteArrayView parameters(m_text.constData() + m_at, end - m_at);
      m_at = end;
      if (PenMove(mnemonic, parameters)) return;
      if (mnemonic == "CO") return;  // a comment leaves nothing out
    }
    ++m_out.skipped[QString::fromLatin1(mnemonic)];
  }

  // Parameters run to ";" or to the next mnemonic's first letter. A quoted
  // string (a comment, a plot's name, a message) is one parameter whatever
  // it holds: its letters start no statement and its ";" ends none.
  qsizetype ParametersEnd() const {
    qsizetype end = m_at;
    while (end < m_text.size() && m_text[end] != ';' && !IsLetter(m_text[end])) {
      end = m_text[end] == '"' ? StringEnd(end) : end + 1;
    }
    return end;
  }

  // One past the quote that closes the string opened at `quote` (a doubled
  // quote inside it reads as two strings in a row, which skips the same). A
  // string whose quote never closes ends with its line rather than
  // swallowing the rest of the plot.
  qsizetype StringEnd(qsizetype quote) const {
    const qsizetype close = m_text.indexOf('"', quote + 1);
    if (close >= 0) return close + 1;
    const qsizetype lineEnd = m_text.indexOf('\n', quote + 1);
    return lineEnd < 0 ? m_text.size() : lineEnd + 1;
  }

  void SkipLabel() {
    qsizetype end = m_text.indexOf(m_terminator, m_at);
    // A label whose terminator never comes ends with its line rather than
    // swallowing the rest of the plot.
    if (end < 0) end = m_text.indexOf('\n', m_at);
    m_at = end < 0 ? m_text.size() : end + 1;
  }

  // PU, PD, PA, PR and their coordinate pairs; false for other statements.
  bool PenMove(const QByteArray& mnemonic, QByteArrayView parameters) {
    if (mnemonic == "PU") m_penDown = false;
    else if (mnemonic == "PD") m_penDown = true;
    else if (mnemonic == "PA") m_relative = false;
    else if (mnemonic == "PR") m_relative = true;
    else return false;
    std::vector<double> numbers;
    bool complete = true;
    for (const QByteArrayView token : Tokens(parameters)) {
      bool ok = false;
      const double value = token.toByteArray().toDouble(&ok);
      if (!ok || !std::isfinite(value)) {
        complete = false;
        break;
      }
      numbers.push_back(value);
    }
    if (numbers.size() % 2 != 0) complete = false;
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
      const CDoublePoint to = m_relative ? CDoublePoint(m_pen.x + numbers[i], m_pen.y + numbers[i + 1])
                                         : CDoublePoint(numbers[i], numbers[i + 1]);
      if (to != m_pen) m_out.objects.push_back(MakeLine(m_pen, to, m_penDown ? DRAWATTR_DRAWN : DRAWATTR_PENUP));
      m_pen = to;
    }
    if (!complete) ++m_out.skipped[QString::fromLatin1(mnemonic) + QStringLiteral(" (incomplete)")];
    return true;
  }

  static std::vector<QByteArrayView> Tokens(QByteArrayView parameters) {
    std::vector<QByteArrayView> tokens;
    qsizetype i = 0;
    while (i < parameters.size()) {
      if (IsParameterSeparator(parameters[i])) {
        ++i;
        continue;
      }
      qsizetype end = i;
      while (end < parameters.size() && !IsParameterSeparator(parameters[end])) ++end;
      tokens.push_back(parameters.sliced(i, end - i));
      i = end;
    }
    return tokens;
  }

  const QByteArray& m_text;
  qsizetype m_at = 0;
  ImportedDrawing m_out;
  CDoublePoint m_pen{0.0, 0.0};
  bool m_penDown = false;
  bool m_relative = false;
  char m_terminator = kEtx;
};

}  // namespace

ImportedDrawing ParseHpgl(const QByteArray& text) {
  const QByteArray plot = WithoutByteOrderMark(text);
  return HpglReader(plot).Read();
}

ImportedDrawing ParseDxf(const QByteArray& bytes, CDoublePoint start) {
  ImportedDrawing out;
  const QByteArray text = WithoutByteOrderMark(bytes);
  if (text.startsWith("AutoCAD Binary DXF")) {
    out.binary = true;
    return out;
  }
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

QString SkippedSummary(const ImportedDrawing& import) {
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
