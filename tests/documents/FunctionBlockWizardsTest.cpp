// The function-block wizards as dialogs: their enable rules, the parameter
// dialog's name file, the sheets, the insertion into a WXP editor, and the
// position take-over through the real worker against the fake controller on
// a pseudo-terminal.

#include "documents/FunctionBlockWizards.h"
#include "documents/CodeEditor.h"
#include "documents/ParameterFiles.h"
#include "documents/WxpEditorMenus.h"
#include "documents/WxpEditorView.h"
#include "link/ComThread.h"
#include "platform/Codec.h"
#include "ProgramEditorFixture.h"
#include "shell/DisplayView.h"
#include "shell/FloatEdit.h"
#include "support/FakeController.h"
#include "support/WaitFor.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <chrono>

using namespace documents;
using namespace std::chrono_literals;
using Sci = QsciScintillaBase;

namespace documentstest {
namespace {

// Three values, one per line, for parameters 1 to 3, then the help blocks. "$1,2" opens the block
// of parameter 1 with two lines, the title and one line of text; "$2,1" has a title only, and
// parameter 3 has no block. The blanks around the lines must be trimmed by the reader.
const QByteArray kNameFile = "2000\r\n4000\r\n0\r\n$1,2\r\n  Velocity  \r\n Hz of the move\r\n$2,1\r\nRamp\r\n";

// The WXP name file of either language, in the folder the readers use.
void useWxpNameFile(const QTemporaryDir& dir, const QByteArray& bytes) {
  for (const char* name : {"D_WXP.PAR", "E_WXP.PAR"}) writeTestFile(dir, QString::fromLatin1(name), bytes);
  SetParameterNameFolder(dir.path());
}

// Base for dialogs that run without the main program. Labels are compared in English, and since
// the language and the name folder outlive a test, both are put back afterwards.
class WizardTest : public testing::Test {
 protected:
  void SetUp() override { platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH); }
  void TearDown() override {
    SetParameterNameFolder(QString());
    platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
  }
  void useNameFile(const QByteArray& bytes) { useWxpNameFile(dir, bytes); }

