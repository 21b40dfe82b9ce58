/*
 * Translates between a widget's record and the groups of texts a property grid edits. PropertiesOf
 * builds the groups: general data first, position second, then those the kindGroups overload for
 * the record adds. ApplyProperties goes the other way and reads values by group and row number
 * through GridValues, so the order built in one half must match the indices used in the other. The
 * first failed value becomes the refusal text, and the document is changed only after all values
 * have been read without failure.
 */
#include "screendesigner/PropertyModel.h"

#include "platform/StringTable.h"
#include "screendesigner/DesignerIds.h"

#include <array>
#include <optional>

namespace screendesigner {
namespace {

using platform::LoadResString;

// The string of a kind's name in the grid: the pointer shares the
// palette's text, the kinds 1-8 have their own.
unsigned kindNameId(int kind) {
  return kind == 0 ? IDS_PALETTE_FIRST : IDS_KIND_NAME_FIRST + static_cast<unsigned>(kind - kFirstKind);
}

GridProperty property(unsigned nameId, unsigned descriptionId, PropertyEditor editor, QString value = {}) {
  return {LoadResString(nameId), LoadResString(descriptionId), editor, std::move(value), {}, 0};
}

// A number outside the list leaves the value empty, so the grid shows no choice. optionAt refuses
// an empty value, so the record cannot be written back until an option is picked.
GridProperty optionProperty(unsigned nameId, unsigned descriptionId, const QStringList& options, int number) {
  GridProperty p = property(nameId, descriptionId, PropertyEditor::Options);
  p.options = options;
  if (number >= 0 && number < options.size()) p.value = options.at(number);
  return p;
}

// The record's colour passes through SwapRedBlue on its way to the grid, and colourAt makes the
// same call on the way back; both places must change together.
GridProperty colourProperty(const QString& name, unsigned descriptionId, std::uint32_t widgetColour) {
  GridProperty p{name, LoadResString(descriptionId), PropertyEditor::Colour, {}, {}, 0};
  p.colour = CHMIDesignerDoc::SwapRedBlue(widgetColour);
  return p;
}

QString number(std::int64_t v) { return QString::number(v); }

// Must name exactly the kinds whose record has m_nState: widgetGroup adds the state row by testing
// for that member, while ApplyProperties uses this function to decide whether to read it.
constexpr bool hasState(int kind) {
  return kind == kKindButton || kind == kKindTgButton || kind == kKindEdit || kind == kKindCombo ||
         kind == kKindSlider;
}
// The kinds listed here get an alignment row at the end of the text group, which their
// readKindValues reads at (2, 2).
constexpr bool hasAlign(int kind) { return kind == kKindLabel || kind == kKindEdit || kind == kKindCombo; }

// Group 0 of the grid: row 0 the kind name, row 1 the ID, row 2 the state where the record has
// one. ApplyProperties depends on these positions.
template <class Record>
GridGroup widgetGroup(const CHMIDesignerDoc& doc, int kind, const Record& r) {
  GridGroup group{QStringLiteral("Widget"), {}};
  group.properties.push_back(property(IDS_PROP_ELEMENT, IDS_PROP_ELEMENT_DESC, PropertyEditor::ReadOnly,
                                      GridKindName(kind)));
  // Slots count from 0 and shown IDs from 1, so the record in slot 0 appears as ID 1.
  GridProperty id{QStringLiteral("ID:"), LoadResString(IDS_PROP_ID_DESC), PropertyEditor::Options,
                  number(r.m_nId + 1), IdOptions(doc, kind, r.m_nId), 0};
  group.properties.push_back(id);
  // Checked at compile time, so records without the member still compile and simply lack the row.
  if constexpr (requires { r.m_nState; }) {
    group.properties.push_back(optionProperty(IDS_PROP_STATE, IDS_PROP_STATE_DESC, StateOptions(), r.m_nState));
  }
  return group;
}

// Group 1 shows edges as left, top, width and height: left 40 and right 160 give a width of 120.
// The differences are taken in 64 bits, so extreme coordinates cannot overflow an int.
GridGroup positionGroup(const CRect& rect) {
  return {LoadResString(IDS_GROUP_POSITION),
          {property(IDS_PROP_LEFT, IDS_PROP_LEFT_DESC, PropertyEditor::Signed, number(rect.left)),
           // Shown as the screen text writes it: one grid step less.
           property(IDS_PROP_TOP, IDS_PROP_TOP_DESC, PropertyEditor::Signed,
                    number(std::int64_t{rect.top} - kGridStep)),
           property(IDS_PROP_WIDTH, IDS_PROP_WIDTH_DESC, PropertyEditor::Signed,
                    number(std::int64_t{rect.right} - rect.left)),
           property(IDS_PROP_HEIGHT, IDS_PROP_HEIGHT_DESC, PropertyEditor::Signed,
                    number(std::int64_t{rect.bottom} - rect.top))}};
}

// Builds group 2 for the kinds with text. A non-null onText marks the toggle button: its first
// text is labelled " Off" and a second text follows, which moves the font size from row 1 to row
// 2.
GridGroup textGroup(int kind, const QString& text, const QString* onText, std::uint32_t fontSize, int align) {
  GridGroup group{LoadResString(IDS_GROUP_TEXT), {}};
  GridProperty first = property(IDS_PROP_TEXT, IDS_PROP_TEXT_DESC, PropertyEditor::Text, text);
  if (onText) first.name += QStringLiteral(" Off");
  group.properties.push_back(first);
  if (onText) group.properties.push_back(property(IDS_PROP_TEXT_ON, IDS_PROP_TEXT_ON_DESC, PropertyEditor::Text, *onText));
  group.properties.push_back(property(IDS_PROP_FONT, IDS_PROP_FONT_DESC, PropertyEditor::Unsigned, number(fontSize)));
  if (hasAlign(kind)) group.properties.push_back(optionProperty(IDS_PROP_ALIGN, IDS_PROP_ALIGN_DESC, AlignOptions(), align));
  return group;
}

// Group 2 for the kinds with a maximum and a value; readMaxAndValue expects them in this order.
GridGroup valueGroup(std::uint32_t max, std::uint32_t value) {
  return {LoadResString(IDS_GROUP_PROPERTIES),
          {property(IDS_PROP_MAX, IDS_PROP_MAX_DESC, PropertyEditor::Unsigned, number(max)),
           property(IDS_PROP_POSITION, IDS_PROP_POSITION_DESC, PropertyEditor::Unsigned, number(value))}};
}

// The kind-specific groups of each record.
void kindGroups(const CWdgButton& r, GridProperties& out) {
  out.push_back(textGroup(kKindButton, r.m_strText, nullptr, r.m_nFontSize, 0));
  out.push_back({LoadResString(IDS_GROUP_COLOUR), {colourProperty(LoadResString(IDS_PROP_COLOUR), IDS_PROP_COLOUR_DESC, r.m_clrBack)}});
}
void kindGroups(const CWdgTgButton& r, GridProperties& out) {
  out.push_back(textGroup(kKindTgButton, r.m_astrText[0], &r.m_astrText[1], r.m_nFontSize, 0));
  out.push_back({LoadResString(IDS_GROUP_COLOUR),
                 {colourProperty(LoadResString(IDS_PROP_COLOUR) + QStringLiteral(" Off"), IDS_PROP_COLOUR_DESC, r.m_aclrBack[0]),
                  colourProperty(LoadResString(IDS_PROP_COLOUR_ON), IDS_PROP_COLOUR_ON_DESC, r.m_aclrBack[1])}});
}
void kindGroups(const CWdgLabel& r, GridProperties& out) {
  out.push_back(textGroup(kKindLabel, r.m_strText, nullptr, r.m_nFontSize, r.m_nAlign));
  out.push_back({LoadResString(IDS_GROUP_COLOUR),
                 {colourProperty(LoadResString(IDS_PROP_COLOUR_BACK), IDS_PROP_COLOUR_DESC, r.m_clrBack),
                  colourProperty(LoadResString(IDS_PROP_COLOUR_TEXT), IDS_PROP_COLOUR_TEXT_DESC, r.m_clrText)}});
}
void kindGroups(const CWdgEdit& r, GridProperties& out) {
  out.push_back(textGroup(kKindEdit, r.m_strText, nullptr, r.m_nFontSize, r.m_nAlign));
}
void kindGroups(const CWdgCombo& r, GridProperties& out) {
  out.push_back(textGroup(kKindCombo, r.m_strText, nullptr, r.m_nFontSize, r.m_nAlign));
}
void kindGroups(const CWdgProgress& r, GridProperties& out) { out.push_back(valueGroup(r.m_nMax, r.m_nValue)); }
void kindGroups(const CWdgSlider& r, GridProperties& out) { out.push_back(valueGroup(r.m_nMax, r.m_nValue)); }
void kindGroups(const CWdgImage& r, GridProperties& out) {
  out.push_back({LoadResString(IDS_GROUP_PROPERTIES),
                 {optionProperty(IDS_PROP_STATUS, IDS_PROP_STATUS_DESC, LedOptions(), r.m_nImage)}});
}

// ---- write-back -----------------------------------------------------------

// The grid's values by group and property, with the first failure noted.
class GridValues {
 public:
  explicit GridValues(const GridProperties& grid) : m_grid(grid) {}

