#pragma once
// Readers of plotter and CAD drawings into motion path elements: the pen
// moves of an HPGL plot file and the LINE, ARC and CIRCLE entities of a DXF
// drawing's ENTITIES section. Coordinates are taken as world units; numbers
// are read in the C locale; a UTF-8 byte-order mark at the start is read
// past. Nothing here touches a document or a widget.

#include "motiondesigner/DrawObj.h"

#include <QByteArray>
#include <QString>

#include <map>

namespace motiondesigner {

// The largest drawing file the imports read.
inline constexpr qint64 kMaxImportFileBytes = 256ll * 1024 * 1024;

struct ImportedDrawing {
  DrawObjList objects;
  // What was left out, by kind, for the user: HPGL statements other than
  // the pen moves (by mnemonic, labels included); DXF entity types the path
  // cannot hold (LWPOLYLINE, POLYLINE with its vertices, SPLINE, INSERT,
  // TEXT, ...), arcs and circles whose extrusion is not +Z, and entities or
  // statements without a needed value.
  std::map<QString, int> skipped;
  bool truncated = false;  // the DXF file ended inside the section; its last entity was dropped
  bool binary = false;     // a binary DXF file, which is not read
};

// HPGL read as a sequence of statements: a two-letter mnemonic, parameters
// separated by commas or blanks, ended by ";" or by the next mnemonic; line
// ends may stand anywhere. PU and PD lift and lower the pen, PA and PR
// switch to absolute and relative coordinates, and each takes any number of
// coordinate pairs, moved to in the current mode with the current pen: a
// pen-up move (DRAWATTR_PENUP) or a drawn line. A move that goes nowhere
// adds nothing. IN sets the pen up, absolute coordinates and the label
// terminator back. Labels (LB) are skipped up to their terminator (ETX, or the
// character DT sets; a label without one ends with its line), every other
// statement up to its end. The path starts at the plotter origin (0, 0).
ImportedDrawing ParseHpgl(const QByteArray& text);

// DXF, read as (group code, value) pairs; entities are taken from the
// ENTITIES section only. Each LINE or ARC continues the path: when its far
// end meets the path's end it is taken reversed (an arc with the opposite
// sweep), and a connecting line (DRAWATTR_CONNECT) is put in front only
// where a real gap remains. An arc neither of whose ends meets the path
// runs clockwise from the DXF end angle to the start angle (type 2,
// negative sweep); a circle is a full turn counter-clockwise (type 3, sweep
// 360) from the point where the path touches it, else from angle 0.
ImportedDrawing ParseDxf(const QByteArray& text, CDoublePoint start);

// One line per left-out kind for the user ("3 x LWPOLYLINE"); empty when
// nothing was left out.
QString SkippedSummary(const ImportedDrawing& import);

// Moves the start of an imported path to the axes' position once it is
// known: the first element's start when that element is a connecting or
// pen-up move, else a connecting line put before it.
void ReanchorImport(DrawObjList& objects, CDoublePoint start);

}  // namespace motiondesigner