  testsupport::ScriptedDialogs dialogs;
  QTemporaryDir dir;
};

// ---------------------------------------------------------------------------
// Dialogs

TEST_F(WizardTest, PositioningEnablesFieldsByCommandAndCheckBox) {
  CFBPositionieren dialog;
  EXPECT_EQ(dialog.windowTitle(), "Positioning");
  EXPECT_EQ(dialog.m_cbCommand->count(), 4);
  EXPECT_EQ(dialog.m_cbCommand->itemText(3), "Free Run in Dir.  -");
  EXPECT_FALSE(dialog.m_edVelocity->isEnabled());
  EXPECT_FALSE(dialog.m_edRamp->isEnabled());
  // The check box governs velocity and ramp only. The position field follows the command instead:
  // command 2 switches it off, command 1 on again.
  dialog.m_chkChangeParameters->click();
  EXPECT_TRUE(dialog.m_edVelocity->isEnabled());
  EXPECT_TRUE(dialog.m_edRamp->isEnabled());
  EXPECT_TRUE(dialog.m_edPosition->isEnabled());
  dialog.m_cbCommand->setCurrentIndex(2);
  EXPECT_FALSE(dialog.m_edPosition->isEnabled());
  dialog.m_cbCommand->setCurrentIndex(1);
  EXPECT_TRUE(dialog.m_edPosition->isEnabled());

  dialog.m_cbCommand->setCurrentIndex(0);
  dialog.m_cbAxis->setCurrentIndex(1);
  dialog.m_edPosition->setText("500");
  dialog.accept();
  // Axis index 1 is axis 2, hence 1.2 in each part. The ticked parameters are written first with
  // their defaults, then the move, where the typed 500 becomes +500.
  EXPECT_EQ(dialog.m_strResult, "1.2P14S2000 1.2P15S4000 1.2+500 H\r\n");
}

TEST_F(WizardTest, ReferenceRunCheckBoxesEnableTheirFields) {
  CFBReferenz dialog;
  EXPECT_EQ(dialog.m_cbCommand->count(), 18);
  EXPECT_EQ(dialog.m_cbCommand->itemText(17), "[RCCW^I] Ref. center CCW and Ref. encoder");
  for (QWidget* field : std::initializer_list<QWidget*>{dialog.m_edMaxFrequency, dialog.m_edMinFrequency,
                                                        dialog.m_edRamp, dialog.m_edOffsetPlus,
                                                        dialog.m_edOffsetMinus})
    EXPECT_FALSE(field->isEnabled());
  // One check box opens both offset fields and leaves the ramp alone. In the result only the two
  // offsets therefore stand before the run itself.
  dialog.m_chkChangeOffset->click();
  EXPECT_TRUE(dialog.m_edOffsetPlus->isEnabled());
  EXPECT_TRUE(dialog.m_edOffsetMinus->isEnabled());
  EXPECT_FALSE(dialog.m_edRamp->isEnabled());
  dialog.accept();
  EXPECT_EQ(dialog.m_strResult, "1.1P11S0 1.1P12S0 1.1R- H\r\n");
}

TEST_F(WizardTest, RegisterOperandFieldFollowsTheFunction) {
  CFBRegister dialog;
  EXPECT_EQ(dialog.m_cbFunction->count(), 7);
  dialog.m_rbRegister->click();
  dialog.m_edValue->setText("5");
  // accept() leaves the text in m_strResult and the dialog object stays usable, so the same dialog
  // is changed and accepted several times here.
  dialog.accept();
  EXPECT_EQ(dialog.m_strResult, "R1=R5 ");

  // The switch replaces the 7 entries by 15 and selects the first. As "[++]" takes no operand, the
  // field is emptied and disabled, and the result is just R1++.
  dialog.m_rbArithmetic->click();
  EXPECT_EQ(dialog.m_cbFunction->count(), 15);
  EXPECT_EQ(dialog.m_cbFunction->currentIndex(), 0);  // "[++]"
  EXPECT_FALSE(dialog.m_edValue->isEnabled());
  EXPECT_EQ(dialog.m_edValue->text(), "");
  dialog.accept();
  EXPECT_EQ(dialog.m_strResult, "R1++ ");

  // A function with an operand opens the field again and fills it by the kind of operand: 1 for a
  // register, 0 for a value.
  dialog.m_cbFunction->setCurrentIndex(13);  // "[E]", operand kind register
  EXPECT_TRUE(dialog.m_edValue->isEnabled());
  EXPECT_EQ(dialog.m_edValue->text(), "1");
  dialog.m_edValue->setText("3");
  dialog.accept();
  EXPECT_EQ(dialog.m_strResult, "R1ER3 ");
  dialog.m_rbValue->click();
  dialog.m_cbFunction->setCurrentIndex(2);  // "[+]" with a value
  EXPECT_EQ(dialog.m_edValue->text(), "0");

  dialog.m_cbFunction->setCurrentIndex(0);
  EXPECT_FALSE(dialog.m_edValue->isEnabled());
  dialog.m_rbAssign->click();  // the list switch enables the field again
  EXPECT_EQ(dialog.m_cbFunction->count(), 7);
  EXPECT_TRUE(dialog.m_edValue->isEnabled());
}

TEST_F(WizardTest, ParameterDialogReadsTheNameFile) {
  useNameFile(kNameFile);
  CFBParameter dialog;
  EXPECT_TRUE(dialog.NamesRead());
  EXPECT_TRUE(dialogs.messages().isEmpty());
  EXPECT_EQ(dialog.windowTitle(), "Parameter");
  ASSERT_EQ(dialog.m_cbNumber->count(), 3);
  EXPECT_EQ(dialog.m_cbNumber->itemText(2), "3");
  EXPECT_EQ(dialog.m_stHelpTitle->text(), "Velocity");
  // The title has gone to its own label; the text line keeps its line end, hence the newline at
  // the end.
  EXPECT_EQ(dialog.m_edHelp->toPlainText(), "Hz of the move\n");
  // The field opens with 0 although the file gives 2000 for parameter 1. The file's value is
  // loaded when a number is chosen, as with 4000 below.
  EXPECT_EQ(dialog.m_edValue->text(), "0");
  EXPECT_EQ(dialog.m_edModule->text(), "1");
  EXPECT_EQ(dialog.m_cbAxis->currentText(), "1");

  dialog.m_cbNumber->setCurrentIndex(1);
  EXPECT_EQ(dialog.m_stHelpTitle->text(), "Ramp");
  EXPECT_EQ(dialog.m_edValue->text(), "4000");
  dialog.m_cbNumber->setCurrentIndex(2);  // no help block: empty help
  EXPECT_EQ(dialog.m_stHelpTitle->text(), "");
  EXPECT_EQ(dialog.m_edHelp->toPlainText(), "");
  EXPECT_TRUE(dialog.m_btnOk->isEnabled());
  dialog.m_edValue->setText("2000");
  dialog.m_cbNumber->setCurrentIndex(1);
  // Choosing a number loads its value from the file and overwrites what was typed, so 2000 is
  // entered again after the last choice.
  dialog.m_edValue->setText("2000");
  dialog.accept();
  EXPECT_EQ(dialog.m_strResult, "1.1P2S2000 ");
}

TEST_F(WizardTest, ParameterDialogWithoutItsNameFileSaysSoAndKeepsOkDisabled) {
  // Reading happens in the constructor, so the message is already there when the next line runs.
  SetParameterNameFolder(dir.filePath(QStringLiteral("missing")));
  CFBParameter dialog;
  EXPECT_FALSE(dialog.NamesRead());
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.lastMessage(), platform::LoadResString(10047));
  EXPECT_FALSE(dialog.m_btnOk->isEnabled());
  EXPECT_EQ(dialog.m_cbNumber->count(), 0);
  // Called directly, past the disabled button: accept() itself has to refuse, leaving the result
  // empty and the dialog not accepted.
  dialog.accept();
  EXPECT_TRUE(dialog.m_strResult.isEmpty());
  EXPECT_NE(dialog.result(), QDialog::Accepted);
}

