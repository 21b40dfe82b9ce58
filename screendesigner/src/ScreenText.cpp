/*
 * Turns a designer document into line-based text and reads such text back into a document.
 * GenerateScreenText walks the widget arrays kind by kind and writes one "TG=" line per used slot,
 * its fields parted by "|". ParseScreenText splits the text into lines, parseLine splits a line
 * into fields and finds the slot, and LineReader stores the fields in the widget's record. Both
 * directions must change together, since they share the keys, the order of the geometry values and
 * the grid step that is taken off on writing and added back on reading. Widgets count from 1 in
 * the text and from 0 in the arrays.
 */
#include "screendesigner/ScreenText.h"

#include "platform/SplitString.h"
#include "screendesigner/HMIDesignerDoc.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

namespace screendesigner {
namespace {

const QString kLineEnd = QStringLiteral("\r\n");
const QString kLinePrefix = QStringLiteral("TG=");

// Indexed by kind less 1, so the order must match the kind numbers and the prefixes in
// kindOfPrefix.
constexpr std::array<const char*, 8> kSectionNames = {
    "Buttons", "Toggle Buttons", "Textlabels", "Edit Text", "Combobox", "Progressbars", "Sliders", "LEDs"};

// Numbers in the text are 32-bit; arithmetic on them wraps like the
// controller's.
std::int32_t wrap32(std::int64_t value) { return static_cast<std::int32_t>(value); }

// ---------------------------------------------------------------- writing

QString num(std::int64_t value) { return QString::number(value); }

// Drops the top byte and pads to six upper-case digits: 0xFF00AB12 gives "00AB12".
QString colourDigits(std::uint32_t colour) {
  return QStringLiteral("%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

// K n "=" x;y;w;h, the vertical coordinate less the grid step.
QString geometryField(const char* key, int number, const CRect& rect, int gridStep) {
  // With number 1, grid step 10 and a rectangle from (10, 30) to (110, 55), key "TBC" gives
  // "TBC1=10;20;100;25". The differences are taken in 64 bits first, so that wrapping is explicit
  // rather than a signed overflow.
  return QLatin1String(key) + num(number) + u'=' + num(rect.left) + u';' +
         num(wrap32(std::int64_t{rect.top} - gridStep)) + u';' +
         num(wrap32(std::int64_t{rect.right} - rect.left)) + u';' +
         num(wrap32(std::int64_t{rect.bottom} - rect.top));
}

// The closing quote has to end the field, because Field::quoted() drops the last character without
// looking at it.
QString quotedField(const QString& key, int number, const QString& value) {
  return key + num(number) + u'"' + value + u'"';
}

QString valueField(const char* key, int number, std::int64_t value) {
  return QLatin1String(key) + num(number) + u'=' + num(value);
}

// Unsigned values are written as signed ones because decimalValue stops at the signed limits.
// 0xFFFFFFFF goes out as -1 and is cast back to the same bits, whereas 4294967295 would be read as
// 2147483647.
std::int32_t asSigned(std::uint32_t value) { return static_cast<std::int32_t>(value); }

QString fontAndAlign(std::uint32_t fontSize, std::uint8_t align) {
  return u';' + num(asSigned(fontSize)) + u';' + num(align);
}

// The geometry field comes first in this and the other lineOf overloads; parseLine takes the slot
// for the whole line from the first keyed field.
QString lineOf(const CWdgButton& w, int n, int grid) {
  return geometryField("TBC", n, w.m_rect, grid) + u';' + num(asSigned(w.m_nFontSize)) + u'|' +
         quotedField(QStringLiteral("TBT"), n, w.m_strText) + u'|' +
         quotedField(QStringLiteral("TBF"), n, colourDigits(w.m_clrBack)) + u'|' +
         valueField("TBE", n, w.m_nState);
}

// Index 0 of the text and colour pairs is the OFF state, index 1 the ON state; LineReader tells
// them apart by that word in the key.
QString lineOf(const CWdgTgButton& w, int n, int grid) {
  return geometryField("TCC", n, w.m_rect, grid) + u';' + num(asSigned(w.m_nFontSize)) + u'|' +
         quotedField(QStringLiteral("TCTOFF"), n, w.m_astrText[0]) + u'|' +
         quotedField(QStringLiteral("TCTON"), n, w.m_astrText[1]) + u'|' +
         quotedField(QStringLiteral("TCFOFF"), n, colourDigits(w.m_aclrBack[0])) + u'|' +
         quotedField(QStringLiteral("TCFON"), n, colourDigits(w.m_aclrBack[1])) + u'|' +
         valueField("TCE", n, w.m_nState);
}

QString lineOf(const CWdgLabel& w, int n, int grid) {
  return geometryField("TLC", n, w.m_rect, grid) + fontAndAlign(w.m_nFontSize, w.m_nAlign) + u'|' +
         quotedField(QStringLiteral("TLT"), n, w.m_strText) + u'|' +
         quotedField(QStringLiteral("TLFBK"), n, colourDigits(w.m_clrBack)) + u'|' +
         quotedField(QStringLiteral("TLFTX"), n, colourDigits(w.m_clrText));
}

QString lineOf(const CWdgEdit& w, int n, int grid) {
  return geometryField("TEC", n, w.m_rect, grid) + fontAndAlign(w.m_nFontSize, w.m_nAlign) + u'|' +
         quotedField(QStringLiteral("TET"), n, w.m_strText) + u'|' + valueField("TEE", n, w.m_nState);
}

// One item field per item of the list; an empty list writes an empty field.
QString itemFields(const QString& list, int n) {
  // The items share one key and number: "Red;Green" in widget 2 becomes TDT2"Red"|TDT2"Green".
  // Their order in the line is therefore their order in the list.
  QStringList fields;
  for (const QString& item : platform::splitString(list, QStringLiteral(";"))) {
    fields << quotedField(QStringLiteral("TDT"), n, item);
  }
  return fields.join(u'|');
}

// The geometry must stand before the items, since reading "TDC" is what makes the next item start
// a new list.
QString lineOf(const CWdgCombo& w, int n, int grid) {
  return geometryField("TDC", n, w.m_rect, grid) + fontAndAlign(w.m_nFontSize, w.m_nAlign) + u'|' +
         itemFields(w.m_strText, n) + u'|' + valueField("TDE", n, w.m_nState);
}

// The maximum has to stay the last value of the geometry field, where maximumOf looks for it. The
// same holds for sliders.
QString lineOf(const CWdgProgress& w, int n, int grid) {
  return geometryField("TPC", n, w.m_rect, grid) + u';' + num(asSigned(w.m_nMax)) + u'|' +
         valueField("TPP", n, asSigned(w.m_nValue));
}

QString lineOf(const CWdgSlider& w, int n, int grid) {
  return geometryField("TSC", n, w.m_rect, grid) + u';' + num(asSigned(w.m_nMax)) + u'|' +
         valueField("TSE", n, w.m_nState) + u'|' + valueField("TSP", n, asSigned(w.m_nValue));
}

QString lineOf(const CWdgImage& w, int n, int grid) {
  return geometryField("TIC", n, w.m_rect, grid) + u'|' + quotedField(QStringLiteral("TIS"), n, LedName(w.m_nImage));
}

// Writes the used slots of one array in slot order; an id of -1 marks a free slot. The written
// number is the slot plus 1, not a running count, so with slots 0 and 2 in use the lines carry 1
// and 3 and the widgets return to their own slots. The section comment waits for the first used
// slot, so a kind without widgets leaves no heading.
template <class Records>
void appendKind(QString& text, const Records& records, int kind, bool withComments, int grid) {
  bool commentDue = withComments;
  for (size_t slot = 0; slot < records.size(); ++slot) {
    if (records[slot].m_nId == -1) continue;
    if (commentDue) {
      text += QStringLiteral("//") + SectionName(kind) + kLineEnd;
      commentDue = false;
    }
    text += kLinePrefix + lineOf(records[slot], static_cast<int>(slot) + 1, grid) + kLineEnd;
  }
}

// ---------------------------------------------------------------- reading

// Blanks and a sign, then digits up to the first other character; 0 without
// digits. Values beyond 32 bits stop at the limits.
std::int32_t decimalValue(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    // The cap keeps a long run of digits from overflowing 64 bits, yet lies beyond both limits, so
    // the clamp below still ends at a limit: "99999999999" is held at 4294967296 and returned as
    // 2147483647.
    value = std::min<std::int64_t>(value * 10 + (text[i].unicode() - u'0'), std::int64_t{1} << 32);
  }
  if (negative) value = -value;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                             std::numeric_limits<std::int32_t>::max()));
}

// The hex digits at the start of a colour; 0 without any, all bits set past
// 32 bits.
std::uint32_t hexValue(const QString& text) {
  std::uint64_t value = 0;
  for (const QChar ch : text) {
    const int digit = QStringLiteral("0123456789abcdef").indexOf(ch.toLower());
    if (digit < 0 || ch.unicode() > 0x7F) break;
    // Capping at each digit keeps the product within 64 bits: "1FFFFFFFF" ends as 0xFFFFFFFF.
    value = std::min<std::uint64_t>(value * 16 + static_cast<std::uint64_t>(digit), 0xFFFFFFFFull);
  }
  return static_cast<std::uint32_t>(value);
}

// One field of a line with its marker: the first "=", else the first quote.
struct Field {
  // A reference, so the string must outlive the Field; in parseLine the loop variable does.
  const QString& text;
  qsizetype marker;

