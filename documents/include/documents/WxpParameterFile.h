#pragma once
// The WXP parameter file (".apm") and the set labels of WXP parameters, as
// plain data without any window.
//
// The file holds one line per parameter, "<label> <value>" (the label such
// as 1.2P7: module, point, axis, "P", parameter number), then one comment
// block per parameter of one set as in the ".apa" file.

#include "documents/ParameterFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace documents {

// A parameter line or row whose label lacks the form 1.1P1 (%1 its
// number, %2 the label).
inline constexpr unsigned IDS_BAD_PARAMETER_LABEL = 19961;

struct WxpParameterFileContent {
  QStringList labels;    // one per parameter line
  QStringList values;    // one per parameter line; inner blanks kept
  QStringList comments;  // from the first "$" line on
};

// Reads an ".apm" file. Each parameter line is trimmed and split at its
// first blank; a line without one is a label with an empty value. Comment
// lines keep their blanks when the path ends in ".apm". std::nullopt with
// errorText (a string-table text) when the bytes are not text.
std::optional<WxpParameterFileContent> ReadWxpParameterFile(const QByteArray& bytes, const QString& path,
                                                            QString* errorText);

// Writes an ".apm" file: "<label> <value>" per row, then one block per
// parameter from 1 to parametersPerSet with comment p - 1.
QByteArray WriteWxpParameterFile(const QStringList& labels, const QStringList& values,
                                 const QStringList& comments, int parametersPerSet);

// Whether a label has the parameter form: module, point, axis digit, "P",
// parameter number (1.1P1).
bool IsWxpParameterLabel(const QString& label);
// The index of the first label without that form; -1 when all have it.
qsizetype FirstMalformedLabel(const QStringList& labels);

// A label's set: its text up to and including the character after its
// first point ("1.2" of "1.2P7"); std::nullopt without a point.
std::optional<QString> SetOfLabel(const QString& label);

// Where a new set goes among the rows' labels.
struct SetInsertion {
  enum Kind { Insert, Append, Exists, BadLabel } kind = Append;
  int row = 0;          // Insert: the grid row (1 = first parameter row)
  QString badLabel;     // BadLabel: the label without a point
};

// The place of set text (module, point, axis) with module number and axis
// number among the labels of rows 1..n: before the first row of the same
// module with a higher axis, or of a higher module (unless the new axis is
// 4 or more); at the end when none qualifies.
SetInsertion FindSetInsertion(const QStringList& labels, const QString& set, int module, int axis);

}  // namespace documents