// ---------------------------------------------------------------------------
// Interpolation pages

TEST_F(WizardTest, LinearKeepsTwoAxesAndEnablesStartFieldsWithChange) {
  CFBInterpolation page(nullptr);
  EXPECT_TRUE(page.m_edEnd[0]->isEnabled());
  EXPECT_TRUE(page.m_edEnd[1]->isEnabled());
  EXPECT_FALSE(page.m_edEnd[2]->isEnabled());
  EXPECT_FALSE(page.m_btnTakeStart->isEnabled());
  EXPECT_TRUE(page.m_btnTakeEnd->isEnabled());
  page.m_chkAxis[0]->click();
  EXPECT_TRUE(page.m_chkAxis[0]->isChecked());  // never fewer than two

  page.m_chkAxis[2]->click();
  // The tick opens the start fields of the chosen axes only, so field 3 stays disabled, and it
  // enables the button that takes over start positions.
  page.m_chkChange->click();
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(page.m_edStart[k]->isEnabled()) << k;
  EXPECT_FALSE(page.m_edStart[3]->isEnabled());
  EXPECT_TRUE(page.m_btnTakeStart->isEnabled());
  page.m_chkAxis[0]->click();  // three chosen: this one may go
  EXPECT_FALSE(page.m_chkAxis[0]->isChecked());
  EXPECT_FALSE(page.m_edStart[0]->isEnabled());
  EXPECT_FALSE(page.m_edEnd[0]->isEnabled());
  page.m_edStart[1]->setText("5");
  page.m_edEnd[1]->setText("100");
  page.OnApply();
  // Axes 2 and 3 are left. The first line holds their start values under P20, the second their end
  // values under P18, the last the move over both. Axis 3 was not filled in and is written with 0.
  EXPECT_EQ(page.m_strResult, "1.2P20S5 1.3P20S0\r\n1.2P18S100 1.3P18S0\r\n1I2R;3R\r\n");
}

// Renders the dial into an image, so that a repaint shows as a difference between two pictures and
// no stored picture is needed.
QImage preview(CFBIntCircular& page) { return page.m_wndPreview->grab().toImage(); }

