/*
 * Converts between the bytes of a WXP parameter file and lists of labels, values and comments, and
 * works out the sets the labels belong to. A label such as 12.3P7 means module 12, axis 3,
 * parameter 7, and its set is 12.3. The view uses the set functions to find where a new set goes
 * and which rows to remove.
 */
#include "documents/WxpParameterFile.h"

#include "platform/StringTable.h"

#include <QRegularExpression>

namespace documents {
namespace {

// A new set up to this axis goes ahead of the first higher module. With sets 1.1 and 2.1, a new
// 1.3 goes before 2.1, while 1.4 is appended.
constexpr int kLastAxisBeforeHigherModules = 3;

// The module (number before the point) and axis (digit after it) of a
// label that holds a point.
struct ModuleAxis {
  int module = 0;
  int axis = 0;
};

ModuleAxis moduleAxisOf(const QString& label) {
  const qsizetype point = label.indexOf(u'.');
  ModuleAxis result;
  result.module = label.left(point).toInt();
  if (point + 1 < label.size() && label.at(point + 1).isDigit()) result.axis = label.at(point + 1).digitValue();
  return result;
}

}  // namespace

std::optional<WxpParameterFileContent> ReadWxpParameterFile(const QByteArray& bytes, const QString& path,
                                                            QString* errorText) {
  if (!LooksLikeText(bytes)) {
    if (errorText) *errorText = platform::LoadResString(filetext::kNotText);
    return std::nullopt;
  }
  ParameterFileContent lines = SplitParameterLines(bytes, path.endsWith(QStringLiteral(".apm")));
  WxpParameterFileContent content;
  for (const QString& line : lines.values) {
    // Only the first blank divides: "1.1P3 20 30" gives label 1.1P3 and value "20 30". A line
    // without a blank becomes a label with an empty value, so both lists stay equally long.
    const qsizetype blank = line.indexOf(u' ');
    content.labels << (blank < 0 ? line : line.left(blank));
    content.values << (blank < 0 ? QString() : line.mid(blank + 1));
  }
  content.comments = std::move(lines.comments);
  return content;
}

QByteArray WriteWxpParameterFile(const QStringList& labels, const QStringList& values,
                                 const QStringList& comments, int parametersPerSet) {
  QStringList lines;
  // The labels decide the number of lines; a missing value is written as empty. The blank is
  // written even then, so reading splits the line into the same pair again.
  for (qsizetype row = 0; row < labels.size(); ++row) lines << labels.at(row) + u' ' + values.value(row);
  return WriteParameterFile(lines, comments, parametersPerSet);
}

// The whole label must fit: 12.3P7 passes, 1.12P3 does not, because exactly one digit may stand
// between point and P.
bool IsWxpParameterLabel(const QString& label) {
  static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+\\.[0-9]P[0-9]+")));
  return form.match(label).hasMatch();
}

qsizetype FirstMalformedLabel(const QStringList& labels) {
  for (qsizetype i = 0; i < labels.size(); ++i)
    if (!IsWxpParameterLabel(labels.at(i))) return i;
  return -1;
}

std::optional<QString> SetOfLabel(const QString& label) {
  const qsizetype point = label.indexOf(u'.');
  if (point < 0) return std::nullopt;
  // Cuts after the character behind the point: 12.3P7 gives 12.3. Nothing but the point is checked
  // here.
  return label.left(point + 2);
}

// Expects the labels in order of module and axis, since the walk stops at the first row that
// belongs behind the new set. The result counts grid rows from 1: with 64 rows each of 1.1 and
// 1.3, a new 1.2 stops at index 64 and gets row 65.
SetInsertion FindSetInsertion(const QStringList& labels, const QString& set, int module, int axis) {
  for (qsizetype i = 0; i < labels.size(); ++i) {
    const std::optional<QString> rowSet = SetOfLabel(labels.at(i));
    if (!rowSet) return {SetInsertion::BadLabel, 0, labels.at(i)};
    if (*rowSet == set) return {SetInsertion::Exists, 0, {}};
    const ModuleAxis row = moduleAxisOf(labels.at(i));
    if ((row.module == module && row.axis > axis) ||
        (row.module > module && axis <= kLastAxisBeforeHigherModules))
      return {SetInsertion::Insert, static_cast<int>(i) + 1, {}};
  }
  return {SetInsertion::Append, 0, {}};
}

}  // namespace documents
