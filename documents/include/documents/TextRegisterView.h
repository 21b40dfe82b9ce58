#pragma once
// The text-register grid: one row per register, headed by its number, with
// the register's text (at most 40 characters typed) and a comment.

#include "documents/RegisterGridView.h"

#include "grid/GridPolicy.h"

#include <QStringList>

namespace documents {

inline constexpr int kTextRegisterLength = 40;

// Column 1 holds at most 40 characters.
class TextRegisterPolicy : public grid::GridPolicy {
 public:
  int MaxTextLength(int row, int col) const override;
};

class CTextRegisterView : public CGridDocumentView {
  Q_OBJECT
 public:
  explicit CTextRegisterView(QWidget* parent = nullptr);

  void OnInitialUpdate() override;
  const grid::GridPolicy* GetGridPolicy(int controlId) const override;


 protected:
  bool OnGridKey(const QKeyEvent& key) override;
  bool TakesKey(const QKeyEvent& key) const override { return IsRegisterKey(key); }
  // Texts read from the left.
  unsigned ValueFormat() const override { return kFormatLeft; }

 private:
  TextRegisterPolicy m_policy;
};

}  // namespace documents