  QString key() const { return text.left(marker); }
  QString afterMarker() const { return text.mid(marker + 1); }
  // Between the marker and the field's last character.
  QString quoted() const {
    // For TBT1"Go" the size is 8 and the marker 4, which leaves 2 characters. An empty pair of
    // quotes gives 0, and a field cut off right after its marker gives -1; both read as empty
    // text.
    const qsizetype length = text.size() - marker - 2;
    return length > 0 ? text.mid(marker + 1, length) : QString();
  }
  std::int32_t number() const { return decimalValue(afterMarker()); }
  // The last character as a digit, so "12" reads 2.
  int state() const {
    // The text holds at least its marker, so back() has a character to return. A field that ends
    // in its marker reads 0.
    const QChar last = text.back();
    return last >= u'0' && last <= u'9' ? last.unicode() - u'0' : 0;
  }
  std::uint32_t colour() const { return hexValue(quoted()); }
  bool keyHolds(const char* part) const { return key().contains(QLatin1String(part)); }
};

// The slot a line's first keyed field names: its key without "ON", "OFF",
// "TX" and "BK", from the fourth character on, less 1.
std::int64_t slotOf(const Field& field) {
  // "TCTOFF3" becomes "TCT3", then "3", then slot 2. A key without a number gives -1, which
  // parseLine rejects.
  QString key = field.key();
  for (const char* mark : {"ON", "OFF", "TX", "BK"}) key.remove(QLatin1String(mark));
  return std::int64_t{decimalValue(key.mid(3))} - 1;
}

// Returns the kind by the first two letters, as position plus 1, or 0 for a field that belongs to
// no kind.
int kindOfPrefix(const QString& field) {
  static const std::array<QString, 8> kPrefixes = {
      QStringLiteral("TB"), QStringLiteral("TC"), QStringLiteral("TL"), QStringLiteral("TE"),
      QStringLiteral("TD"), QStringLiteral("TP"), QStringLiteral("TS"), QStringLiteral("TI")};
  for (size_t i = 0; i < kPrefixes.size(); ++i) {
    if (field.startsWith(kPrefixes[i])) return static_cast<int>(i) + 1;
  }
  return 0;
}

// Stores one field in the record at its slot. parseLine makes a new reader for each field, so
// whatever must last from field to field, such as the start of a drop-down list, is kept in the
// document. The slot must already be checked against the kind's array, because the arrays are
// indexed here without a further test.
class LineReader {
 public:
  LineReader(CHMIDesignerDoc& document, int slot) : m_doc(document), m_slot(static_cast<size_t>(slot)) {}