TEST_F(WizardTest, CircularAllowsTwoAxesDropsMinusAndRepaintsTheDial) {
  CFBIntCircular page(nullptr);
  // Size and visibility are fixed before the first picture, so that later differences come from
  // the dial and not from the layout.
  page.resize(500, 400);
  page.show();
  page.m_chkAxis[2]->click();
  EXPECT_FALSE(page.m_chkAxis[2]->isChecked());  // a third axis is refused
  // Two clicks take axis 1 away and bring it back, which the linear page would refuse with two
  // axes ticked.
  page.m_chkAxis[0]->click();
  page.m_chkAxis[0]->click();
  EXPECT_TRUE(page.m_chkAxis[0]->isChecked());
  page.m_chkAxis[0]->click();
  page.m_chkAxis[1]->click();
  EXPECT_FALSE(page.m_chkAxis[1]->isChecked());  // fewer than two are allowed

  const CDisplayEngine& engine = page.m_wndPreview->m_engine;
  EXPECT_EQ(engine.m_nMode, 1);
  EXPECT_EQ(engine.m_pTarget, page.m_wndPreview);
  // Only the size of the sweep is compared; its sign is left to the engine.
  EXPECT_FLOAT_EQ(std::abs(engine.m_fSweepAngle), 90.0f);
  const QImage quarter = preview(page);

  page.m_edSweepAngle->selectAll();
  // Typed key by key over the selected default: the minus is dropped on the way and "180" remains.
  QTest::keyClicks(page.m_edSweepAngle, "-180");
  EXPECT_EQ(page.m_edSweepAngle->text(), "180");
  EXPECT_FLOAT_EQ(std::abs(engine.m_fSweepAngle), 180.0f);
  const QImage half = preview(page);
  EXPECT_NE(half, quarter);

  page.m_rbClockwise->click();
  EXPECT_TRUE(engine.m_bClockwise);
  EXPECT_NE(preview(page), half);

  // Text set as a whole loses its minus too, not only typed keys.
  page.m_edStartAngle->setText("-45");
  EXPECT_EQ(page.m_edStartAngle->text(), "45");
  EXPECT_FLOAT_EQ(engine.m_fStartAngle, 45.0f);
  page.m_edRadius->setText("50");
  page.OnApply();
  // No axis is ticked at this point, so the last line is a bare 1KG. The sweep gets its sign from
  // the direction: minus for clockwise, plus for counter-clockwise.
  EXPECT_EQ(page.m_strResult, "1KR50 1KS45 1KW-180\r\n1KG\r\n");
  page.m_rbCounterClockwise->click();
  page.m_chkAxis[2]->click();
  page.m_chkAxis[3]->click();
  page.OnApply();
  EXPECT_EQ(page.m_strResult, "1KR50 1KS45 1KW+180\r\n1KG3;4\r\n");
}

// ---------------------------------------------------------------------------
// Input pages

TEST_F(WizardTest, DigitalWaitingForStatusForcesCommandOnly) {
  CFBDigitalIn page(nullptr);
  EXPECT_TRUE(page.m_rbFrame[3]->isChecked());
  // Frame 0 is chosen first to show that the function overrides it: the page moves the choice to
  // frame 3 and locks the others.
  page.m_rbFrame[0]->click();
  page.m_cbFunction->setCurrentIndex(3);  // "Inputs: Waiting for status"
  EXPECT_EQ(page.m_cbFunction->currentText(), "Inputs: Waiting for status");
  EXPECT_TRUE(page.m_rbFrame[3]->isChecked());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(page.m_rbFrame[i]->isEnabled()) << i;
  EXPECT_EQ(page.m_edCondition->toPlainText(), "");
  page.m_btnAdd->click();
  page.OnApply();
  EXPECT_EQ(page.m_strResult, "E1.1R\r\n");

  page.m_cbFunction->setCurrentIndex(0);  // another function empties the box
  EXPECT_EQ(page.m_edCondition->toPlainText(), "");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(page.m_rbFrame[i]->isEnabled()) << i;
  // Changing the function has thrown the collected term away, and an empty condition yields an
  // empty text instead of a frame without content.
  page.OnApply();
  EXPECT_TRUE(page.m_strResult.isEmpty());
}

TEST_F(WizardTest, DigitalTermsAccumulateAndTheFrameCanChange) {
  CFBDigitalIn page(nullptr);
  page.m_rbOn->click();
  page.m_btnAdd->click();
  page.m_rbOff->click();
  page.m_cbInput->setCurrentIndex(1);
  page.m_btnAdd->click();
  page.m_rbFrame[0]->click();
  page.OnApply();
  // The first term brings the prefix E^, later ones only their input. On gives S and off gives R,
  // so inputs 1 and 2 make E^1.1S1.2R.
  EXPECT_EQ(page.m_strResult, "if (E^1.1S1.2R)\r\n{\r\n\r\n}\r\n");
  // The frame is put around the condition by OnApply(), so it can change after the terms were
  // added.
  page.m_rbFrame[2]->click();
  page.OnApply();
  EXPECT_EQ(page.m_strResult, "do\r\n{\r\n\r\n} while (E^1.1S1.2R)\r\n");

  page.m_edCondition->clear();  // emptied by hand: a new condition
  // Input 2 and "off" are still selected, so the new condition is the prefix with 1.2R alone.
  page.m_btnAdd->click();
  page.OnApply();
  EXPECT_EQ(page.m_strResult, "do\r\n{\r\n\r\n} while (E^1.2R)\r\n");

  page.m_cbFunction->setCurrentIndex(2);  // query: one input only
  page.m_cbInput->setCurrentIndex(3);
  page.m_rbOn->click();
  page.m_btnAdd->click();
  EXPECT_FALSE(page.m_btnAdd->isEnabled());
  page.OnApply();
  EXPECT_EQ(page.m_strResult, "do\r\n{\r\n\r\n} while (E1.4==S)\r\n");
}

