#pragma once
// The register grid: one row per register, headed by its number, with the
// value and a free comment. Enter in the last row appends a register,
// Ctrl+Enter inserts one, Ctrl+Y deletes one.

#include "documents/RegisterGridView.h"

#include <QStringList>

#include <map>

namespace documents {

inline constexpr unsigned IDS_REGISTER_VALUE = 10017;

class CRegisterView : public CGridDocumentView {
  Q_OBJECT
 public:
  explicit CRegisterView(QWidget* parent = nullptr);

  void OnInitialUpdate() override;

  // Writes comments into the rows they name (rows the grid lacks are left).
  void ShowComments(const std::map<int, QString>& comments);

 protected:
  bool OnGridKey(const QKeyEvent& key) override;
  bool TakesKey(const QKeyEvent& key) const override { return IsRegisterKey(key); }
  bool AcceptEdit(int row, int col) override;
};

}  // namespace documents
