#pragma once
// The editor of a QTV or ZRB/YKD program: a grid with one row per program
// line (line number, program text, multi-line comment), a box listing the
// jump labels, row insertion and deletion that keep comments with their
// rows, undo and redo of row and cell changes, the grid font and printing.

#include "documents/ProgramRun.h"
#include "grid/GridCtrl.h"
#include "grid/GridPolicy.h"
#include "link/JobReplyReceiver.h"
#include "platform/docview/View.h"

#include <QComboBox>
#include <QFont>
#include <QMap>
#include <QPointer>

#include <deque>
#include <memory>

class CTavriloCommDoc;
class CDlgSuchen;

namespace documents {
class AppRunServices;
class CVarWatch;
}  // namespace documents

namespace platform {
class MdiChildFrame;
class MdiFrame;
}  // namespace platform

// One undo or redo record.
struct sUnDo {
  int nRow = 0;
  int nCol = 0;
  unsigned char nKind = 0;
  QString strText;
  QString strComment;
  // An insertion in the comment column that appended a row to hold the
  // last comment: undoing it removes that row again.
  bool bRowAppended = false;
};

inline constexpr unsigned char UNDO_ROW_DELETED = 0;
inline constexpr unsigned char UNDO_ROW_INSERTED = 1;
inline constexpr unsigned char UNDO_CELL_EDITED = 2;

// Newest first, at most 50 records: the oldest goes when a 51st comes.
class UndoList {
 public:
  static constexpr std::size_t kMaxRecords = 50;
  void Add(sUnDo record);
  // Takes the newest record away.
  sUnDo Take();
  bool IsEmpty() const { return m_records.empty(); }
  std::size_t Size() const { return m_records.size(); }
  const sUnDo& Newest() const { return m_records.front(); }

 private:
  std::deque<sUnDo> m_records;
};

// The program grid's rules: ZRB/YKD program lines hold at most 32
// characters, a paste inserts program rows, row headings are line numbers.
class ProgramGridPolicy : public grid::GridPolicy {
 public:
  int MaxTextLength(int row, int col) const override;
  bool PasteInsertsRows() const override { return true; }
  bool RenumbersRowHeadings() const override { return true; }
};

class CTavriloCommView : public platform::View, public grid::IGridOwner, public comlink::JobReplyReceiver {
  Q_OBJECT
 public:
  static constexpr int kGridId = 100;
  static constexpr int kLabelBoxId = 999;
  static constexpr int kMaxZrbLineLength = 32;
  static constexpr grid::COLORREF kLongLineColour = 0xC2FF;
  static constexpr grid::COLORREF kMarkColour = 255;  // breakpoint, program error

  CTavriloCommView();
  ~CTavriloCommView() override;

  void OnInitialUpdate() override;

  grid::LRESULT OnGridNotify(int controlId, grid::NMHDR* header) override;
  const grid::GridPolicy* GetGridPolicy(int controlId) const override;

  // Row insertion: count rows (2 or more fill a new grid), before row (-1
  // appends with append set); with the comment column given, the comments
  // from row on move down one row instead.
  void InsertRows(int count, int col, int row, bool append);
  // Row deletion; with the comment column given, the comments below row
  // move up one row instead. False when nothing was changed (the row or
  // column is not valid, the row is being edited, or it is the only row).
  bool DeleteRow(int row, int col);

  void OnInsertRow();
  void OnDeleteRow();
  void OnEditUndo();
  void OnEditRedo();
  void OnViewFont();
  void OnEditFind();
  void OnFilePrint();
  void OnFilePrintPreview();

  // The program column of rows 1 to the last, and the non-empty comments.
  QStringList ProgramLines() const;
  QMap<int, QString> Comments() const;
  // The label of every label line ("*" first), rows in order.
  QStringList Labels() const;
  void RefillLabels();
  void OnLabelChosen(int index);
  void ApplyFont(const QFont& font);
  // The find window replaced text in a cell: recorded and checked as an edit.
  void OnCellReplaced(int row, int col, const QString& oldText);

  // --- running the program on the controller ---------------------------------
  // UM_COMTHREAD_JOB: the run's replies, also "AUSF_START_PROG_SEND" from
  // the transfer engine.
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;
  // Variables (32859): opens or shows the variable watch.
  void OnVariables();
  documents::ProgramRunChain& Run() { return *m_run; }

  grid::CGridCtrl* m_pGrid = nullptr;  // child widget, owned by this view
  platform::MdiFrame* m_pMainFrame = nullptr;
  QPointer<platform::MdiChildFrame> m_pOwnFrame;
  QComboBox* m_wndLabels = nullptr;
  int m_nLabelSel = 0;
  CTavriloCommDoc* m_pDoc = nullptr;
  QPointer<documents::CVarWatch> m_pVarWatch;
  QPointer<CDlgSuchen> m_pFindDialog;
  QFont m_font;
  UndoList m_aUndo;
  UndoList m_aRedo;
  QString m_strEditStart;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void RegisterCommands();
  void CreateGrid();
  void FillLines();
  void FillComments();
  void MarkLongLine(int row);
  void MarkModified();
  void RenumberHeadings(int fromRow);
  bool IsOwnWidget(const QObject* object) const;
  bool IsZrb() const;
  void ShiftCommentsDown(int row);
  void ShiftCommentsUp(int row);
  // Whether an insertion in column col appended a row (the grid had
  // rowsBefore rows) to hold the last comment.
  bool AppendedForComment(int col, int rowsBefore) const;
  // Removes the last row when it holds neither program nor comment.
  void RemoveEmptyLastRow();
  bool IsCommentCell(int row, int col) const;
  void SetComment(int row, const QString& text);
  void ApplyInverse(sUnDo record, UndoList& other, bool redo);
  bool HandleKey(QKeyEvent* event);
  void LayoutChildren();

  ProgramGridPolicy m_policy;
  // The run and debug chain over the grid (halt shown and run state are
  // its m_bHaltShown and m_strRunState).
  class RunGrid;
  std::unique_ptr<RunGrid> m_runGrid;
  std::unique_ptr<documents::AppRunServices> m_runServices;
  std::unique_ptr<documents::ProgramRunChain> m_run;
};
