#pragma once
// The properties the design bar's grid shows for one widget, and their
// write-back into the screen document. The grid only displays and edits
// this list; its order of groups and properties is what the write-back
// reads, so both live here and are tested without widgets.
//
// Groups by kind: "Widget" (Element, ID:, and for kinds with a state
// "Sichtbarkeit:"), "Position and size" (Left:, Top:, Width:, Height:),
// then "Properties" (image: Status:; progress bar and slider: Max:,
// Position:) or "Text" (text, for a toggle button off and on text, Text
// size:, and for label, edit field and drop-down Alignment), and for
// buttons, toggle buttons and labels "Color".

#include "screendesigner/WidgetArrays.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace screendesigner {

enum class PropertyEditor {
  ReadOnly,  // shown only
  Options,   // a fixed list, no typing
  Signed,    // a whole number
  Unsigned,  // a whole number from 0
  Text,      // free text without "|", "=", CR and LF
  Colour,    // a colour chooser with "Other..."
};

struct GridProperty {
  QString name;
  QString description;
  PropertyEditor editor = PropertyEditor::ReadOnly;
  QString value;             // what the grid shows (not for colours)
  QStringList options;       // the choices of an Options property
  std::uint32_t colour = 0;  // a Colour property: 0x00BBGGRR
};

struct GridGroup {
  QString name;
  std::vector<GridProperty> properties;
};

using GridProperties = std::vector<GridGroup>;

// The kind names inside the grid in the interface language, by WidgetKind
// 0-8 ("Pointer", "Button", ..., "Image" in English); empty outside.
QString GridKindName(int kind);
// The kind of a grid kind name in either language, or -1.
int GridKindOf(const QString& name);
// The fixed option lists ("[0] Invisible", ...).
QStringList StateOptions();
QStringList AlignOptions();
QStringList LedOptions();
// The number of an option: the digit after its opening bracket, or -1.
int OptionNumber(const QString& option);
// The IDs the "ID:" list offers: every free slot of the kind and the
// widget's own, as 1-based numbers.
QStringList IdOptions(const CHMIDesignerDoc& doc, int kind, int ownSlot);

// The grid's properties of a placed widget; empty when there is none.
GridProperties PropertiesOf(const CHMIDesignerDoc& doc, WidgetRef widget);

// Texts that cannot be read back from a screen file.
bool IsRefusedText(const QString& text);

struct WriteBackResult {
  bool ok = false;
  QString refusal;    // why nothing was written
  WidgetRef widget;   // where the widget now is
  int newId = -1;     // 1-based
};

// Writes the grid's values into the document: the widget shown with the
// 1-based currentId leaves its slot and the slot of the chosen ID takes it
// with the grid's values (fields the grid does not show keep that slot's
// record values). A refused text or number, or an ID that is neither free
// nor the widget's own, writes nothing.
WriteBackResult ApplyProperties(CHMIDesignerDoc& doc, const GridProperties& grid, int currentId);

}  // namespace screendesigner