TEST_F(WizardTest, AnalogFirstFunctionAlwaysWritesTheRegisterForm) {
  CFBAnalogIn page(nullptr);
  EXPECT_FALSE(page.m_rbValue->isEnabled());
  EXPECT_TRUE(page.m_rbRegister->isChecked());
  page.m_cbFunction->setCurrentIndex(1);
  EXPECT_TRUE(page.m_rbValue->isEnabled());
  page.m_rbValue->click();
  page.m_edModule->setText("2");
  page.m_cbInput->setCurrentIndex(2);
  page.m_edValue->setText("500");
  page.OnApply();
  EXPECT_EQ(page.m_strResult, "R100=AD2.3 while (R100<=500) { }\r\n");
  // Function 0 moves the choice back to the register and locks the value button. The 500 still in
  // the field is then read as a register number, which gives R500.
  page.m_cbFunction->setCurrentIndex(0);
  EXPECT_FALSE(page.m_rbValue->isEnabled());
  EXPECT_TRUE(page.m_rbRegister->isChecked());
  page.OnApply();
  EXPECT_EQ(page.m_strResult, "R500=AD2.3\r\n");
}

// ---------------------------------------------------------------------------
// Insertion into the WXP editor

// Runs action on the modal dialog as soon as it shows.
void onModal(std::function<void(QDialog*)> action) {
  // A modal dialog blocks its caller in an event loop of its own, so onModal() has to be called
  // before the command that opens it. The timer then fires inside that loop, looks for the dialog
  // every 10 ms and runs the action there.
  auto* timer = new QTimer;
  timer->setInterval(10);
  // The action is captured by value because onModal() has returned long before the timer fires.
  QObject::connect(timer, &QTimer::timeout, [timer, action = std::move(action)] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    // Stopped before the action runs, so that one call serves one dialog. deleteLater() is needed
    // because this lambda and the action it holds belong to the timer's connection and are still
    // running.
    timer->stop();
    timer->deleteLater();
    action(dialog);
    if (dialog->isVisible()) {  // never leave a test hanging in a dialog
      ADD_FAILURE() << "the dialog stayed open";
      dialog->reject();
    }
  });
  timer->start();
}

// Finds a page of the sheet by its type, or null if the dialog holds none.
template <class Page>
Page* pageOf(QDialog* sheet) {
  return sheet->findChild<Page*>();
}

class WizardInsertTest : public ProgramEditorTest {
 protected:
  void TearDown() override {
    // Inserted text leaves the WXP documents modified, so their marks are dropped before the base
    // class tears the app down.
    for (platform::Document* doc : app->FindTemplate(103)->GetDocuments()) doc->SetModifiedFlag(false);
    SetParameterNameFolder(QString());
    ProgramEditorTest::TearDown();
  }
  CWXPEditorView* openWxp() {
    platform::Document* doc = app->FindTemplate(103)->OpenDocumentFile(QString());
    return doc ? qobject_cast<CWXPEditorView*>(doc->GetFirstView()) : nullptr;
  }
  // Speaks to Scintilla directly, so setting up the text and reading the caret do not go through
  // the commands being tested.
  static long send(CWXPEditorView* view, unsigned int message, unsigned long wParam = 0, long lParam = 0) {
    return view->m_wndEditor->m_pDirect->SendScintilla(message, wParam, lParam);
  }
  static QByteArray text(CWXPEditorView* view) {
    // SCI_GETLENGTH does not count the terminating zero, so one is added. The text is turned back
    // into Windows-1252 bytes to be compared with the literals.
    return platform::toCp1252(view->m_wndEditor->GetText(send(view, Sci::SCI_GETLENGTH) + 1));
  }
  static void setText(CWXPEditorView* view, const QByteArray& bytes) {
    // SCI_SETTEXT reads up to the first zero byte, which QByteArray supplies behind its data.
    view->m_wndEditor->m_pDirect->SendScintilla(Sci::SCI_SETTEXT, 0UL, bytes.constData());
  }
};

