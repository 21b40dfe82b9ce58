#pragma once
// Readers of plotter and CAD drawings into motion path elements: HPGL
// "PU"/"PD" lines and the LINE, ARC and CIRCLE entities of a DXF drawing's
// ENTITIES section. Lines end in CR LF or LF; numbers are read in the C
// locale. Nothing here touches a document or a widget.

#include "motiondesigner/DrawObj.h"

#include <QByteArray>
#include <QString>

#include <map>

namespace motiondesigner {

// The largest drawing file the imports read.
inline constexpr qint64 kMaxImportFileBytes = 256ll * 1024 * 1024;

// HPGL: one statement per line, "PU" (pen-up move) or "PD" (drawn line)
// followed by x and y separated by a blank or ","; a final ";" is optional.
// The path starts at the plotter origin (0, 0).
DrawObjList ParseHpgl(const QByteArray& text);

struct DxfImport {
  DrawObjList objects;
  // Entities left out, by type: types the path cannot hold (LWPOLYLINE,
  // POLYLINE with its vertices, SPLINE, INSERT, TEXT, ...), arcs and
  // circles whose extrusion is not +Z (under "ARC"/"CIRCLE"), and entities
  // without a needed value.
  std::map<QString, int> skipped;
  bool truncated = false;  // the file ended inside the section; its last entity was dropped
};

// DXF, read as (group code, value) pairs; entities are taken from the
// ENTITIES section only. A connecting line (DRAWATTR_CONNECT) leads from
// the path's end (start for the first) to each element that does not begin
// there. Arcs run clockwise from the DXF end angle to the start angle
// (type 2, negative sweep); circles are full turns counter-clockwise from
// angle 0 (type 3, sweep 360).
DxfImport ParseDxf(const QByteArray& text, CDoublePoint start);

// One line per left-out type for the user ("3 x LWPOLYLINE"); empty when
// nothing was left out.
QString SkippedSummary(const DxfImport& import);

// Moves the start of an imported path to the axes' position once it is
// known: the first element's start when that element is a connecting or
// pen-up move, else a connecting line put before it.
void ReanchorImport(DrawObjList& objects, CDoublePoint start);

}  // namespace motiondesigner