  // A missing row is noted as a failure here; the readers below therefore add no message of their
  // own when they get null.
  const GridProperty* at(std::size_t group, std::size_t index) const {
    if (group >= m_grid.size() || index >= m_grid[group].properties.size()) {
      fail(LoadResString(IDS_PROPERTY_MISSING));
      return nullptr;
    }
    return &m_grid[group].properties[index];
  }
  // Accepts what fits a 32-bit int, ignoring blanks around it: " 12 " gives 12, while an empty
  // text or 2147483648 is refused. The result is returned in 64 bits so that callers can add to it
  // without overflow.
  std::int64_t signedAt(std::size_t group, std::size_t index) const {
    const GridProperty* p = at(group, index);
    bool ok = false;
    const int v = p ? p->value.trimmed().toInt(&ok) : 0;
    if (p && !ok) fail(LoadResString(IDS_PROPERTY_NOT_A_NUMBER).arg(p->name));
    return v;
  }
  // Like signedAt, but a negative number is refused as well.
  std::uint32_t unsignedAt(std::size_t group, std::size_t index) const {
    const GridProperty* p = at(group, index);
    bool ok = false;
    const std::uint32_t v = p ? p->value.trimmed().toUInt(&ok) : 0;
    if (p && !ok) fail(LoadResString(IDS_PROPERTY_NOT_A_NUMBER).arg(p->name));
    return v;
  }
  // Refused text is still returned, so the result counts only if failed() stays false.
  QString textAt(std::size_t group, std::size_t index) const {
    const GridProperty* p = at(group, index);
    if (!p) return {};
    if (IsRefusedText(p->value)) fail(LoadResString(IDS_PROPERTY_REFUSED_TEXT).arg(p->name));
    return p->value;
  }
  // Turns an option text back into its number, "[2] Enable" into 2. Failure gives 0, never -1, so
  // the result can be cast to an unsigned type.
  int optionAt(std::size_t group, std::size_t index) const {
    const GridProperty* p = at(group, index);
    const int n = p ? OptionNumber(p->value) : 0;
    if (p && n < 0) fail(LoadResString(IDS_PROPERTY_NOT_A_NUMBER).arg(p->name));
    return std::max(n, 0);
  }
  std::uint32_t colourAt(std::size_t group, std::size_t index) const {
    const GridProperty* p = at(group, index);
    return p ? CHMIDesignerDoc::SwapRedBlue(p->colour) : 0;
  }
  bool failed() const { return m_refusal.has_value(); }
  QString refusal() const { return m_refusal.value_or(QString()); }