TEST_F(WizardInsertTest, EachWizardInsertsAtTheCaretAndCancelInsertsNothing) {
  useWxpNameFile(dir, kNameFile);
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);

  auto tabTo = [](int index) {
    return [index](QDialog* sheet) { sheet->findChild<QTabWidget*>()->setCurrentIndex(index); };
  };
  // A row names the command, an optional step in the open dialog and the text its defaults
  // produce. Interpolation and inputs appear twice, once for each tab.
  const struct {
    int command;
    std::function<void(QDialog*)> prepare;
    QByteArray inserted;
  } cases[] = {
      {ID_FB_POSITIONING, {}, "1.1+0 H\r\n"},
      {ID_FB_HOMING, {}, "1.1R- H\r\n"},
      {ID_FB_PARAMETER, {}, "1.1P1S0 "},
      {ID_FB_REGISTER, {}, "R1=0 "},
      {ID_FB_INTERPOLATION, {}, "1.1P18S0 1.2P18S0\r\n1I1R;2R\r\n"},
      {ID_FB_INTERPOLATION, tabTo(1), "1KR100 1KS0 1KW+90\r\n1KG1;2\r\n"},
      {ID_FB_INPUTS, [](QDialog* sheet) { pageOf<CFBDigitalIn>(sheet)->m_btnAdd->click(); }, "E^1.1R\r\n"},
      {ID_FB_INPUTS, tabTo(1), "R1=AD1.1\r\n"},
  };
  for (const auto& c : cases) {
    setText(view, "ab");
    // The caret stands between "a" and "b", so text put at the start or the end of the document
    // would show.
    send(view, Sci::SCI_GOTOPOS, 1);
    onModal([](QDialog* dialog) { dialog->reject(); });
    ASSERT_TRUE(view->Commands().execute(c.command));
    EXPECT_EQ(text(view), "ab") << c.command;  // Cancel

    // The row can be captured by reference because execute() comes back only after the dialog has
    // closed, within the same pass of the loop.
    onModal([&c](QDialog* dialog) {
      if (c.prepare) c.prepare(dialog);
      dialog->accept();
    });
    view->Commands().execute(c.command);
    EXPECT_EQ(text(view), "a" + c.inserted + "b") << c.command;
    // The caret must end up behind the new text: "1.1P1S0 " has 8 bytes, so it moves from 1 to 9.
    EXPECT_EQ(send(view, Sci::SCI_GETCURRENTPOS), 1 + c.inserted.size()) << c.command;
  }
}

// A frame chosen before the first "Add" leaves the condition its prefix.
TEST_F(WizardInsertTest, AFrameChosenBeforeTheFirstTermKeepsThePrefix) {
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);
  // One round in the dialog, applied in the order of the fields: function, frame, then the term.
  struct Step {
    int function;            // -1: unchanged
    int frame;               // -1: unchanged
    int input;               // -1: no "Add"; else the input's index
    bool on;
  };
  // Function 0 starts a condition with E^ and function 1 with Ev, while 2 compares a single input
  // and 3 waits for one. Indices count from 0, so input 3 is written as 1.4.
  const struct {
    const char* what;
    std::vector<Step> steps;
    QByteArray inserted;
  } rows[] = {
      {"AND in an if", {{0, 0, 0, false}}, "if (E^1.1R)\r\n{\r\n\r\n}\r\n"},
      {"OR in a while", {{1, 1, 0, true}}, "while (Ev1.1S)\r\n{\r\n\r\n}\r\n"},
      {"AND of two in a do-while", {{0, 2, 0, false}, {-1, -1, 1, true}},
       "do\r\n{\r\n\r\n} while (E^1.1R1.2S)\r\n"},
      {"frame chosen, then command only", {{0, 0, -1, false}, {-1, 3, 2, true}}, "E^1.3S\r\n"},
      {"query in an if", {{2, 0, 3, true}}, "if (E1.4==S)\r\n{\r\n\r\n}\r\n"},
      {"frame chosen, then waiting for status", {{0, 0, -1, false}, {3, -1, 0, false}}, "E1.1R\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    setText(view, "");
    onModal([&row](QDialog* sheet) {
      auto* page = pageOf<CFBDigitalIn>(sheet);
      for (const Step& step : row.steps) {
        if (step.function >= 0) page->m_cbFunction->setCurrentIndex(step.function);
        if (step.frame >= 0) page->m_rbFrame[step.frame]->click();
        // Such a step changes function and frame without adding a term, which is the state the two
        // "frame chosen" rows need before their first "Add".
        if (step.input < 0) continue;
        page->m_cbInput->setCurrentIndex(step.input);
        (step.on ? page->m_rbOn : page->m_rbOff)->click();
        page->m_btnAdd->click();
      }
      sheet->accept();
    });
    ASSERT_TRUE(view->Commands().execute(ID_FB_INPUTS));
    EXPECT_EQ(text(view), row.inserted);
  }
}

