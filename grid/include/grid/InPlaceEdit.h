#pragma once
// The editors a cell opens over itself: a single-line edit for plain cells, a
// drop-down list for option cells and a multi-line edit for comment cells.
// Each starts with the cell's text and the key that started the edit, ends on
// Tab, Enter, Esc, a navigation key or the loss of the focus, tells the grid
// once with GVN_ENDLABELEDIT (the ending key in the item's data word) and then
// closes and deletes itself.

#include "grid/GridTypes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace grid {

class GridCore;

inline constexpr unsigned ES_LEFT = 0x0;
inline constexpr unsigned ES_CENTER = 0x1;
inline constexpr unsigned ES_RIGHT = 0x2;

// What every in-place editor offers the grid.
class InPlaceEditor {
 public:
  virtual ~InPlaceEditor() = default;
  virtual void EndEdit() = 0;
  // The grid goes away: the editor closes without telling it.
  void Detach() { m_pGrid = nullptr; }
  unsigned GetLastKey() const { return m_nLastChar; }

 protected:
  InPlaceEditor(GridCore* grid, int id, int row, int col, const QString& initialText)
      : m_pGrid(grid), m_nID(id), m_nRow(row), m_nCol(col), m_sInitText(initialText) {}
  // Sends the end-of-edit notification once and closes the editor.
  void FinishEdit(QWidget* editor, const QString& text);
  // The key that ends the edit; the focus goes back to the grid.
  void EndWithKey(unsigned key, KeyModifiers modifiers);
  // Widens an editor to the wanted width, never past the grid's client edge.
  static void WidenTo(QWidget* editor, int wanted);

  GridCore* m_pGrid;
  int m_nID;
  int m_nRow;
  int m_nCol;
  QString m_sInitText;
  unsigned m_nLastChar = 0;
  KeyModifiers m_lastModifiers;
  bool m_bExiting = false;
};

class CInPlaceEdit : public QLineEdit, public InPlaceEditor {
  Q_OBJECT
 public:
  CInPlaceEdit(GridCore* grid, const CRect& rect, unsigned alignment, int id, int row, int col,
               const QString& initialText, unsigned firstChar);
  void EndEdit() override;
  // A typed character as the editor's own typing takes it.
  void TypeChar(unsigned ch);
  // Pastes the clipboard's first line, cut to the room the length limit leaves.
  void PasteFromClipboard();
  int GetLengthLimit() const { return m_nLimit; }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Grow();
  int m_nLimit;
  bool m_bExitOnArrows;
};

class CInPlaceMultiLine : public QPlainTextEdit, public InPlaceEditor {
  Q_OBJECT
 public:
  CInPlaceMultiLine(GridCore* grid, const CRect& rect, unsigned style, int id, int row, int col,
                    const QString& initialText, unsigned firstChar);
  void EndEdit() override;
  // The text with CR LF line breaks, as the cell keeps it.
  QString GetText() const;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Grow();
  bool m_bKeyDownSeen = false;
};

class CInPlaceList : public QComboBox, public InPlaceEditor {
  Q_OBJECT
 public:
  CInPlaceList(GridCore* grid, const CRect& rect, unsigned style, int id, int row, int col, const QStringList& options,
               const QString& initialText, unsigned firstChar);
  void EndEdit() override;
  // The width the drop-down gets: the widest option plus a scroll bar and a
  // digit, at most 200 pixels.
  static int GetCorrectDropWidth(const QStringList& options, const QFont& font);
  void hidePopup() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QString CurrentText() const;
  unsigned m_dwStyle;
};

// Pastes the clipboard into an open editor that has an edit field; false for
// an editor without one.
bool PasteIntoEditor(QWidget* editor);

}  // namespace grid
