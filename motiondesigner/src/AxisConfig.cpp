/*
 * Turns the reply to the axis query, a list of texts of the form "key;answer", into an AxisConfig
 * with axis names, display factors, decimals and origin. ParseAxisConfig finds the items by
 * position, apart from the run of IA items, and falls back on BuiltInAxisList for each one that is
 * missing. The number readers use the leading part of a text and give 0 where it holds no number,
 * so a malformed answer does not stop the parse.
 */
#include "motiondesigner/AxisConfig.h"

#include "link/ControllerQueries.h"
#include "link/JobProtocol.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace motiondesigner {

namespace {

// Axis names are offered for at most this many axes per module or controller.
constexpr int kMaxAxes = 127;

bool StartsWithIa(const QString& item) { return item.startsWith(QLatin1String("IA")); }

// The answer of item index, or the built-in list's answer at builtIn when
// the reply has no such item.
QString AnswerOr(const QStringList& items, qsizetype index, const QStringList& defaults,
                 qsizetype builtIn, bool* usedDefault) {
  if (index >= 0 && index < items.size()) return ItemAnswer(items[index]);
  *usedDefault = true;
  return builtIn < defaults.size() ? ItemAnswer(defaults[builtIn]) : QString();
}

}  // namespace

// The order matters: ParseAxisConfig takes factor X, factor Y, origin X and origin Y from here by
// index, starting at 2 for CONTROLLER_WXP (after its one IA item) and at 1 otherwise.
QStringList BuiltInAxisList(int family) {
  if (family == comlink::CONTROLLER_WXP) {
    return {QStringLiteral("S;2 IO"),      QStringLiteral("IA1;4"),       QStringLiteral("1.1P3R;1"),
            QStringLiteral("1.2P3R;1"),    QStringLiteral("1.1P20R;0"),   QStringLiteral("1.2P20R;0")};
  }
  return {QStringLiteral("S;2 IO"), QStringLiteral("1P3R;1"), QStringLiteral("2P3R;1"),
          QStringLiteral("1P20R;0"), QStringLiteral("2P20R;0")};
}

// Splits at the first semicolon only, so "a;b;c" gives "b;c".
QString ItemAnswer(const QString& item) {
  const qsizetype separator = item.indexOf(QLatin1Char(';'));
  return separator < 0 ? QString() : item.mid(separator + 1);
}

int LeadingInteger(const QString& text) {
  // The text is cut at the point first: "-12.7" gives -12. The clamp comes before the cast because
  // converting a double outside the int range is undefined.
  const double value = std::trunc(LeadingNumber(text.section(QLatin1Char('.'), 0, 0)));
  return static_cast<int>(std::clamp(value, double(std::numeric_limits<int>::min()),
                                     double(std::numeric_limits<int>::max())));
}

// Reads sign, digits, point and digits, then stops: "12.5mm" gives 12.5 and "1e3" gives 1. A lone
// sign fails the conversion and gives 0.
double LeadingNumber(const QString& text) {
  const QString trimmed = text.trimmed();
  qsizetype end = 0;
  if (end < trimmed.size() && (trimmed[end] == QLatin1Char('-') || trimmed[end] == QLatin1Char('+'))) ++end;
  while (end < trimmed.size() && trimmed[end].isDigit()) ++end;
  if (end < trimmed.size() && trimmed[end] == QLatin1Char('.')) {
    ++end;
    while (end < trimmed.size() && trimmed[end].isDigit()) ++end;
  }
  bool ok = false;
  const double value = trimmed.left(end).toDouble(&ok);
  return ok && std::isfinite(value) ? value : 0.0;
}

// Counts characters after the point, so trailing blanks must be trimmed by the caller: "0.001"
// gives 3.
int DecimalsOf(const QString& text) {
  const qsizetype dot = text.indexOf(QLatin1Char('.'));
  if (dot < 0) return 0;
  return static_cast<int>(std::min<qsizetype>(text.size() - dot - 1, 15));
}

AxisConfig ParseAxisConfig(const QStringList& reply, int family) {
  const QStringList defaults = BuiltInAxisList(family);
  const bool empty = reply.isEmpty();
  const QStringList& items = empty ? defaults : reply;
  AxisConfig config;
  config.usedDefaults = empty;
  config.axisCount = comlink::AnswerCount(ItemAnswer(items[0]));
  if (config.axisCount < 2) return config;

  qsizetype first = 1;  // the first factor item
  qsizetype builtInFirst = 1;
  if (family == comlink::CONTROLLER_WXP) {
    config.interpolation = true;
    qsizetype index = 1;
    // The index doubles as the module number because the IA items start at position 1: a second
    // one with two axes adds "2.1" and "2.2".
    for (; index < items.size() && StartsWithIa(items[index]); ++index) {
      const int axes = std::min<int>(comlink::ModuleAxisCount(ItemAnswer(items[index])),
                                     kMaxAxes);
      for (int axis = 1; axis <= axes; ++axis) {
        config.axisNames.append(QStringLiteral("%1.%2").arg(index).arg(axis));
      }
    }
    first = index;
    builtInFirst = 2;
    if (config.axisNames.isEmpty()) {
      config.usedDefaults = true;
      for (int axis = 1; axis <= 4; ++axis) config.axisNames.append(QStringLiteral("1.%1").arg(axis));
    }
  } else {
    for (int axis = 1; axis <= std::min(config.axisCount, kMaxAxes); ++axis) {
      config.axisNames.append(QString::number(axis));
    }
  }
  bool usedDefault = false;
  // Only a missing item is replaced by the built-in one; an item present without an answer reads
  // as 0.
  config.factorX = LeadingNumber(AnswerOr(items, first, defaults, builtInFirst, &usedDefault));
  const QString factorY = AnswerOr(items, first + 1, defaults, builtInFirst + 1, &usedDefault);
  config.factorY = LeadingNumber(factorY);
  config.decimals = DecimalsOf(factorY.trimmed());
  config.origin = QPoint(LeadingInteger(AnswerOr(items, first + 2, defaults, builtInFirst + 2, &usedDefault)),
                         LeadingInteger(AnswerOr(items, first + 3, defaults, builtInFirst + 3, &usedDefault)));
  config.usedDefaults = config.usedDefaults || usedDefault;
  return config;
}

}  // namespace motiondesigner