TEST_F(WizardInsertTest, TheLastPageShownGivesTheText) {
  CWXPEditorView* view = openWxp();
  ASSERT_NE(view, nullptr);
  // Circular visited, then back to linear: the linear text.
  onModal([](QDialog* sheet) {
    auto* tabs = sheet->findChild<QTabWidget*>();
    tabs->setCurrentIndex(1);
    tabs->setCurrentIndex(0);
    sheet->accept();
  });
  view->Commands().execute(ID_FB_INTERPOLATION);
  EXPECT_EQ(text(view), "1.1P18S0 1.2P18S0\r\n1I1R;2R\r\n");
  // The view keeps the index of the page shown last, and 0 is the linear one, although the
  // circular page was visited in between.
  EXPECT_EQ(view->m_nWizardPage, 0);
  // A digital page with an empty box inserts nothing.
  setText(view, "");
  onModal([](QDialog* sheet) { sheet->accept(); });
  view->Commands().execute(ID_FB_INPUTS);
  EXPECT_EQ(text(view), "");
}

// ---------------------------------------------------------------------------
// Position take-over through the worker

class PositionTakeOverTest : public WizardTest {
 protected:
  // Records the replies the fixture waits for itself: whether the port opened, and how many delays
  // have run out.
  class PortWatch : public QObject, public comlink::JobReplyReceiver {
   public:
    QList<bool> opened;
    int delays = 0;
    void OnPortOpened(bool success) override { opened << success; }
    void OnDelayDone(unsigned) override { ++delays; }
  };

  void SetUp() override {
    WizardTest::SetUp();
    testsupport::installWizardCommands(fake);
    fake.setFamily(testsupport::FakeFamily::Wxp);
    // Each axis gets a different position, one of them negative, so a mixed-up axis or a lost sign
    // would show in the fields.
    fake.withDevice([](testsupport::FakeDevice& d) {
      d.parameters["1.1P20"] = "1000";
      d.parameters["1.2P20"] = "-2000";
      d.parameters["1.3P20"] = "3000";
      d.parameters["1.4P20"] = "4000";
    });
    const QString path = fake.startPty();
    ASSERT_FALSE(path.isEmpty());
    thread.start();
    // Time-out and controller type are set before the port is opened, so they hold from the first
    // job on.
    thread.SetTimeoutMs(kTimeoutMs);
    thread.SetControllerType(comlink::CONTROLLER_WXP);
    thread.PostOpenPort(comlink::ReplyTarget(&watch), path, QStringLiteral("115200, n, 8, 1"));
    ASSERT_TRUE(testsupport::waitFor([&] { return !watch.opened.isEmpty(); }));
    ASSERT_TRUE(watch.opened.first());
    page = std::make_unique<CFBInterpolation>(nullptr);
    // The page hands its requests to this poster, which passes them to the fixture's own worker,
    // so no main program is needed.
    page->SetJobPoster([this](comlink::ReplyTarget target, std::unique_ptr<comlink::JobRequest> request) {
      thread.PostJob(std::move(target), std::move(request));
    });
  }
  void TearDown() override {
    // The page goes first, because its poster refers to this fixture and its worker. The worker is
    // stopped next, while the fake controller at the other end of the line still exists.
    page.reset();
    EXPECT_TRUE(thread.Shutdown());
    WizardTest::TearDown();
  }
  // The limit of 10 s lies well above the worker's time-out of 1500 ms, so a request that is never
  // answered settles within it as well.
  bool settled() { return testsupport::waitFor([&] { return !page->RequestPending(); }, 10s); }
  // Every request posted so far has been handled and answered.
  void drainWorker() {
    // The count is read before the delay is posted, so its reply cannot be missed. The worker
    // takes jobs in order, so this reply comes after those to earlier requests.
    const int before = watch.delays;
    thread.PostDelay(comlink::ReplyTarget(&watch), 0);
    ASSERT_TRUE(testsupport::waitFor([&] { return watch.delays > before; }, 10s));
  }
  QStringList fields(const std::array<CFloatEdit*, fb::kAxes>& edits) const {
    QStringList texts;
    for (const CFloatEdit* edit : edits) texts << edit->text();
    return texts;
  }

