#pragma once
// The parameter file (".apa") and the parameter-name files, as plain data:
// reading from a file's bytes and writing to bytes, without any window.
//
// A parameter file holds the value lines first (set 1 parameters 1..n, then
// set 2, ...), then one comment block per parameter of one set: a header
// "$p,k" (parameter number, line count) and k comment lines.
//
// A parameter-name file holds the initial value texts first, one per
// parameter, then help blocks in the same block scheme.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace documents {

// The texts of a file that cannot be read as one of the document files.
namespace filetext {
inline constexpr unsigned kNotText = 19890;        // the file holds binary data
inline constexpr unsigned kNoParameters = 19891;   // no value line at all
inline constexpr unsigned kBadStartBlock = 19892;  // start block without a number
inline constexpr unsigned kNoEditor = 19893;       // no grid to save from
}  // namespace filetext

// Blanks (spaces only) removed at both ends.
QString TrimBlanks(const QString& text);

// Whether the file's bytes may be text: a NUL byte marks a binary file.
bool LooksLikeText(const QByteArray& bytes);

// Whether a value cell may hold the text: an optional minus, digits, and
// optionally a point followed by digits; the empty text is allowed.
bool IsValidNumberText(const QString& text);

struct ParameterFileContent {
  QStringList values;    // trimmed value lines, in file order
  QStringList comments;  // from the first "$" line on
};

// The lines before the first "$" line, trimmed of blanks, and the lines
// from it on (trimmed too unless keepCommentBlanks). No check of content.
ParameterFileContent SplitParameterLines(const QByteArray& bytes, bool keepCommentBlanks);

// Reads an ".apa" file. The comment lines keep their blanks when the path
// ends in ".apa" and lose them otherwise. std::nullopt with errorText (a
// string-table text) when the bytes are no parameter file.
std::optional<ParameterFileContent> ReadParameterFile(const QByteArray& bytes, const QString& path,
                                                      QString* errorText);

// Writes an ".apa" file: the values, then one block per parameter from 1 to
// parametersPerSet with comment p - 1 (missing ones are empty).
QByteArray WriteParameterFile(const QStringList& values, const QStringList& comments,
                              int parametersPerSet);

// The line count a comment is written with: 1 plus its CR LF pairs.
int CommentLineCount(const QString& comment);

struct ParameterNames {
  QStringList values;  // initial value texts, one per parameter
  QStringList help;    // the help part, from the first "$" line on
};

// Reads a parameter-name file (lines trimmed before the "$" test; the help
// lines after the first header stay as read).
ParameterNames ReadParameterNames(const QByteArray& bytes);

// Reads the parameter-name file of the family (ParameterNameFilePath);
// std::nullopt when it cannot be read or is no text.
std::optional<ParameterNames> LoadParameterNames(int controllerType);

// The number of block headers in a help list (as HelpBlockTexts walks it):
// the parameters of one set. A help line that begins with "$" is no header.
int CountHelpHeaders(const QStringList& help);

// The help texts, one per block in list order. A block's lines are joined
// with CR LF; a count beyond the end of the list takes the lines there are;
// a header without a comma has no lines; a line between blocks that is no
// header is skipped.
QStringList HelpBlockTexts(const QStringList& help);

// "D" or "E" by language (0 German) plus the family's suffix.
QString ParameterNameFileName(int controllerType, int language);
// The folder of the parameter-name files: "Parameter" beside the program,
// else one in the application's data folders.
QString ParameterNameFolder();
// Points the readers at another folder (an empty path restores the search
// beside the program); tests use it.
void SetParameterNameFolder(const QString& folder);
// The parameter-name file for the family in the language of the settings
// (Language missing counts as English).
QString ParameterNameFilePath(int controllerType);

}  // namespace documents
