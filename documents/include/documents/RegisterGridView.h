#pragma once
// What the parameter, register and text-register views share: a grid that
// fills the view, takes its focus and prints; every key pressed in the grid
// or its in-place editor passes the view first; the register numbering of
// the register grids and their row insertion and deletion.

#include "grid/GridCtrl.h"
#include "grid/GridTypes.h"
#include "platform/docview/View.h"

#include <QStringList>

#include <functional>
#include <initializer_list>

class QKeyEvent;

namespace documents {

// Cell formats of the document grids.
inline constexpr unsigned kFormatLeft =
    grid::DT_LEFT | grid::DT_VCENTER | grid::DT_SINGLELINE | grid::DT_NOPREFIX | grid::DT_END_ELLIPSIS;
inline constexpr unsigned kFormatRight = kFormatLeft | grid::DT_RIGHT;
inline constexpr unsigned kFormatCentred = kFormatLeft | grid::DT_CENTER;
inline constexpr unsigned kFormatHelp = grid::DT_VCENTER | grid::DT_WORDBREAK;
inline constexpr int kGridId = 100;

class CGridDocumentView : public platform::View, public grid::IGridOwner {
  Q_OBJECT
 public:
  explicit CGridDocumentView(QWidget* parent = nullptr);
  ~CGridDocumentView() override;

  grid::CGridCtrl* m_pGrid = nullptr;  // a child of the view

  grid::LRESULT OnGridNotify(int controlId, grid::NMHDR* header) override;

  // Register grids: the row heading of a register row (row + the first
  // register offset of the application).
  static QString RegisterNumber(int row);
  // Register grids: inserts one empty row before row, or appends one when
  // row is -1 (then it becomes the focus cell and is scrolled into view).
  void InsertRegisterRows(int count, int row, bool moveToEnd);
  // Register grids: deletes the row unless it is the only register row or
  // its value is being edited.
  void DeleteRegisterRow(int row);
  // The texts of one column in every row below the heading.
  QStringList ColumnTexts(int col) const;

 protected:
  // Makes the grid over the view; false when it could not be made.
  bool CreateGrid(int rows, int cols, bool dragDrop);
  // Writes a cell's text and format (and margin when margin >= 0).
  void SetCell(int row, int col, const QString& text, unsigned format, int margin = -1);
  // The three column widths (times the display scale); whether the user may
  // drag the column dividers. Row dividers and title tips are off.
  void SetColumnLayout(int width0, int width1, int width2, bool colSizing);
  // The horizontal display scale of the application.
  static double ScaleX();
  // Gives the parent frame a width (times the display scale), keeping its
  // height.
  void SetFrameWidth(int width);
  // Makes the font of the view's grid.
  void SetGridFont(int pointSize);
  // A parameter view's name file, read by loadNames; tells the user when it
  // cannot be read. Returns whether it was read.
  bool LoadNameFileOrSay(const std::function<bool()>& loadNames);
  // Closes the view's frame once the current event is handled (a view that
  // has nothing to show).
  void CloseFrameLater();
  // A key pressed in the grid (or its editor): true when the view used it.
  // A key alone never marks the document modified; only a change of content
  // does (an accepted cell edit, a row inserted or deleted, a set added or
  // removed).
  virtual bool OnGridKey(const QKeyEvent& key);
  // After the grid accepted an edited cell: marks the document modified.
  virtual bool AcceptEdit(int row, int col);
  // The register grids' keys: Ctrl+Y deletes, Ctrl+Enter inserts, Enter in
  // the last row appends.
  bool HandleRegisterKeys(const QKeyEvent& key);
  // Whether the view takes the key before any menu shortcut does.
  virtual bool TakesKey(const QKeyEvent& key) const;
  // The keys of HandleRegisterKeys.
  static bool IsRegisterKey(const QKeyEvent& key);
  // Offers the grid's Cut, Copy, Paste and Select All as the view's own.
  void RouteEditCommands();
  // Marks the document modified (once).
  void MarkModified();
  // The check of value cells: column 1 takes only number texts; then as
  // this class's AcceptEdit.
  bool AcceptValueEdit(int row, int col);
  // Column col of rows 1..count; rows the grid lacks take the fallback's
  // entry (or stay empty).
  QStringList LeadingTexts(int col, int count, const QStringList& fallback = {}) const;
  // A pop-up menu of the view's own commands (enabled as their updates say).
  void ShowCommandMenu(const QPoint& globalPos, std::initializer_list<int> commandIds);
  // Writes the register numbers of rows from..last.
  void RenumberRegisterRows(int from);
  // How the view aligns its value cells; inserted and appended rows take it
  // too, so that they read like the rows loaded.
  virtual unsigned ValueFormat() const;

  QSize sizeHint() const override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void registerPrintCommands();
  void watchKeysOf(QObject* object);
};

}  // namespace documents
