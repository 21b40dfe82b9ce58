#pragma once
// The widget records of an operator screen. A record is either a free slot
// (m_nId -1) or a placed widget holding its own slot index; the screen
// document owns fixed arrays of them. Colours are 0x00RRGGBB (red in bits
// 16-23, the reverse of a COLORREF); only the low 24 bits carry the colour.
// Rectangles are in screen pixels at zoom 1.

#include "grid/GridTypes.h"

#include <QString>

#include <array>
#include <cstdint>

class QPainter;

namespace screendesigner {

class CHMIDesignerDoc;
using CRect = grid::CRect;

// The kind numbers every part of the designer shares: the document array,
// the palette entry and the row of every key table of the screen text.
enum WidgetKind : int {
  kKindButton = 1,
  kKindTgButton = 2,
  kKindLabel = 3,
  kKindEdit = 4,
  kKindCombo = 5,
  kKindProgress = 6,
  kKindSlider = 7,
  kKindImage = 8,
};
inline constexpr int kFirstKind = kKindButton;
inline constexpr int kLastKind = kKindImage;

// Slots in a document: 32 buttons and toggle buttons, 50 of each other kind.
constexpr int SlotsOfKind(int kind) {
  return kind == kKindButton || kind == kKindTgButton ? 32
         : kind >= kKindLabel && kind <= kKindImage   ? 50
                                                      : 0;
}
inline constexpr int kMaxSlots = 50;

// Widget states: invisible, disabled, enabled.
inline constexpr int kStateInvisible = 0;
inline constexpr int kStateDisabled = 1;
inline constexpr int kStateEnabled = 2;

// Text alignment of labels, edit fields and drop-downs.
inline constexpr std::uint8_t kAlignCentre = 0;
inline constexpr std::uint8_t kAlignLeft = 1;
inline constexpr std::uint8_t kAlignRight = 2;

// The LED images: index 0-5 names "LED_GN_OFF" ... "LED_RD_ON".
inline constexpr int kLedCount = 6;
// The screen-text name of an LED index; empty outside 0-5.
QString LedName(int index);
// The index of an LED name (compared exactly), or -1.
int LedIndex(const QString& name);

class CWdgButton {
 public:
  CWdgButton() = default;
  CWdgButton(const CWdgButton&) = default;
  // Copies every field but the owner, which stays the target's.
  CWdgButton& operator=(const CWdgButton& other);
  // Equal records (owner included) look the same.
  bool operator==(const CWdgButton&) const = default;
  void Draw(QPainter& painter) const;

  CHMIDesignerDoc* m_pDoc = nullptr;
  int m_nId = -1;
  int m_nState = kStateEnabled;
  CRect m_rect;
  std::uint32_t m_nFontSize = 18;
  QString m_strText = QStringLiteral("Btn");
  std::uint32_t m_clrBack = 0xC0C0C0;
};

class CWdgTgButton {
 public:
  CWdgTgButton() = default;
  CWdgTgButton(const CWdgTgButton&) = default;
  // Copies every field but the owner, which stays the target's.
  CWdgTgButton& operator=(const CWdgTgButton& other);
  bool operator==(const CWdgTgButton&) const = default;
  void Draw(QPainter& painter) const;

  CHMIDesignerDoc* m_pDoc = nullptr;
  std::uint8_t m_bOn = 0;
  int m_nId = -1;
  int m_nState = kStateEnabled;
  CRect m_rect;
  std::uint32_t m_nFontSize = 18;
  std::array<QString, 2> m_astrText = {QStringLiteral("Off"), QStringLiteral("On")};
  std::array<std::uint32_t, 2> m_aclrBack = {0xC0C0C0, 0xC0C0C0};
};

class CWdgLabel {
 public:
  CWdgLabel() = default;
  CWdgLabel(const CWdgLabel&) = default;
  // Copies every field but the owner, which stays the target's.
  CWdgLabel& operator=(const CWdgLabel& other);
  bool operator==(const CWdgLabel&) const = default;
  void Draw(QPainter& painter) const;

  CHMIDesignerDoc* m_pDoc = nullptr;
  int m_nId = -1;
  CRect m_rect;
  std::uint32_t m_nFontSize = 18;
  std::uint8_t m_nAlign = kAlignCentre;
  QString m_strText = QStringLiteral("Label");
  std::uint32_t m_clrBack = 0xFFFFFF;
  std::uint32_t m_clrText = 0x000000;
};

// The fields an edit field and a drop-down share.
struct TextFieldRecord {
  CHMIDesignerDoc* m_pDoc = nullptr;
  int m_nId = -1;
  int m_nState = kStateEnabled;
  CRect m_rect;
  std::uint32_t m_nFontSize = 18;
  std::uint8_t m_nAlign = kAlignCentre;
  QString m_strText;

  bool operator==(const TextFieldRecord&) const = default;
};

class CWdgEdit : public TextFieldRecord {
 public:
  CWdgEdit() { m_strText = QStringLiteral("Edit"); }
  CWdgEdit(const CWdgEdit&) = default;
  // Copies every field but the owner, which stays the target's.
  CWdgEdit& operator=(const CWdgEdit& other);
  bool operator==(const CWdgEdit&) const = default;
  void Draw(QPainter& painter) const;
};

// A drop-down list: m_strText holds the items joined by ";", the first one
// being the item shown.
class CWdgCombo : public TextFieldRecord {
 public:
  CWdgCombo() { m_strText = QStringLiteral("Combo"); }
  CWdgCombo(const CWdgCombo&) = default;
  // Copies every field but the owner, which stays the target's.
  CWdgCombo& operator=(const CWdgCombo& other);
  bool operator==(const CWdgCombo&) const = default;
  void Draw(QPainter& painter) const;
};

class CWdgProgress {
 public:
  CWdgProgress() = default;
  CWdgProgress(const CWdgProgress&) = default;
  // Copies every field but the owner, which stays the target's.
  CWdgProgress& operator=(const CWdgProgress& other);
  bool operator==(const CWdgProgress&) const = default;
  void Draw(QPainter& painter) const;

  CHMIDesignerDoc* m_pDoc = nullptr;
  int m_nId = -1;
  CRect m_rect;
  std::uint32_t m_nValue = 25;
  std::uint32_t m_nMax = 100;
};

class CWdgSlider {
 public:
  CWdgSlider() = default;
  CWdgSlider(const CWdgSlider&) = default;
  // Copies every field but the owner, which stays the target's.
  CWdgSlider& operator=(const CWdgSlider& other);
  bool operator==(const CWdgSlider&) const = default;
  void Draw(QPainter& painter) const;

  CHMIDesignerDoc* m_pDoc = nullptr;
  int m_nId = -1;
  int m_nState = kStateEnabled;
  CRect m_rect;
  std::uint32_t m_nValue = 25;
  std::uint32_t m_nMax = 100;
};

// An LED picture; all records share one set of the six LED icons.
class CWdgImage {
 public:
  CWdgImage() = default;
  CWdgImage(const CWdgImage&) = default;
  // Copies every field but the owner, which stays the target's.
  CWdgImage& operator=(const CWdgImage& other);
  bool operator==(const CWdgImage&) const = default;
  void Draw(QPainter& painter) const;

  CHMIDesignerDoc* m_pDoc = nullptr;
  int m_nId = -1;
  std::uint8_t m_nImage = 0;
  CRect m_rect;
};

}  // namespace screendesigner
