#pragma once
// The parameter grid of a WXP controller: one row per parameter, headed by
// its label (module, point, axis, "P", number, as 1.1P1), with the value
// and the parameter's help text. Sets belong to one axis of one module and
// are added and removed as a whole; every second set is shaded.

#include "documents/RegisterGridView.h"

#include <QStringList>

namespace documents {

inline constexpr unsigned IDS_ADD_PARAMETER_SET = 10871;
inline constexpr unsigned IDS_DELETE_PARAMETER_SET = 10872;
inline constexpr unsigned IDS_PARAMETER_SET_EXISTS = 10873;
inline constexpr unsigned IDS_PARAMETER_SET_PREFIX = 10874;
inline constexpr unsigned IDS_PARAMETER_SET_MISSING = 10875;
inline constexpr unsigned IDS_PARAMETER_SET_DELETED = 10876;

class CWXPParameterView : public CGridDocumentView {
  Q_OBJECT
 public:
  explicit CWXPParameterView(QWidget* parent = nullptr);

  QStringList m_astrValues;  // the value texts of the first fill
  QStringList m_astrHelp;    // help blocks of the document or name file
  QStringList m_astrLabels;  // the row labels of the first fill
  // Parameter rows of one set (the "$" headers of the help list); the WXP
  // engine compares it with the parameters per set before a send.
  int m_nParameterSets = 0;

  void OnInitialUpdate() override;
  // Edit > Add / Remove Parameterset: ask for the set, then change the grid.
  void OnAddParameterSet();
  void OnRemoveParameterSet();
  // The set's rows with the values and help texts of the name file as last
  // read (LoadParameterFile), in module and axis order (set is
  // "module.axis").
  void AddParameterSet(const QString& set, int module, int axis);
  // Deletes every row of the set.
  void RemoveParameterSet(const QString& set);
  // Reads the WXP parameter-name file into the lists (labels 1.1P1, ...);
  // false when it cannot be read.
  bool LoadParameterFile();

  // Columns 0 and 1 of every parameter row; column 2 of the first set's rows
  // (the first fill's help texts where the grid has fewer rows).
  QStringList LabelTexts() const;
  QStringList ValueTexts() const;
  QStringList CommentTexts() const;

 protected:
  bool AcceptEdit(int row, int col) override;
  // Moving about the grid changes nothing; only accepted edits and the set
  // commands mark the document modified.
  bool OnGridKey(const QKeyEvent&) override { return false; }
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void registerCommands();
  bool takeLists(class CWXPParameterDoc& document, bool received);
  void fillRows();
  void writeRow(int row, const QString& label, const QString& value, const QString& help,
                grid::COLORREF shade);
  bool isShaded(int row) const;
  void switchShade(int row);
  void reportBadLabel(int row);

  QStringList m_helpTexts;  // one text per help block of the first fill
};

}  // namespace documents