  void apply(int kind, const Field& field) {
    const QString key3 = field.text.left(3);
    const auto is = [&key3](const char* key) { return key3 == QLatin1String(key); };
    switch (kind) {
      case kKindButton: {
        CWdgButton& w = m_doc.m_aButtons[m_slot];
        // geometry() places the widget and hands back what follows the four coordinates, here the
        // font size. With no fifth value that is an empty string, and the size becomes 0.
        if (is("TBC")) w.m_nFontSize = static_cast<std::uint32_t>(decimalValue(geometry(field, w)));
        if (is("TBT")) w.m_strText = field.quoted();
        if (is("TBF")) w.m_clrBack = field.colour();
        if (is("TBE")) w.m_nState = field.state();
        break;
      }
      case kKindTgButton: {
        CWdgTgButton& w = m_doc.m_aTgButtons[m_slot];
        if (is("TCC")) w.m_nFontSize = static_cast<std::uint32_t>(decimalValue(geometry(field, w)));
        if (is("TCT") && field.keyHolds("OFF")) w.m_astrText[0] = field.quoted();
        if (is("TCT") && field.keyHolds("ON")) w.m_astrText[1] = field.quoted();
        if (is("TCF") && field.keyHolds("OFF")) w.m_aclrBack[0] = field.colour();
        if (is("TCF") && field.keyHolds("ON")) w.m_aclrBack[1] = field.colour();
        if (is("TCE")) w.m_nState = field.state();
        break;
      }
      case kKindLabel: {
        CWdgLabel& w = m_doc.m_aLabels[m_slot];
        if (is("TLC")) fontAndAlign(geometry(field, w), w);
        if (is("TLT")) w.m_strText = field.quoted();
        if (is("TLF") && field.keyHolds("BK")) w.m_clrBack = field.colour();
        if (is("TLF") && field.keyHolds("TX")) w.m_clrText = field.colour();
        break;
      }
      case kKindEdit: {
        CWdgEdit& w = m_doc.m_aEdits[m_slot];
        if (is("TEC")) fontAndAlign(geometry(field, w), w);
        if (is("TET")) w.m_strText = field.quoted();
        if (is("TEE")) w.m_nState = field.state();
        break;
      }
      case kKindCombo: {
        CWdgCombo& w = m_doc.m_aCombos[m_slot];
        if (is("TDC")) {
          fontAndAlign(geometry(field, w), w);
          // Set on the geometry field so that reading a line again replaces the items already in
          // the record instead of adding to them.
          m_doc.m_bComboListStart = true;
        }
        if (is("TDT")) addItem(field.quoted(), w);
        if (is("TDE")) w.m_nState = field.state();
        break;
      }
      case kKindProgress: {
        CWdgProgress& w = m_doc.m_aProgress[m_slot];
        if (is("TPC")) {
          geometry(field, w);
          w.m_nMax = maximumOf(field);
        }
        if (is("TPP")) w.m_nValue = static_cast<std::uint32_t>(field.number());
        break;
      }
      case kKindSlider: {
        CWdgSlider& w = m_doc.m_aSliders[m_slot];
        if (is("TSC")) {
          geometry(field, w);
          w.m_nMax = maximumOf(field);
        }
        if (is("TSP")) w.m_nValue = static_cast<std::uint32_t>(field.number());
        if (is("TSE")) w.m_nState = field.state();
        break;
      }
      case kKindImage: {
        CWdgImage& w = m_doc.m_aImages[m_slot];
        if (is("TIC")) geometry(field, w);
        // A name that yields a negative index leaves the record's image as it was.
        if (const int led = LedIndex(field.quoted()); is("TIS") && led >= 0) {
          w.m_nImage = static_cast<std::uint8_t>(led);
        }
        break;
      }
      default: break;
    }
  }

