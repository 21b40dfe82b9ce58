#pragma once
// The label box of the program editors: a drop-down list that refills
// itself each time it opens.

#include <QComboBox>

#include <functional>
#include <utility>

namespace documents {

class LabelBox : public QComboBox {
 public:
  LabelBox(QWidget* parent, std::function<void()> beforePopup)
      : QComboBox(parent), m_beforePopup(std::move(beforePopup)) {}
  void showPopup() override {
    m_beforePopup();
    QComboBox::showPopup();
  }

 private:
  std::function<void()> m_beforePopup;
};

}  // namespace documents
