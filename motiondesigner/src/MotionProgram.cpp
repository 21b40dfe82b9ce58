/*
 * Turns a list of lines and arcs into motion program text in one of two styles, chosen by the
 * controller family. GenerateProgram writes the first element's start position, then one relative
 * line or one arc per element, then a closing text. FormatSegment builds each command with the
 * number helpers, which decide zero and sign on the printed text. The WXP style gathers the whole
 * program in lines[0]; the other style uses one list entry per command.
 */
#include "motiondesigner/MotionProgram.h"

#include "link/JobProtocol.h"

namespace motiondesigner {

namespace {

QString Fmt(const SegmentContext& context, double value) {
  return QString::asprintf("%0.*f", context.decimals, value);
}

// Whether a formatted number reads zero ("0", "-0.00"): a value that is
// zero in the drawing but not in floating point writes as zero.
bool IsZeroText(const QString& text) {
  for (const QChar c : text) {
    if (c != QLatin1Char('-') && c != QLatin1Char('0') && c != QLatin1Char('.')) return false;
  }
  return true;
}

// A number with the explicit "+" of a positive value and no sign on zero.
QString Signed(const SegmentContext& context, double value) {
  const QString text = Fmt(context, value);
  // Formatting 0.0 afresh drops the minus sign: -0.004 with two decimals prints "-0.00" and comes
  // out as "0.00".
  if (IsZeroText(text)) return Fmt(context, 0.0);
  return value > 0 ? QLatin1Char('+') + text : text;
}

// "1P20S+10 " style: the axis, the suffix and the signed value; an empty
// text for a zero extent of a relative move.
QString AxisPart(const SegmentContext& context, const QString& axis, const QString& suffix, double value,
                 int kind) {
  // The test uses the printed text, so a move of 0.004 at two decimals is left out, while a start
  // position keeps its zero.
  if (kind == SEG_LINE && IsZeroText(Fmt(context, value))) return {};
  return axis + suffix + Signed(context, value);
}

// A position as the program writes it: rounded to the number format.
CDoublePoint Rounded(const SegmentContext& context, CDoublePoint p) {
  return {Fmt(context, p.x).toDouble(), Fmt(context, p.y).toDouble()};
}

struct AxisParts {
  QString module;
  QString axis;
};

// "1.2.3" gives module "1" and axis "2"; a name without a dot becomes the module and leaves the
// axis empty.
AxisParts SplitAxis(const QString& name) {
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  if (dot < 0) return {name, {}};
  const qsizetype next = name.indexOf(QLatin1Char('.'), dot + 1);
  return {name.left(dot), name.mid(dot + 1, next < 0 ? -1 : next - dot - 1)};
}

bool IsWxp(const SegmentContext& context) { return context.family == comlink::CONTROLLER_WXP; }

}  // namespace

bool AxisHasModule(const QString& axis) {
  const qsizetype dot = axis.indexOf(QLatin1Char('.'));
  return dot > 0 && dot + 1 < axis.size();
}

// For a start position or a line, a and b are the X and Y values; for an arc they are the radius
// and start angle. Outside WXP, with axes X and Y and two decimals, a line of 10 and -2.5 gives
// "X+10.00 Y-2.50".
QString FormatSegment(const SegmentContext& context, double a, double b, int kind, double sweep) {
  const AxisParts x = SplitAxis(context.axisX);
  const AxisParts y = SplitAxis(context.axisY);
  if (kind == SEG_START_POSITION || kind == SEG_LINE) {
    const QString suffix = kind == SEG_START_POSITION ? QStringLiteral("P20S")
                           : IsWxp(context)           ? QStringLiteral("P18S")
                                                      : QString();
    QString xPart = AxisPart(context, context.axisX, suffix, a, kind);
    if (!xPart.isEmpty()) xPart += QLatin1Char(' ');
    QString text = xPart + AxisPart(context, context.axisY, suffix, b, kind);
    if (kind == SEG_LINE && IsWxp(context)) {
      text += QStringLiteral("\r\n") + x.module + QLatin1Char('I') + x.axis + QStringLiteral("R;") + y.axis +
              QLatin1Char('R');
    }
    return text;
  }
  const QString prefix = IsWxp(context) ? x.module : QString();
  QString text = prefix + QStringLiteral("KR") + Fmt(context, a) + QLatin1Char(' ') + prefix +
                 QStringLiteral("KS") + Fmt(context, b) + QLatin1Char(' ') + prefix +
                 QStringLiteral("KW") + Signed(context, sweep);
  if (IsWxp(context)) {
    text += QStringLiteral("\r\n") + x.module + QStringLiteral("KG") + x.axis + QLatin1Char(';') + y.axis;
  }
  return text;
}

QString ProgramNameOf(const QString& title) {
  if (title.endsWith(QLatin1String(".mcf"), Qt::CaseInsensitive)) return title.left(title.size() - 4);
  return title;
}

GeneratedProgram GenerateProgram(const GenerateInput& input) {
  GeneratedProgram program;
  const SegmentContext& context = input.context;
  const bool wxp = IsWxp(context);
  if (wxp) {
    // WXP text needs the two halves that SplitAxis yields, so a name without them stops generation
    // before ok is set.
    for (const QString& axis : {context.axisX, context.axisY}) {
      if (!AxisHasModule(axis)) {
        program.badAxis = axis;
        return program;
      }
    }
  }
  // WXP needs this empty entry first, because emitSegment appends to lines[0].
  program.lines.append(wxp ? QString() : QStringLiteral("IS"));
  const auto emitSegment = [&](const QString& segment) {
    if (wxp) program.lines[0] += segment + QStringLiteral("\r\n");
    else program.lines.append(segment);
  };
  if (input.elements) {
    bool first = true;
    // Each extent is the difference of the rounded positions, so rounding
    // errors do not add up along the path.
    CDoublePoint written;
    for (const std::unique_ptr<CDrawObj>& element : *input.elements) {
      if (first) {
        emitSegment(FormatSegment(context, element->m_ptStart.x, element->m_ptStart.y, SEG_START_POSITION, 0.0));
        written = Rounded(context, element->m_ptStart);
      }
      first = false;
      // With no decimals, ends at 1.4, 2.8 and 4.2 from 0 round to 1, 3 and 4, giving moves of +1,
      // +2 and +1; rounding each 1.4 length by itself would reach only 3.
      const CDoublePoint end = Rounded(context, element->m_ptEnd);
      if (element->m_nType == DRAWOBJ_LINE) {
        QString segment = FormatSegment(context, end.x - written.x, end.y - written.y, SEG_LINE, 0.0);
        if (!input.interpolation) segment += QStringLiteral(" H");
        emitSegment(segment);
      } else {
        emitSegment(FormatSegment(context, element->m_dRadius, double(element->m_fStartAngle), SEG_ARC,
                           double(element->m_fSweep)));
      }
      // Arcs update this too, so a line after an arc is measured from the arc's rounded end.
      written = end;
    }
  }
  if (wxp) program.lines[0] += QLatin1Char('H');
  else program.lines.append(QStringLiteral("IR"));
  program.name = ProgramNameOf(input.title);
  program.ok = true;
  return program;
}

}  // namespace motiondesigner