 private:
  // Places the record from x;y;w;h (at least four values) and returns the
  // extra values: the fifth, or the fifth and sixth joined by ";".
  template <class Widget>
  QString geometry(const Field& field, Widget& widget) {
    // With fewer than four values the record is left untouched, id included, so a slot that was
    // free stays free and is not written out again.
    const QStringList parts = platform::splitString(field.afterMarker(), QStringLiteral(";"));
    if (parts.size() < 4) return {};
    widget.m_nId = static_cast<int>(m_slot);
    widget.m_pDoc = &m_doc;
    widget.m_rect.left = decimalValue(parts[0]);
    // Adds back the grid step that geometryField took off: "20" with a step of 10 gives a top of
    // 30. The document's step must therefore be set before its text is read.
    widget.m_rect.top = wrap32(std::int64_t{decimalValue(parts[1])} + m_doc.m_snap.m_nGridStep);
    // The text holds width and height while the record holds edges, so left and top have to be set
    // before right and bottom.
    widget.m_rect.right = wrap32(std::int64_t{widget.m_rect.left} + decimalValue(parts[2]));
    widget.m_rect.bottom = wrap32(std::int64_t{widget.m_rect.top} + decimalValue(parts[3]));
    if (parts.size() == 4) return {};
    // "10;20;100;25;12;1" returns "12;1", which fontAndAlign splits again; values after the sixth
    // are ignored.
    return parts.size() > 5 ? parts[4] + u';' + parts[5] : parts[4];
  }

