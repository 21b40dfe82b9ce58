#pragma once
// The screen text: one line per placed widget, in the syntax a WXP
// controller runs as part of a program. It is the body of the screen file,
// the result of the designer's Generate command and the middle of the
// preview program.
//
//   //Buttons
//   TG=TBC1=10;20;100;40;18|TBT1"Btn"|TBF1"C0C0C0"|TBE1=2
//
// A widget line is "TG=" and "|"-separated fields, the geometry field first:
// key, widget number (slot + 1), "=", x;y;w;h (y = top less the grid step
// of 5) and the kind's extra values. Texts stand between double quotes
// without escapes, so a text holding "|", "=", CR or LF cannot be read back
// as written; colours are six upper-case hex digits RRGGBB.

#include <QString>

namespace screendesigner {

class CHMIDesignerDoc;

// The text of every placed widget, kind by kind (1-8) and slot by slot; with
// comments each kind that has a widget starts with "//" and its section name.
// Every line ends in CR LF; a screen without widgets gives an empty text.
QString GenerateScreenText(const CHMIDesignerDoc& document, bool withComments);

// Reads screen text into the document's records, field by field: each field
// is recognised by its key and written into the record of its kind at the
// slot the line's first keyed field names. Fields it cannot use are
// skipped, so are fields whose slot lies outside their kind's array. Records
// that no field names keep their contents.
void ParseScreenText(CHMIDesignerDoc& document, const QString& text);

// The section name of a kind ("Buttons", ...), empty outside 1-8.
QString SectionName(int kind);

}  // namespace screendesigner
