/*
 * Checks the dialog that asks for a program or register name: length limit, wording, size, refusal
 * of blanks, and what OK and Cancel leave in m_strName. Most tests call OnInitDialog, OnOK and
 * OnCancel directly without showing the dialog; the last one runs it modally with real key
 * strokes. Inputs such as the name, the kind and the controller type are set before OnInitDialog,
 * which fills the dialog from them.
 */
#include "documents/DlgProgName.h"

#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "shell/TavriloCommApp.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The string table is shared by the whole process, so TearDown puts German back for the tests that
// follow. The scripted dialogs record message boxes, so a refusal can be checked without anyone
// closing a box.
class DlgProgNameTest : public testing::Test {
 protected:
  void SetUp() override { platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH); }
  void TearDown() override { platform::StringTable::instance().setLanguage(platform::LANG_GERMAN); }

  CTavriloCommApp app;
  testsupport::ScriptedDialogs dialogs;
};

}  // namespace

TEST_F(DlgProgNameTest, NameIsCutToTheFamilysLimit) {
  struct Case {
    int controllerType;
    const char* proposed;
    const char* shown;
  };
  // Types 0 and 1 allow 8 characters and type 2 allows 16, so 20 letters are cut after P; a name
  // within the limit stays whole.
  for (const Case& c : {Case{0, "ABCDEFGHIJKL", "ABCDEFGH"}, Case{1, "ABCDEFGHIJKL", "ABCDEFGH"},
                        Case{2, "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"}, Case{1, "SHORT", "SHORT"}}) {
    app.m_nControllerType = c.controllerType;
    CDlgProgName dialog;
    dialog.m_strName = c.proposed;
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.m_edtName->text(), c.shown);
    EXPECT_EQ(dialog.m_edtName->maxLength(), c.controllerType == 2 ? 16 : 8);
  }
}

TEST_F(DlgProgNameTest, WordingFollowsTheKindOfName) {
  CDlgProgName program;
  program.OnInitDialog();
  EXPECT_EQ(program.windowTitle(), "Program name?");
  CDlgProgName registers;
  registers.m_bRegister = true;
  registers.OnInitDialog();
  EXPECT_EQ(registers.windowTitle(), "Register name?");
  EXPECT_EQ(registers.findChild<QLabel*>("1119")->text(), "Register name on controller:");
}

// A window manager draws a resize handle (a bar with grips) below the
// buttons of a dialog that can be resized; the dialog is fixed, wide enough
// for its title and its texts in either language.
TEST_F(DlgProgNameTest, IsFixedAndFitsItsTexts) {
  // Two languages and two kinds of name give four layouts, each with its own text widths.
  for (const int language : {platform::LANG_ENGLISH, platform::LANG_GERMAN}) {
    platform::StringTable::instance().setLanguage(language);
    for (const bool registerName : {false, true}) {
      CDlgProgName dialog;
      dialog.m_bRegister = registerName;
      dialog.OnInitDialog();
      EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << language << registerName;
      EXPECT_GE(dialog.width(), platform::WidthForTitle(&dialog));
      EXPECT_GE(dialog.width(), dialog.sizeHint().width());
      EXPECT_GE(dialog.height(), dialog.sizeHint().height());
    }
  }
}

// A blank is refused in the middle, at the end and at the start alike; nothing is trimmed.
TEST_F(DlgProgNameTest, NameWithABlankIsRefused) {
  for (const char* typed : {"MY PROG", "PROG ", " P"}) {
    // Empties the record so that the count of one below belongs to this name alone.
    dialogs.clear();
    CDlgProgName dialog;
    dialog.m_strName = "OLD";
    dialog.OnInitDialog();
    dialog.m_edtName->setText(typed);
    dialog.OnOK();
    ASSERT_EQ(dialogs.messages().size(), 1) << typed;
    EXPECT_EQ(dialogs.messages()[0].text, "The program name must not contain blanks!");
    EXPECT_EQ(dialogs.messages()[0].caption, "Error");
    // Rejected is also a QDialog's initial result, so this shows that OnOK did not accept; the
    // typed text stays for correction.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.m_edtName->text(), typed);
  }
}

TEST_F(DlgProgNameTest, OkTakesTheNameAndCancelKeepsTheCallers) {
  CDlgProgName ok;
  ok.m_strName = "OLD";
  ok.OnInitDialog();
  // An empty name is accepted and replaces the old one, without a message.
  ok.m_edtName->setText("");
  ok.OnOK();
  EXPECT_EQ(ok.result(), QDialog::Accepted);
  EXPECT_EQ(ok.m_strName, "");

  CDlgProgName cancel;
  cancel.m_strName = "OLD";
  cancel.OnInitDialog();
  cancel.m_edtName->setText("NEW");
  // Only OK copies the field to m_strName, so the caller still has "OLD".
  cancel.OnCancel();
  EXPECT_EQ(cancel.result(), QDialog::Rejected);
  EXPECT_EQ(cancel.m_strName, "OLD");
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

// The proposed name comes up selected: a name typed at once replaces it
// instead of being appended to it (the program would be stored as
// "MAINOTHE").
TEST_F(DlgProgNameTest, ANameTypedAtOnceReplacesTheProposal) {
  for (const bool registerName : {false, true}) {
    CDlgProgName dialog;
    dialog.m_strName = "MAIN";
    dialog.m_bRegister = registerName;
    // Runs once DoModal's event loop has started, since keys need an active window with the focus
    // in the name field.
    QTimer::singleShot(0, &dialog, [&dialog] {
      QWidget* focused = QTest::qWaitForWindowActive(&dialog) ? QApplication::focusWidget() : nullptr;
      if (focused != dialog.m_edtName) {
        ADD_FAILURE() << "the name field has not the focus";
        // Closes the dialog on failure; otherwise DoModal would wait for input that never comes.
        dialog.reject();
        return;
      }
      EXPECT_EQ(dialog.m_edtName->selectedText(), "MAIN");
      QTest::keyClicks(focused, "OTHER");
      // Enter in the name field has to act as OK, which ends DoModal.
      QTest::keyClick(focused, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_EQ(dialog.m_strName, "OTHER");
  }
}