 private:
  void fail(const QString& why) const {
    // Keeping the first reason means the user is told about the earliest bad value, not the last.
    if (!m_refusal) m_refusal = why;
  }
  const GridProperties& m_grid;
  mutable std::optional<QString> m_refusal;
};

// The kind's values into a record (a copy of the target slot's record).
void readKindValues(CWdgButton& r, const GridValues& v, int state) {
  r.m_strText = v.textAt(2, 0);
  r.m_nFontSize = v.unsignedAt(2, 1);
  r.m_clrBack = v.colourAt(3, 0);
  r.m_nState = state;
}
void readKindValues(CWdgTgButton& r, const GridValues& v, int state) {
  // Two texts come first here, so the font size sits at row 2 instead of row 1.
  r.m_astrText = {v.textAt(2, 0), v.textAt(2, 1)};
  r.m_nFontSize = v.unsignedAt(2, 2);
  r.m_aclrBack = {v.colourAt(3, 0), v.colourAt(3, 1)};
  r.m_nState = state;
}
void readKindValues(CWdgLabel& r, const GridValues& v, int) {
  r.m_strText = v.textAt(2, 0);
  r.m_nFontSize = v.unsignedAt(2, 1);
  r.m_nAlign = static_cast<std::uint8_t>(v.optionAt(2, 2));
  r.m_clrBack = v.colourAt(3, 0);
  r.m_clrText = v.colourAt(3, 1);
}
void readTextField(TextFieldRecord& r, const GridValues& v, int state) {
  r.m_strText = v.textAt(2, 0);
  r.m_nFontSize = v.unsignedAt(2, 1);
  r.m_nAlign = static_cast<std::uint8_t>(v.optionAt(2, 2));
  r.m_nState = state;
}
void readKindValues(CWdgEdit& r, const GridValues& v, int state) { readTextField(r, v, state); }
void readKindValues(CWdgCombo& r, const GridValues& v, int state) { readTextField(r, v, state); }
// A value above the maximum is lowered without a refusal: maximum 100 and value 150 store 100. The
// maximum has to be read first, since it is the limit for the second line.
template <class Record>
void readMaxAndValue(Record& r, const GridValues& v) {
  r.m_nMax = v.unsignedAt(2, 0);
  r.m_nValue = std::min(v.unsignedAt(2, 1), r.m_nMax);
}
void readKindValues(CWdgProgress& r, const GridValues& v, int) { readMaxAndValue(r, v); }
void readKindValues(CWdgSlider& r, const GridValues& v, int state) {
  readMaxAndValue(r, v);
  r.m_nState = state;
}
void readKindValues(CWdgImage& r, const GridValues& v, int) { r.m_nImage = v.optionAt(2, 0); }

}  // namespace

// Gives an empty text for a kind outside 0 to kLastKind.
QString GridKindName(int kind) {
  return kind >= 0 && kind <= kLastKind ? LoadResString(kindNameId(kind)) : QString();
}

// Finds the kind by its displayed name, trying both languages for each kind. The search starts at
// kFirstKind, so the pointer's name is not matched; an unknown name gives -1.
int GridKindOf(const QString& name) {
  // A grid filled before a language switch still writes back.
  const platform::StringTable& table = platform::StringTable::instance();
  for (int kind = kFirstKind; kind <= kLastKind; ++kind) {
    for (const int language : {platform::LANG_GERMAN, platform::LANG_ENGLISH}) {
      if (table.text(kindNameId(kind), language) == name) return kind;
    }
  }
  return -1;
}

QStringList StateOptions() {
  return {QStringLiteral("[0] Invisible"), QStringLiteral("[1] Disable"), QStringLiteral("[2] Enable")};
}
QStringList AlignOptions() {
  return {QStringLiteral("[0] Center"), QStringLiteral("[1] Left"), QStringLiteral("[2] Right")};
}
QStringList LedOptions() {
  return {QStringLiteral("[0] Green OFF"),  QStringLiteral("[1] Green ON"), QStringLiteral("[2] Yellow OFF"),
          QStringLiteral("[3] Yellow ON"), QStringLiteral("[4] Red OFF"),  QStringLiteral("[5] Red ON")};
}

// Reads the one digit after the first '[', so "[3] Yellow ON" gives 3, and a text without such a
// digit gives -1. Only a single digit is taken, which limits option lists to the numbers 0 to 9.
int OptionNumber(const QString& option) {
  const qsizetype open = option.indexOf(QLatin1Char('['));
  if (open < 0 || open + 1 >= option.size() || !option.at(open + 1).isDigit()) return -1;
  return option.at(open + 1).digitValue();
}

// Lists the IDs the widget may take: its own and those of free slots. With three slots, slot 0
// occupied by another widget and ownSlot 1, the result is "2" and "3".
QStringList IdOptions(const CHMIDesignerDoc& doc, int kind, int ownSlot) {
  QStringList ids;
  for (int slot = 0; slot < SlotsOfKind(kind); ++slot) {
    if (slot == ownSlot || !IsPlaced(doc, kind, slot)) ids << QString::number(slot + 1);
  }
  return ids;
}

GridProperties PropertiesOf(const CHMIDesignerDoc& doc, WidgetRef widget) {
  GridProperties grid;
  WithRecord(doc, widget.kind, widget.slot, [&](const auto& r) {
    // An ID of -1 marks a slot without a widget; the empty grid that results is what callers test
    // for.
    if (r.m_nId == -1) return;
    grid.push_back(widgetGroup(doc, widget.kind, r));
    grid.push_back(positionGroup(r.m_rect));
    kindGroups(r, grid);
  });
  return grid;
}

// True if the text contains a pipe, an equals sign or a line break; textAt then refuses the
// property.
bool IsRefusedText(const QString& text) {
  for (QChar c : text) {
    if (c == QLatin1Char('|') || c == QLatin1Char('=') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) return true;
  }
  return false;
}

// Writes a grid back to the widget with the given ID and moves it to another slot if the ID row
// was changed. On refusal the result carries the message and the document stays as it was; on
// success it names the slot and ID that now hold the widget.
WriteBackResult ApplyProperties(CHMIDesignerDoc& doc, const GridProperties& grid, int currentId) {
  WriteBackResult result;
  const GridValues values(grid);
  const GridProperty* element = values.at(0, 0);
  const int kind = element ? GridKindOf(element->value) : -1;
  const int oldSlot = currentId - 1;
  // Covers a missing first row, an unknown kind name and a slot that no longer holds a widget of
  // that kind.
  if (kind < 0 || !IsPlaced(doc, kind, oldSlot)) {
    result.refusal = LoadResString(IDS_PROPERTY_MISSING);
    return result;
  }
  const std::int64_t newId = values.signedAt(0, 1);
  if (values.failed()) {
    result.refusal = values.refusal();
    return result;
  }
  const int newSlot = static_cast<int>(newId) - 1;
  // The new slot must exist for this kind and be free; keeping the old slot is allowed although it
  // is occupied.
  if ((newSlot < 0 || newSlot >= SlotsOfKind(kind) || (newSlot != oldSlot && IsPlaced(doc, kind, newSlot)))) {
    result.refusal = LoadResString(IDS_PROPERTY_NOT_A_NUMBER).arg(QStringLiteral("ID:"));
    return result;
  }
  // Only the kinds with a state have the third "Widget" property.
  const int state = hasState(kind) ? values.optionAt(0, 2) : 0;
  CRect rect;
  rect.left = static_cast<int>(values.signedAt(1, 0));
  // Adds back the grid step that positionGroup took off for display. Right and bottom then follow
  // from the edges already stored: left 40 and width 120 give right 160.
  rect.top = static_cast<int>(values.signedAt(1, 1) + kGridStep);
  rect.right = static_cast<int>(rect.left + values.signedAt(1, 2));
  rect.bottom = static_cast<int>(rect.top + values.signedAt(1, 3));

  WithKindArray(doc, kind, [&](auto& records) {
    // All reading goes into a copy, so a failure can still leave the records alone. The copy is
    // taken from the target slot, so fields the grid does not show keep what that slot held.
    auto updated = records[static_cast<std::size_t>(newSlot)];
    readKindValues(updated, values, state);
    // Also catches failures noted while the state and the rectangle were read above.
    if (values.failed()) return;
    // The old slot is released before the target is filled. When both are the same slot, the
    // assignment of m_nId below replaces this -1; in the reverse order the widget would vanish.
    records[static_cast<std::size_t>(oldSlot)].m_nId = -1;
    auto& target = records[static_cast<std::size_t>(newSlot)];
    target = updated;
    target.m_nId = newSlot;
    target.m_pDoc = &doc;
    target.m_rect = rect;
  });
  // The return inside the lambda leaves only the lambda, so the failure has to be tested again
  // here.
  if (values.failed()) {
    result.refusal = values.refusal();
    return result;
  }
  result.ok = true;
  result.widget = {kind, newSlot};
  result.newId = newSlot + 1;
  return result;
}

}  // namespace screendesigner