  // Font size before the first ";", the alignment (low 8 bits) after it.
  template <class Widget>
  static void fontAndAlign(const QString& extras, Widget& widget) {
    // decimalValue stops at the ";", so the extras need no cutting here. Without a ";" the
    // alignment keeps its earlier value.
    widget.m_nFontSize = static_cast<std::uint32_t>(decimalValue(extras));
    if (const qsizetype semicolon = extras.indexOf(u';'); semicolon >= 0) {
      widget.m_nAlign = static_cast<std::uint8_t>(decimalValue(extras.mid(semicolon + 1)) & 0xFF);
    }
  }

  static std::uint32_t maximumOf(const Field& field) {
    // "TPC1=0;0;100;20;50" gives 50. Without any ";" the whole field is read, and as it starts
    // with a letter the result is 0.
    return static_cast<std::uint32_t>(decimalValue(field.text.mid(field.text.lastIndexOf(u';') + 1)));
  }

  // The first item after a drop-down's geometry replaces the list, the
  // others are appended.
  void addItem(const QString& item, CWdgCombo& combo) {
    // After "Red" has replaced the list and cleared the flag, "Green" makes it "Red;Green", the
    // form that itemFields splits.
    if (m_doc.m_bComboListStart) {
      combo.m_strText = item;
      m_doc.m_bComboListStart = false;
    } else {
      combo.m_strText += u';' + item;
    }
  }

  CHMIDesignerDoc& m_doc;
  size_t m_slot;
};

void parseLine(CHMIDesignerDoc& document, QString line) {
  // The prefix has to go first, or its "=" would be taken as the marker of the first field.
  if (line.startsWith(kLinePrefix)) line.remove(0, kLinePrefix.size());
  // Set once, by the first field with a marker, and used for the rest of the line; numbers in
  // later keys are not looked at. The kind, in contrast, is worked out afresh for each field.
  std::optional<std::int64_t> slot;
  for (const QString& text : platform::splitString(line, QStringLiteral("|"))) {
    qsizetype marker = text.indexOf(u'=');
    if (marker < 0) marker = text.indexOf(u'"');
    // Text without a marker is passed over, which is also how section comments such as "//Buttons"
    // drop out.
    if (marker < 0) continue;
    const Field field{text, marker};
    if (!slot) slot = slotOf(field);
    const int kind = kindOfPrefix(text);
    // A slot outside the kind's own array (a hand-edited or damaged line)
    // skips the field.
    if (kind == 0 || *slot < 0 || *slot >= SlotsOfKind(kind)) continue;
    LineReader(document, static_cast<int>(*slot)).apply(kind, field);
  }
}

}  // namespace

// Returns an empty string for a kind outside the known range.
QString SectionName(int kind) {
  return kind >= kFirstKind && kind <= kLastKind ? QString::fromLatin1(kSectionNames[static_cast<size_t>(kind - 1)])
                                                 : QString();
}

// The order of these calls is the order of the sections in the text; a slot's number depends on
// its own array alone.
QString GenerateScreenText(const CHMIDesignerDoc& document, bool withComments) {
  const int grid = document.m_snap.m_nGridStep;
  QString text;
  appendKind(text, document.m_aButtons, kKindButton, withComments, grid);
  appendKind(text, document.m_aTgButtons, kKindTgButton, withComments, grid);
  appendKind(text, document.m_aLabels, kKindLabel, withComments, grid);
  appendKind(text, document.m_aEdits, kKindEdit, withComments, grid);
  appendKind(text, document.m_aCombos, kKindCombo, withComments, grid);
  appendKind(text, document.m_aProgress, kKindProgress, withComments, grid);
  appendKind(text, document.m_aSliders, kKindSlider, withComments, grid);
  appendKind(text, document.m_aImages, kKindImage, withComments, grid);
  return text;
}

// Reads into the document as it stands: nothing is cleared first, so slots that the text does not
// name keep their contents.
void ParseScreenText(CHMIDesignerDoc& document, const QString& text) {
  for (const QString& line : platform::splitString(text, kLineEnd)) {
    if (!line.isEmpty()) parseLine(document, line);
  }
}

}  // namespace screendesigner
