#pragma once
// The parameter grid of a QTV or ZRB/YKD controller: one row per parameter
// of every axis set, headed "<set>P<parameter>", with the value and the
// parameter's help text. Sets are added and removed as a whole.

#include "documents/RegisterGridView.h"
#include "platform/docview/Menus.h"

#include <QStringList>

namespace documents {

class CParameterDoc;

inline constexpr int ID_ADD_PARAMETER_SET = 32821;
inline constexpr int ID_REMOVE_PARAMETER_SET = 32822;
inline constexpr unsigned IDS_PARAMETER_FILE_MISSING = 10047;
// The shade of every second set.
inline constexpr grid::COLORREF kSetShade = grid::RGB(225, 255, 252);
inline constexpr int kMaxParameterSets = 8;

// The menu of the parameter documents: the document menu with Edit > Add
// and Remove Parameterset.
platform::MenuDefinition ParameterDocumentMenu();

class CParameterView : public CGridDocumentView {
  Q_OBJECT
 public:
  explicit CParameterView(QWidget* parent = nullptr);

  QStringList m_astrValues;  // the value texts of the first fill
  QStringList m_astrHelp;    // help blocks of the document or name file
  // Parameter rows of one set; the transfer engines read it with m_pGrid.
  int m_nParameterSets = 0;

  void OnInitialUpdate() override;
  void OnAddParameterSet();
  void OnRemoveParameterSet();
  // Reads the parameter-name file of the current family into the lists;
  // false when it cannot be read.
  bool LoadParameterFile();

  // Column 1 of every parameter row, and column 2 of the first set's rows.
  QStringList ValueTexts() const;
  QStringList CommentTexts() const;
  int SetCount() const;

 protected:
  bool AcceptEdit(int row, int col) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void registerCommands();
  bool takeLists(CParameterDoc& document, bool received);
  void fillRows();
  void writeParameterRow(int row, int set, int parameter, const QString& value, const QString& help);
  bool makeComboCells(int set);

  QStringList m_helpTexts;  // one text per help block
};

}  // namespace documents
