// A program cell half typed in a QTV program window, as the user meets it in
// the whole program: minimising the main window, or another application's
// window coming to the front, leaves the cell's edit open as typed, and the
// next key goes on from there; a click elsewhere in the program still ends
// the edit with what was typed. In both languages.

#include "ProgramSendFixture.h"

#include "documents/ProgramView.h"
#include "grid/GridCtrl.h"
#include "grid/InPlaceEdit.h"
#include "platform/docview/MdiChildFrame.h"
#include "shell/ShellIds.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// How the main window loses the keyboard to the window system.
enum class Away { Minimise, OtherWindow };

struct Case {
  const char* name;
  int language;
  Away away;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ProgramEditKeepsTest : public apptest::ProgramFixture, public testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    start(apptest::kQtv.controllerType, apptest::kQtv.fake);
    if (HasFatalFailure()) return;
    platform::StringTable::instance().setLanguage(GetParam().language);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    ASSERT_TRUE(frame->ExecuteCommand(shell::ID_FILE_NEW_PROGRAM));
    ASSERT_TRUE(testsupport::waitFor([&] { return programView() != nullptr; }));
    view = programView();
    QWidget* grid = view->m_pGrid->GetWindow();
    ASSERT_TRUE(testsupport::waitFor([&] {
      QWidget* focus = QApplication::focusWidget();
      return focus && (focus == grid || grid->isAncestorOf(focus));
    }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
  }

  CTavriloCommView* programView() const {
    for (platform::MdiChildFrame* child : frame->MdiChildren()) {
      if (auto* program = qobject_cast<CTavriloCommView*>(child->GetActiveView())) return program;
    }
    return nullptr;
  }

  // Keys as the keyboard gives them: to whatever has the focus.
  static void type(const QString& text) {
    for (const QChar c : text) {
      QWidget* focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr);
      QTest::keyClicks(focus, QString(c));
    }
  }

  grid::CInPlaceEdit* editor() const { return view->m_pGrid->GetWindow()->findChild<grid::CInPlaceEdit*>(); }

  // The main window loses the keyboard to the window system and gets it
  // back.
  void goAwayAndBack(Away away) {
    QWidget elsewhere;  // another application's window
    if (away == Away::Minimise) {
      frame->showMinimized();
      ASSERT_TRUE(testsupport::waitFor([&] { return frame->isMinimized(); }));
    }
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    if (away == Away::Minimise) frame->showNormal();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  }

  QPointer<CTavriloCommView> view;
};

TEST_P(ProgramEditKeepsTest, TheHalfTypedRowGoesOnAfterTheWindowCameBack) {
  type(QStringLiteral("1A1000 P20R"));
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(editor()->text(), "1A1000 P20R");
  goAwayAndBack(GetParam().away);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(testsupport::waitFor([&] { return editor() && QApplication::focusWidget() == editor(); }))
      << "the edit is open and has the keyboard again";
  EXPECT_EQ(editor()->selectedText(), "");
  type(QStringLiteral("X"));
  EXPECT_EQ(editor()->text(), "1A1000 P20RX");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(view->m_pGrid->GetItemText(1, 1), "1A1000 P20RX");
}

// Back in the window, a click elsewhere in the program (the label box above
// the program) ends the edit with what was typed.
TEST_P(ProgramEditKeepsTest, AClickElsewhereInTheProgramEndsTheEdit) {
  type(QStringLiteral("1A1000 P20R"));
  ASSERT_NE(editor(), nullptr);
  goAwayAndBack(GetParam().away);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(testsupport::waitFor([&] { return editor() && QApplication::focusWidget() == editor(); }));
  auto* labels = view->findChild<QComboBox*>(QString::number(CTavriloCommView::kLabelBoxId));
  ASSERT_NE(labels, nullptr);
  QTest::mouseClick(labels, Qt::LeftButton, Qt::NoModifier, labels->rect().center());
  ASSERT_TRUE(testsupport::waitFor([&] { return editor() == nullptr; }));
  EXPECT_EQ(view->m_pGrid->GetItemText(1, 1), "1A1000 P20R");
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgramEditKeepsTest,
                         testing::Values(Case{"EnglishMinimised", platform::LANG_ENGLISH, Away::Minimise},
                                         Case{"GermanMinimised", platform::LANG_GERMAN, Away::Minimise},
                                         Case{"EnglishOtherWindow", platform::LANG_ENGLISH, Away::OtherWindow},
                                         Case{"GermanOtherWindow", platform::LANG_GERMAN, Away::OtherWindow}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