  static constexpr unsigned kTimeoutMs = 1500;  // generous: the late answers come after 200 ms
  testsupport::FakeController fake;
  comlink::CComThread thread;
  PortWatch watch;
  std::unique_ptr<CFBInterpolation> page;
};

TEST_F(PositionTakeOverTest, FillsOnlyTheTickedAxesOfThePressedSide) {
  // Axis 3 is added before axis 2 is taken away, since the page refuses to drop below two axes.
  page->m_chkAxis[2]->click();
  page->m_chkAxis[1]->click();  // axes 1 and 3
  page->m_btnTakeEnd->click();
  ASSERT_TRUE(settled());
  // One line asks for all four axes whatever is ticked; the ticks only decide which fields are
  // filled from the answer.
  EXPECT_EQ(fake.commands(), QList<QByteArray>{"1.1P20R 1.2P20R 1.3P20R 1.4P20R"});
  EXPECT_EQ(fields(page->m_edEnd), QStringList({"1000", "0", "3000", "0"}));
  EXPECT_EQ(fields(page->m_edStart), QStringList({"0", "0", "0", "0"}));

  // The button for the start side is disabled until this box is ticked.
  page->m_chkChange->click();
  page->m_edModule->setText("2");
  fake.withDevice([](testsupport::FakeDevice& d) { d.parameters["2.3P20"] = "-7"; });
  page->m_btnTakeStart->click();
  ASSERT_TRUE(settled());
  EXPECT_EQ(fake.commands().last(), "2.1P20R 2.2P20R 2.3P20R 2.4P20R");
  // Axis 1 is ticked too but has no position set on module 2, so only axis 3 shows a new value.
  EXPECT_EQ(fields(page->m_edStart), QStringList({"0", "0", "-7", "0"}));
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(PositionTakeOverTest, ATimeOutShowsOneMessageAndChangesNothing) {
  fake.setStandingFault({testsupport::FakeFault::NoAnswer});
  page->m_btnTakeEnd->click();
  // With no answer coming, the request ends only through the worker's time-out.
  ASSERT_TRUE(settled());
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.lastMessage(), "Interface TIMEOUT!");
  EXPECT_EQ(fields(page->m_edEnd), QStringList({"0", "0", "0", "0"}));
}

TEST_F(PositionTakeOverTest, AShortAnswerChangesOnlyTheAxesItCovers) {
  // The module now has two axes, so the answer ends after the second value. Axes 3 and 4 are
  // ticked as well but keep their 0, and no message appears.
  fake.withDevice([](testsupport::FakeDevice& d) { d.moduleAxes = {2}; });  // axis 3 refused
  page->m_chkAxis[2]->click();
  page->m_chkAxis[3]->click();
  page->m_btnTakeEnd->click();
  ASSERT_TRUE(settled());
  EXPECT_EQ(fields(page->m_edEnd), QStringList({"1000", "-2000", "0", "0"}));
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(PositionTakeOverTest, OneTakeOverOnTheWireAndNoReplyToAClosedPage) {
  fake.queueFault({testsupport::FakeFault::Late, 200, {}});
  page->m_btnTakeEnd->click();
  page->m_btnTakeEnd->click();
  // The second click, the enabled start button and the direct call all try to start another
  // request while the first is still waiting for its late answer.
  page->m_btnTakeStart->setEnabled(true);
  page->TakeOverPositions(true);
  EXPECT_TRUE(page->RequestPending());
  ASSERT_TRUE(settled());
  // A second request could still be queued in the worker when the first one settles, so the worker
  // is drained before the commands are counted.
  drainWorker();
  EXPECT_EQ(fake.commands().size(), 1);

  fake.queueFault({testsupport::FakeFault::Late, 200, {}});
  page->m_btnTakeEnd->click();
  page.reset();  // the sheet is closed while the answer is on its way
  // Waits until the worker has dealt with the late answer. Its receiver is gone by then, so the
  // reply has to be dropped without a message.
  drainWorker();
  // One command from each half of the test.
  EXPECT_EQ(fake.commands().size(), 2);
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

}  // namespace
}  // namespace documentstest
