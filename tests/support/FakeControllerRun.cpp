#include "support/FakeController.h"

#include <algorithm>

namespace testsupport {
namespace {

FakeAnswer ack(const QByteArray& data = {}) { return FakeAnswer{kFakeAck, data}; }
FakeAnswer nak() { return FakeAnswer{kFakeNak, {}}; }

// Start positions of the program's lines (CR LF, LF or CR end a line).
QList<int> lineStarts(const QByteArray& text) {
  QList<int> starts{0};
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (text[i] == '\r' || text[i] == '\n') starts.append(int(i + 1));
  }
  // A final line end starts no line of its own.
  if (starts.size() > 1 && starts.last() == text.size()) starts.removeLast();
  return starts;
}

// A ZRB/YKD program is stored as 32-character lines without line ends.
int lineCount(const FakeDevice& d, FakeFamily family) {
  const QByteArray& text = d.programs.value(d.runProgram);
  if (family == FakeFamily::ZrbYkd) return int(std::max<qsizetype>(1, (text.size() + 31) / 32));
  return int(lineStarts(text).size());
}

bool runs(const FakeDevice& d) { return d.runState != 0; }

// The line a breakpoint names: QTV and ZRB/YKD send the row, WXP the
// line's first character position + 1.
bool isBreakpoint(const FakeDevice& d, FakeFamily family, int line) {
  if (family != FakeFamily::Wxp) return d.runBreakpoints.contains(line);
  const QList<int> starts = lineStarts(d.programs.value(d.runProgram));
  return line >= 1 && line <= starts.size() && d.runBreakpoints.contains(starts[line - 1] + 1);
}

// The program reaches a line: an error there ends it, a breakpoint halts it.
void arriveAt(FakeDevice& d, FakeFamily family, int line, bool stepping) {
  d.runLine = line;
  if (line > lineCount(d, family)) {
    d.runState = 0;
  } else if (line == d.runErrorLine) {
    d.runError = true;
    d.runState = 0;
  } else if (stepping || isBreakpoint(d, family, line)) {
    d.runState = 2;
  }
}

// One status poll: an executing program runs one line on.
void execute(FakeDevice& d, FakeFamily family) {
  if (d.runState == 1) arriveAt(d, family, d.runLine + 1, false);
}

int positionOf(const FakeDevice& d, FakeFamily family, int line, int position) {
  if (family != FakeFamily::Wxp) return position;
  const QList<int> starts = lineStarts(d.programs.value(d.runProgram));
  const int start = line >= 1 && line <= starts.size() ? starts[line - 1] : 0;
  return start + position - 1;  // WXP counts from 0 in the whole text
}

}  // namespace

FakeAnswer startFakeRun(FakeDevice& d, FakeFamily family, const QByteArray& name, bool stepping) {
  if (!d.programs.contains(name)) return nak();
  d.runProgram = name;
  d.runError = false;
  d.runState = 1;
  arriveAt(d, family, 1, stepping);
  return ack();
}

void installRunCommands(FakeController& controller, FakeFamily family) {
  const QString suffix = family == FakeFamily::Wxp ? QStringLiteral(" A") : QStringLiteral(" N1A");
  controller.addCommand(QStringLiteral("([QU])P(.+)") + suffix,
                        [family](const QRegularExpressionMatch& m, FakeDevice& d) {
                          return startFakeRun(d, family, m.captured(2).toLatin1(), m.captured(1) == QStringLiteral("U"));
                        });
  controller.addCommand(QStringLiteral("QPE"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    d.runState = 0;
    return ack();
  });
  for (const char* plain : {"IFR", "IFL", "STC"})
    controller.addCommand(QString::fromLatin1(plain), [](const QRegularExpressionMatch&, FakeDevice&) { return ack(); });
  controller.addCommand(QStringLiteral("SWBC"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    d.runBreakpoints.clear();
    return ack();
  });
  controller.addCommand(QStringLiteral("SWBS([0-9]+)"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    d.runBreakpoints.append(m.captured(1).toInt());
    return ack();
  });
  controller.addCommand(QStringLiteral("SWR"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    return ack(QByteArray::number(d.runState));
  });
  controller.addCommand(QStringLiteral("SWE"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    if (d.runState == 2) d.runState = 1;
    return ack();
  });
  controller.addCommand(QStringLiteral("SWS"), [family](const QRegularExpressionMatch&, FakeDevice& d) {
    if (d.runState == 2) arriveAt(d, family, d.runLine + 1, true);
    return ack();
  });
  // "SWA" halts a running program; a halted WXP program steps with it.
  controller.addCommand(QStringLiteral("SWA"), [family](const QRegularExpressionMatch&, FakeDevice& d) {
    if (d.runState == 1) d.runState = 2;
    else if (d.runState == 2 && family == FakeFamily::Wxp) arriveAt(d, family, d.runLine + 1, true);
    return ack();
  });
  if (family == FakeFamily::Wxp) {
    controller.addCommand(QStringLiteral("ST"), [](const QRegularExpressionMatch&, FakeDevice& d) {
      execute(d, FakeFamily::Wxp);
      return ack(QByteArray::number((runs(d) ? 1 : 0) | (d.runError ? 0x10 : 0)));
    });
  } else {
    controller.addCommand(QStringLiteral("ST"), [](const QRegularExpressionMatch&, FakeDevice&) { return ack(); });
    controller.addCommand(QStringLiteral("SB"), [family](const QRegularExpressionMatch&, FakeDevice& d) {
      execute(d, family);
      QByteArray status("00000000");
      if (d.runError) status[3] = '1';
      if (d.runPowerStageError) status[4] = '1';
      if (runs(d)) status[7] = '1';
      return ack(status);
    });
  }
  controller.addCommand(QStringLiteral("IPZR"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    return ack(QByteArray::number(d.runLine));
  });
  controller.addCommand(QStringLiteral("IPPR"), [family](const QRegularExpressionMatch&, FakeDevice& d) {
    return ack(QByteArray::number(positionOf(d, family, d.runLine, 1)));
  });
  controller.addCommand(QStringLiteral("INZR"), [](const QRegularExpressionMatch&, FakeDevice& d) {
    return ack(QByteArray::number(d.runError ? d.runErrorLine : 0));
  });
  controller.addCommand(QStringLiteral("INPR"), [family](const QRegularExpressionMatch&, FakeDevice& d) {
    return ack(QByteArray::number(positionOf(d, family, d.runErrorLine, d.runErrorPosition)));
  });
  // Reads of outputs and inputs ("AZ1.2", "EZ1.3"): the answers the test
  // names, others refused. Registers and parameters are core commands.
  controller.addCommand(QStringLiteral("([AE]Z.+)"), [](const QRegularExpressionMatch& m, FakeDevice& d) {
    const auto value = d.runValues.constFind(m.captured(1).toLatin1());
    return value == d.runValues.constEnd() ? nak() : ack(*value);
  });
}

}  // namespace testsupport
