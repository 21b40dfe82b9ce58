#pragma once
// The WXP program file (".mpr"): the program text, then an optional
// breakpoint section and an optional bookmark section with 0-based line
// numbers. Older files carry "$row,count" comment blocks after the program
// instead. Pure functions over bytes, no widgets; the editor view and the
// WXP transfer engine read the file through them.

#include "documents/CodeEditorFile.h"

#include <QByteArray>
#include <QList>

namespace documents {

inline constexpr char kBreakpointTag[] = "<BREAKPOINT>";
inline constexpr char kBreakpointEndTag[] = "</BREAKPOINT>";
inline constexpr char kBookmarkTag[] = "<BOOKMARK>";
inline constexpr char kBookmarkEndTag[] = "</BOOKMARK>";
// Ends the program text where it would not read back without it; written
// only then, so every other file is just the program and its sections, as
// any reader of the format expects them.
inline constexpr char kProgramEndTag[] = "<END_OF_PROGRAM>";

// The bytes written after the program text: "\r\n<BREAKPOINT>\r\n", one
// "%d\r\n" per line, "</BREAKPOINT>\r\n" when there are breakpoints, then
// "\r\n<BOOKMARK>\r\n", one "%d\r\n" per line, "</BOOKMARK>" when there are
// bookmarks. Empty when there are neither.
QByteArray BuildMprTail(const QList<int>& breakpoints, const QList<int>& bookmarks);

// The whole file for a program text and a tail from BuildMprTail: the two
// joined, or, where that would not read back as the same text and sections,
// the program, a line kProgramEndTag, then the tail. Files that the plain
// reading of the format reads right (it takes the first "<BREAKPOINT>", else
// the first "<BOOKMARK>", as the start of the sections and the first "$" as
// the start of comment blocks) never get the line. SplitMprFile gives the
// program back exactly.
QByteArray BuildMprFile(const QByteArray& program, const QByteArray& tail);

// Splits a file into program text, older comment blocks and section tail.
// - A line kProgramEndTag followed only by sections as BuildMprFile writes
//   them ends the program when BuildMprFile would have written it there;
//   anywhere else it is a program line like any other.
// - A file that is exactly what a save writes for the plain reading of the
//   format (first tag, first "$") is read that way.
// - Otherwise the tail is recognised only at the end of the file: it starts
//   at a line that is exactly "<BREAKPOINT>" or "<BOOKMARK>" and every line
//   after it is a tag or a line number. A "$" block starts at a line of the
//   form "$row,count" in front of the tail. Anything else is program text, so
//   a program line holding a tag or a "$" reads back whole.
// The line end in front of the first block or the tail belongs to neither.
CodeEditorFileParts SplitMprFile(const QByteArray& file);

struct MprSections {
  QList<int> breakpoints;  // in file order
  QList<int> bookmarks;
};

// The line numbers of the tail's sections. Entries that are no number are
// skipped.
MprSections ParseMprSections(const QByteArray& tail);

// The comments of an existing file to be taken over by a save onto it: for
// every line of the file (counted from 0) that holds "//", the entry
// "%d|%s" with the whole line when it begins with "//", else "%d|\t\t\t%s"
// with the line from its "//" on.
QList<QByteArray> CommentsToTakeOver(const QByteArray& existingFile);

// The editor's code lines (comments already cut away) with the taken-over
// comments appended at their line numbers; every line ends with CR LF.
// Entries beyond the last line are dropped.
QByteArray MergeTakenOverComments(const QList<QByteArray>& codeLines,
                                  const QList<QByteArray>& entries);

}  // namespace documents
