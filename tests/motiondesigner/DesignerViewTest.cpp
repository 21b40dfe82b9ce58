// The motion designer in the running program, against the fake controller on
// a pseudo-terminal with the real worker: configuration from the axis query
// (and from the built-in lists without a controller), the time-outs, the
// position job, generation, navigation and the motion file through the
// document template.

#include "documents/DocumentClasses.h"
#include "shell/ProgramHooks.h"
#include "documents/ProgramView.h"
#include "documents/WxpEditorView.h"
#include "link/ComThread.h"
#include "motiondesigner/MotionDesigner.h"
#include "motiondesigner/MotionDoc.h"
#include "motiondesigner/MotionIds.h"
#include "motiondesigner/MotionParameter.h"
#include "motiondesigner/PathEdit.h"
#include "motiondesigner/VuvuruZoredad.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/MdiChildFrame.h"
#include "shell/MainFrame.h"
#include "shell/MainHooks.h"
#include "shell/ShellIds.h"
#include "shell/TavriloCommApp.h"
#include "support/FakeController.h"
#include "support/ScriptedDialogs.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <cmath>

#include <gtest/gtest.h>

using namespace motiondesigner;
using namespace std::chrono_literals;
namespace settings = platform::settings;

namespace {

constexpr int kZrb = comlink::CONTROLLER_ZRB_YKD;
constexpr int kQtv = comlink::CONTROLLER_QTV;
constexpr int kWxp = comlink::CONTROLLER_WXP;

// Gives the motion template the designer's classes and leaves the other templates to the documents
// module, so generated programs open in their real editors. File type registration and menu
// bitmaps are stubbed out, as these tests do not need them.
class MotionHooks : public shell::MainHooks {
 public:
  void RegisterShellFileTypes(const std::vector<const platform::DocTemplate*>&) override {}
  void SetMenuBitmaps(QMenuBar*, int) override {}
  shell::TemplateClasses ClassesFor(unsigned templateId) override {
    if (templateId == shell::IDR_MOTION) return MotionDesignerClassesFor(templateId);
    return documents::DocumentClassesFor(templateId);
  }
  // Passes on the base class's worker so that tests can read the link state and post jobs of their
  // own next to the designer's.
  comlink::CComThread* thread() const { return worker(); }
};

// A window that posts its own jobs and keeps their replies.
class JobWindow : public QObject, public comlink::JobReplyReceiver {
 public:
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override {
    // Replies are kept in order of arrival, each with its status, so a test can tell an
    // acknowledged job from a failed one.
    replies.append({status, reply});
  }
  QList<std::pair<unsigned char, QStringList>> replies;
};

QStringList comboItems(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

QStringList asStrings(const QList<QByteArray>& list) {
  QStringList out;
  for (const QByteArray& item : list) out << QString::fromLatin1(item);
  return out;
}

// A test first writes the settings it needs, then calls start(), then prepares the fake device,
// and opens the designer last, because opening sends the axis query. The record of sent commands
// begins empty after start(), so it can be compared as a whole.
class DesignerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Written before each test because configuring the view and setting the divider both store
    // scales; without this a value from an earlier test would carry over. A test that wants other
    // scales overwrites them before start().
    platform::writeString(settings::MCScaleX, "2000");
    platform::writeString(settings::MCScaleY, "1000");
  }
  void TearDown() override {
    // The application is absent if a test ended before the program was started. Clearing the
    // modified flags keeps the shutdown from asking to save; template 105 is the one that
    // generated QTV programs open in.
    if (app) {
      for (platform::Document* doc : app->FindTemplate(shell::IDR_MOTION)->GetDocuments()) doc->SetModifiedFlag(false);
      for (platform::Document* doc : app->FindTemplate(105)->GetDocuments()) doc->SetModifiedFlag(false);
    }
    app.reset();
  }

  // The program on the fake controller's pseudo-terminal, link open.
  void start(int family, testsupport::FakeFamily fakeFamily) {
    // The device must have its family and commands before the program connects, since the program
    // talks to it as soon as the link opens.
    fake.setFamily(fakeFamily);
    testsupport::installMotionCommands(fake);
    const QString port = fake.startPty();
    ASSERT_FALSE(port.isEmpty());
    // The port name is known once the pseudo-terminal exists, and the program reads its link
    // settings at start, so they are written between the two.
    platform::writeString(settings::ActiveCom, port);
    platform::writeInt(settings::StrgType, family);
    platform::writeString(settings::StrgAddr, "");
    if (family == kWxp) platform::writeInt(settings::WithChkSum, 1);
    // Fills both the application and m_hooks; the wait below relies on the hooks to reach the
    // worker.
    ASSERT_NE(shelltest::startProgram(app, m_hooks), nullptr);
    // Open, and for WXP with the checksum switched on (the answers' checksum
    // is cut then).
    ASSERT_TRUE(testsupport::waitFor([&] {
      const comlink::LinkState link = m_hooks->thread()->State();
      return link.m_bOpen && (family != kWxp || link.m_bChecksum);
    }, 10s));
    // Drops what was sent while the link was being set up, so that tests can compare the command
    // list with exactly what the designer sends.
    fake.clearRecords();
  }

  CVuvuruZoredad* openDesigner(const QString& path = QString()) {
    // Without a path a new drawing is made through the motion template; with one the application
    // picks the template by the file. Either way the view is returned before its axis query has
    // been answered.
    platform::Document* doc = path.isEmpty() ? app->FindTemplate(shell::IDR_MOTION)->OpenDocumentFile(QString())
                                             : app->OpenDocumentFile(path);
    // Null when the document was refused or its first view is not the designer, which the test of
    // the damaged file uses.
    return doc ? qobject_cast<CVuvuruZoredad*>(doc->GetFirstView()) : nullptr;
  }

  CVuvuruZoredad* openConfigured() {
    CVuvuruZoredad* view = openDesigner();
    if (!view) return nullptr;
    // A time-out is recorded as a failure but the view is still returned, so the calling test goes
    // on and shows what state it reached.
    EXPECT_TRUE(testsupport::waitFor([&] { return view->IsConfigured(); }, 10s));
    return view;
  }

  static QLineEdit* field(CVuvuruZoredad* view, int id) {
    // The controls carry their numeric id, written in decimal, as object name.
    return view->findChild<QLineEdit*>(QString::number(id));
  }
  void setParameters(const QMap<QByteArray, QByteArray>& values) {
    // Merges the values into the device, so parameters not named keep what they had. The keys lack
    // the trailing R of the query: "1P3" is the value that 1P3R reads.
    fake.withDevice([&](testsupport::FakeDevice& d) {
      for (auto it = values.begin(); it != values.end(); ++it) d.parameters[it.key()] = it.value();
    });
  }

  testsupport::ScriptedDialogs dialogs;
  testsupport::FakeController fake{testsupport::FakeFamily::Qtv};
  MotionHooks* m_hooks = nullptr;
  // Declared after the dialogs and the fake, so it is destroyed before them and the program never
  // outlives the controller it talks to.
  std::unique_ptr<CTavriloCommApp> app;
  QTemporaryDir dir;
};

}  // namespace

TEST_F(DesignerTest, QtvConfiguresFromTheAxisQuery) {
  // The two stored scales do not belong together on purpose: X is 1500.6 and Y is 3. Configuration
  // has to keep X and derive Y from it.
  platform::writeString(settings::MCScaleX, "1500.6");
  platform::writeString(settings::MCScaleY, "3");
  start(kQtv, testsupport::FakeFamily::Qtv);
  // The count arrives with text behind it, so this also covers reading the leading number from a
  // live answer.
  fake.withDevice([](testsupport::FakeDevice& d) { d.axisCountAnswer = "3 IO"; });
  setParameters({{"1P3", "0.5"}, {"2P3", "0.001"}, {"1P20", "-1234"}, {"2P20", "77"}});
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  // Three axes are reported, yet factors and positions are read for the first two, which are the
  // ones preselected below.
  EXPECT_EQ(asStrings(fake.commands()), (QStringList{"S", "1P3R", "2P3R", "1P20R", "2P20R"}));
  EXPECT_EQ(comboItems(view->m_wndAxisX), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(comboItems(view->m_wndAxisY), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(view->m_wndAxisX->currentText(), "1");
  EXPECT_EQ(view->m_wndAxisY->currentText(), "2");
  // Three decimals come from the Y factor 0.001, not from the X factor 0.5.
  EXPECT_EQ(view->NumberFormat(), "%0.3f");
  EXPECT_DOUBLE_EQ(view->m_dFactorX, 0.5);
  EXPECT_EQ(view->m_plot.m_ptOrigin, QPoint(-1234, 77));
  EXPECT_EQ(field(view, IDC_DIVIDER)->text(), "1500.60");
  EXPECT_DOUBLE_EQ(view->m_plot.m_dStepX, 1500.6);
  // The Y step is half the X step: 1500.6 / 2 = 750.3. The stored 3 is replaced by it, as the
  // settings check below shows.
  EXPECT_DOUBLE_EQ(view->m_plot.m_dStepY, 750.3);
  EXPECT_EQ(platform::readString(settings::MCScaleY), "750.3");
  EXPECT_EQ(view->Tool(), TOOL_SELECT);
  EXPECT_EQ(field(view, IDC_COUNT)->text(), "Anzahl Objekte: 0");
  EXPECT_EQ(view->m_plot.m_ptRubberStart, view->m_plot.m_ptOriginPx);
  EXPECT_TRUE(dialogs.messages().isEmpty());
  // The motion tool bar shows with the designer.
  auto* frame = qobject_cast<CMainFrame*>(app->GetMainWnd());
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->ToolBar(shell::IDR_MOTION_BAR)->isVisibleTo(frame));
  // ... and goes with it.
  view->GetDocument()->SetModifiedFlag(false);
  view->GetDocument()->OnCloseDocument();
  EXPECT_TRUE(testsupport::waitFor([&] { return !frame->ToolBar(shell::IDR_MOTION_BAR)->isVisibleTo(frame); }));
}

// The axis labels and the info lines speak the interface's language.
TEST_F(DesignerTest, LabelsAndInfoInBothLanguages) {
  start(kQtv, testsupport::FakeFamily::Qtv);
  // A control that cannot be found gives a text no label has, so the comparison fails with a
  // readable message instead of a null access.
  auto label = [](CVuvuruZoredad* view, int id) {
    QLabel* control = view->findChild<QLabel*>(QString::number(id));
    return control ? control->text() : QStringLiteral("<missing>");
  };
  CVuvuruZoredad* german = openConfigured();
  ASSERT_TRUE(german);
  EXPECT_EQ(label(german, IDC_AXIS_X_LABEL), "X-Achse:");
  EXPECT_EQ(label(german, IDC_AXIS_Y_LABEL), "Y-Achse:");
  EXPECT_EQ(field(german, IDC_COUNT)->text(), "Anzahl Objekte: 0");
  // The German view is already open; the texts are checked on a second view opened after the
  // switch.
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  CVuvuruZoredad* english = openConfigured();
  // Restores German on every way out, including the assertion that follows, because later tests
  // compare German messages.
  struct GermanAgain {
    ~GermanAgain() { platform::StringTable::instance().setLanguage(platform::LANG_GERMAN); }
  } germanAgain;
  ASSERT_TRUE(english);
  EXPECT_EQ(label(english, IDC_AXIS_X_LABEL), "X axis:");
  EXPECT_EQ(label(english, IDC_AXIS_Y_LABEL), "Y axis:");
  EXPECT_EQ(field(english, IDC_COUNT)->text(), "Object count: 0");
  english->GetDocument()->m_objects.push_back(MakeLine({0.0, 0.0}, {100.0, 0.0}));
  english->ShowSelection(0);
  EXPECT_EQ(field(english, IDC_INFO_END)->text(), "End   : X=100, Y=0");
}

TEST_F(DesignerTest, WxpModulesOfTwoAndThreeAxes) {
  start(kWxp, testsupport::FakeFamily::Wxp);
  // Two modules with 2 and 3 axes; the total of 5 has to agree with them.
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.axes = 5;
    d.moduleAxes = {2, 3};
  });
  setParameters({{"1.1P3", "1"}, {"1.2P3", "0.01"}, {"1.1P20", "10"}, {"1.2P20", "20"}});
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  // Module 3 is queried as well although the device has two, and it adds no axis to the list.
  // Factors and positions are then read from the first module's two axes.
  EXPECT_EQ(asStrings(fake.commands()),
            (QStringList{"S", "IA1", "IA2", "IA3", "1.1P3R", "1.2P3R", "1.1P20R", "1.2P20R"}));
  EXPECT_EQ(comboItems(view->m_wndAxisX), (QStringList{"1.1", "1.2", "2.1", "2.2", "2.3"}));
  EXPECT_EQ(view->m_wndAxisY->currentText(), "1.2");
  EXPECT_EQ(view->NumberFormat(), "%0.2f");
  EXPECT_TRUE(view->m_bInterpolation);
  EXPECT_EQ(view->m_plot.m_ptOrigin, QPoint(10, 20));
}

TEST_F(DesignerTest, WithoutAControllerTheBuiltInListServes) {
  start(kWxp, testsupport::FakeFamily::Wxp);
  // Set after start(), so the link itself is open and it is the axis query that goes unanswered.
  fake.setStandingFault({testsupport::FakeFault::NoAnswer});
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  // Shown once the reply handler has returned.
  ASSERT_TRUE(testsupport::waitFor([&] { return !dialogs.messages().isEmpty(); }));
  // Several commands make up the query, but its failure must be reported once.
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.lastMessage(), "Schnittstelle Übertragungsfehler!");
  EXPECT_EQ(comboItems(view->m_wndAxisX), (QStringList{"1.1", "1.2", "1.3", "1.4"}));
  EXPECT_EQ(view->m_wndAxisX->currentText(), "1.1");
  EXPECT_EQ(view->m_wndAxisY->currentText(), "1.2");
  // The worker is back on the long time-out.
  EXPECT_TRUE(testsupport::waitFor([&] { return m_hooks->thread()->State().m_nTimeoutMs == 5000; }));
}

TEST_F(DesignerTest, AJobPostedDuringTheQueryRunsWithTheLongTimeout) {
  start(kZrb, testsupport::FakeFamily::ZrbYkd);
  // The fake uses up one queued fault per command. The query takes five commands (S, two factors,
  // two positions), so five empty entries let it pass and the sixth, 1500 ms late, hits R1R.
  for (int i = 0; i < 5; ++i) fake.queueFault({});
  fake.queueFault({testsupport::FakeFault::Late, 1500});
  CVuvuruZoredad* view = openDesigner();
  ASSERT_TRUE(view);
  JobWindow window;
  // Posted while the designer's query is still under way, so it queues behind it. It must not
  // inherit the query's shorter time-out, or the late answer would be lost.
  m_hooks->thread()->PostJob(comlink::ReplyTarget(&window), comlink::MakeJobRequest("TEST", {"R1R"}));
  ASSERT_TRUE(testsupport::waitFor([&] { return !window.replies.isEmpty(); }, 15s));
  // An acknowledged status shows that the worker was still listening after 1500 ms.
  EXPECT_EQ(window.replies[0].first, comlink::JOB_STATUS_ACK);
  EXPECT_EQ(window.replies[0].second, (QStringList{"TEST", "0"}));
  EXPECT_TRUE(view->IsConfigured());
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(DesignerTest, OneAxisControllerClosesTheDesigner) {
  start(kQtv, testsupport::FakeFamily::Qtv);
  fake.withDevice([](testsupport::FakeDevice& d) { d.axisCountAnswer = "1 IO"; });
  // The designer closes itself here. A QPointer turns null when the view is deleted, where a plain
  // pointer would dangle.
  QPointer<CVuvuruZoredad> view = openDesigner();
  ASSERT_TRUE(view);
  ASSERT_TRUE(testsupport::waitFor([&] { return view.isNull(); }, 10s));
  EXPECT_EQ(dialogs.lastMessage(),
            "Diese Funktion ist nur für Steuerungen mit mehr als einer Achse verfügbar!");
  // The document has to go with its view, or an invisible drawing would stay behind in the
  // template.
  EXPECT_TRUE(app->FindTemplate(shell::IDR_MOTION)->GetDocuments().empty());
}

TEST_F(DesignerTest, ClearReadsTheStartPosition) {
  start(kQtv, testsupport::FakeFamily::Qtv);
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  // The line is added without setting the modified flag; the test is about the position query, not
  // about the question before clearing.
  view->GetDocument()->m_objects.push_back(MakeLine(CDoublePoint{0.0, 0.0}, CDoublePoint{10.0, 0.0}));
  fake.withDevice([](testsupport::FakeDevice& d) {
    // These are the answers to the next position reads of the two axes, unlike the values the view
    // was configured with.
    d.positionTrack["1"] = {"-1234"};
    d.positionTrack["2"] = {"500"};
  });
  fake.clearRecords();
  view->OnClearDrawing();
  EXPECT_TRUE(view->GetDocument()->m_objects.empty());
  ASSERT_TRUE(testsupport::waitFor([&] { return view->m_plot.m_ptOrigin == QPoint(-1234, 500); }, 10s));
  // Clearing asks for the two positions alone; counts and factors are not read again.
  EXPECT_EQ(asStrings(fake.commands()), (QStringList{"1P20R", "2P20R"}));
  EXPECT_FALSE(view->GetDocument()->IsModified());
  EXPECT_EQ(view->m_plot.m_ptRubberEnd, view->m_plot.m_ptOriginPx);
  EXPECT_TRUE(testsupport::waitFor([&] { return m_hooks->thread()->State().m_nTimeoutMs == 5000; }));
  // No answer: the start goes to (0, 0).
  fake.setStandingFault({testsupport::FakeFault::NoAnswer});
  // The origin is at (-1234, 500) from the first half, so arriving at (0, 0) proves that the
  // failed query reset it.
  view->OnClearDrawing();
  ASSERT_TRUE(testsupport::waitFor([&] { return view->m_plot.m_ptOrigin == QPoint(0, 0); }, 10s));
}

TEST_F(DesignerTest, GenerateOpensTheProgramOfTheFamily) {
  start(kQtv, testsupport::FakeFamily::Qtv);
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  CMotionDoc* doc = view->GetDocument();
  // The start lies off the origin, so the program must set the axis positions first, while the
  // move is relative.
  doc->m_objects.push_back(MakeLine(CDoublePoint{10.0, 20.0}, CDoublePoint{110.0, 20.0}));
  doc->SetTitle("Part.mcf");
  view->OnGenerate();
  const std::vector<platform::Document*> programs = app->FindTemplate(105)->GetDocuments();
  ASSERT_EQ(programs.size(), 1u);
  auto* program = qobject_cast<CTavriloCommView*>(programs[0]->GetFirstView());
  ASSERT_TRUE(program);
  // The start (10, 20) becomes the two position settings, and 110 - 10 = 100 becomes the move of
  // axis 1. Y does not change, so axis 2 gets no move.
  EXPECT_EQ(program->ProgramLines(), (QStringList{"IS", "1P20S+10 2P20S+20", "1+100  H", "IR"}));
  // The program takes the drawing's title without its extension.
  EXPECT_EQ(programs[0]->GetTitle(), "Part");
  EXPECT_TRUE(app->m_astrTransfer.isEmpty());
  EXPECT_FALSE(app->m_bProgramReceived);
}

TEST_F(DesignerTest, FamilySwitchReconfiguresTheDesigner) {
  start(kQtv, testsupport::FakeFamily::Qtv);
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  EXPECT_EQ(comboItems(view->m_wndAxisX), (QStringList{"1", "2"}));
  // The device has to speak the new family before the program switches, or the new axis query
  // would go to a controller that does not understand it.
  fake.setFamily(testsupport::FakeFamily::Wxp);
  fake.withDevice([](testsupport::FakeDevice& d) { d.moduleAxes = {3}; });
  fake.clearRecords();
  app->OnControllerWxp();
  // Being configured is not enough of a sign, because the view already was before the switch. The
  // old list has two entries, so a third one shows that the new answer has been taken over.
  ASSERT_TRUE(testsupport::waitFor(
      [&] { return view->IsConfigured() && comboItems(view->m_wndAxisX).size() == 3; }, 10s));
  EXPECT_EQ(comboItems(view->m_wndAxisX), (QStringList{"1.1", "1.2", "1.3"}));
  EXPECT_EQ(view->m_nFamily, kWxp);
}

TEST_F(DesignerTest, SetRefusesAMissingOrZeroDivider) {
  start(kQtv, testsupport::FakeFamily::Qtv);
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  // Zero, text that is no number, a negative value and an empty field: each must be refused with a
  // message and leave the scale alone.
  for (const char* text : {"0", "abc", "-5", ""}) {
    dialogs.clear();
    field(view, IDC_DIVIDER)->setText(text);
    EXPECT_FALSE(view->OnScaleSet()) << text;
    EXPECT_EQ(dialogs.lastMessage(), "Der Teiler muss eine Zahl größer als 0 sein.");
    // Still the 2000 that the fixture stored before the program started.
    EXPECT_DOUBLE_EQ(view->m_plot.m_dStepX, 2000.0);
  }
  field(view, IDC_DIVIDER)->setText("300");
  EXPECT_TRUE(view->OnScaleSet());
  EXPECT_DOUBLE_EQ(view->m_plot.m_dStepY, 150.0);
  // The setting is stored with one decimal, whereas the field in the dialog shows two.
  EXPECT_EQ(platform::readString(settings::MCScaleX), "300.0");
}

TEST_F(DesignerTest, WheelAndSetShareOneMeaningOfTheDivider) {
  start(kQtv, testsupport::FakeFamily::Qtv);
  // A factor other than 1 is needed here: with 1 the divider in the field and the value the wheel
  // steps through would be the same number, and mixing them up would go unnoticed.
  setParameters({{"1P3", "2"}});
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  ASSERT_DOUBLE_EQ(view->m_dFactorX, 2.0);
  view->m_plot.SetArea(0, 0, 600, 300);
  field(view, IDC_DIVIDER)->setText("100");
  view->OnScaleSet();
  const QPoint pointer(200, 100);
  // Taken before the zoom, as the same pixel stands for another world point afterwards.
  const CDoublePoint under = view->m_plot.PixelToWorld(pointer.x(), pointer.y());
  view->WheelZoom(pointer, true);
  // The wheel steps through displayed values, that is step times factor: 100 x 2 = 200, the next
  // step is 250, and 250 / 2 = 125. The Y step again is half of that.
  EXPECT_DOUBLE_EQ(view->m_plot.m_dStepX, 125.0);
  EXPECT_DOUBLE_EQ(view->m_plot.m_dStepY, 62.5);
  EXPECT_EQ(field(view, IDC_DIVIDER)->text(), "125.00");
  // The point under the pointer stays within a pixel.
  const QPoint now = view->m_plot.WorldToPixel(under);
  EXPECT_LE(std::abs(now.x() - pointer.x()), 1);
  EXPECT_LE(std::abs(now.y() - pointer.y()), 1);
  // Reads the field the wheel has just written. If the field held the displayed 250 instead, the
  // step would double here.
  view->OnScaleSet();  // Set keeps the step the wheel made
  EXPECT_DOUBLE_EQ(view->m_plot.m_dStepX, 125.0);
  // Outside the plot the wheel does nothing.
  view->WheelZoom(QPoint(5, 305), true);
  EXPECT_DOUBLE_EQ(view->m_plot.m_dStepX, 125.0);
}

TEST_F(DesignerTest, CentreViewAndZoomBand) {
  start(kQtv, testsupport::FakeFamily::Qtv);
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  view->m_plot.SetArea(0, 0, 650, 225);  // 13 columns, 9 rows
  view->m_plot.Draw(true);
  view->OnCenterView();
  // The axes cross at the far edge of the named cell: column 5 puts the crossing six columns from
  // the offset, and row 3 puts it four rows down.
  EXPECT_EQ(view->m_plot.m_nAxisCol, 5);
  EXPECT_EQ(view->m_plot.m_nAxisRow, 3);
  EXPECT_EQ(view->m_plot.m_nOffsetX, 33);
  EXPECT_EQ(view->m_plot.m_ptRubberStart, view->m_plot.m_ptOriginPx);

  view->m_plot.SetArea(0, 0, 650, 500);  // 20 rows
  // Sets a known scale for the band: 100 units per 50-pixel column, or 2 units per pixel.
  field(view, IDC_DIVIDER)->setText("100");
  view->OnScaleSet();
  // A band 150 pixels (300 world units) wide, dragged up-left.
  const QPoint a = view->m_plot.WorldToPixel(300.0, -100.0);
  const QPoint b = view->m_plot.WorldToPixel(0.0, 200.0);
  // The first corner is the lower right one, so the band has to be put in order before it is
  // measured.
  view->ApplyZoomBand({a.x(), a.y(), b.x(), b.y()});
  // At 30 units per column and 15 per row, the band's 300 units take 10 of the 13 columns and
  // exactly the 20 rows. A divider of 20 would leave room for just 200 units in height.
  EXPECT_EQ(field(view, IDC_DIVIDER)->text().toDouble(), 30.0);
  EXPECT_DOUBLE_EQ(view->m_plot.m_dStepX, 30.0);
  EXPECT_EQ(view->m_plot.m_nAxisCol, 0);
  EXPECT_EQ(view->m_plot.m_nAxisRow, 13);  // 2 x 200 / 30
}

TEST_F(DesignerTest, EdgeScrollingMovesOneRowPerTick) {
  start(kQtv, testsupport::FakeFamily::Qtv);
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  app->GetMainWnd()->resize(1000, 800);
  view->m_plot.SetArea(0, 0, 600, 300);
  view->Commands().execute(ID_DRAW_LINE);
  const int row = view->m_plot.m_nAxisRow;
  // Five pixels below the upper edge: still inside the plot, but near enough to the edge to start
  // scrolling.
  const QPoint nearTop(300, 5);
  QMouseEvent press(QEvent::MouseButtonPress, nearTop, view->mapToGlobal(nearTop), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &press);
  // A drag is a move event without a button of its own but with the left button among those held,
  // so it is built by hand.
  QMouseEvent move(QEvent::MouseMove, nearTop, view->mapToGlobal(nearTop), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  EXPECT_TRUE(view->IsEdgeScrolling());
  // No further mouse events are sent, so the rows can only advance through the timer. Two rows
  // show that it repeats.
  ASSERT_TRUE(testsupport::waitFor([&] { return view->m_plot.m_nAxisRow >= row + 2; }, 10s));
  QMouseEvent release(QEvent::MouseButtonRelease, nearTop, view->mapToGlobal(nearTop), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view, &release);
  EXPECT_FALSE(view->IsEdgeScrolling());
}

TEST_F(DesignerTest, ToolCommandsAndTheirStates) {
  start(kQtv, testsupport::FakeFamily::Qtv);
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  view->Commands().execute(ID_DRAW_ZOOM);
  EXPECT_EQ(view->Tool(), TOOL_ZOOM);
  platform::CmdUI zoom(ID_DRAW_ZOOM);
  // The view fills in the state object; checked and enabled can be read only after this call.
  view->Commands().update(zoom);
  EXPECT_EQ(zoom.checked(), true);
  platform::CmdUI arc(ID_DRAW_INSERT_ARC_CW);
  view->Commands().update(arc);
  EXPECT_FALSE(arc.enabled());  // QTV: no arcs
  view->Commands().execute(ID_DRAW_MOVE);
  EXPECT_EQ(view->Tool(), TOOL_MOVE);
  view->Commands().execute(ID_DRAW_SELECT);
  EXPECT_EQ(view->Tool(), TOOL_SELECT);
  // The keys reach the designer, not the main frame's undo.
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(view->Tool(), TOOL_ZOOM);
  QTest::keyClick(view, Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(view->Tool(), 6);
  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(view->Tool(), TOOL_SELECT);
}

TEST_F(DesignerTest, MotionFilesSaveAndOpenThroughTheTemplate) {
  start(kQtv, testsupport::FakeFamily::Qtv);
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  view->GetDocument()->m_objects.push_back(MakeLine(CDoublePoint{1.0, 2.0}, CDoublePoint{3.0, 4.0}));
  const QString path = dir.filePath("path.mcf");
  ASSERT_TRUE(view->GetDocument()->DoSave(path));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The exact size pins the file format; a change in what is written for a line shows up here.
  EXPECT_EQ(file.size(), 56);
  file.close();
  // Closed before reopening, so the drawing checked below really comes from the file and not from
  // the open document.
  view->GetDocument()->OnCloseDocument();
  CVuvuruZoredad* reopened = openDesigner(path);
  ASSERT_TRUE(reopened);
  ASSERT_EQ(reopened->GetDocument()->m_objects.size(), 1u);
  EXPECT_EQ(reopened->GetDocument()->m_objects[0]->m_ptEnd, CDoublePoint(3.0, 4.0));
  reopened->GetDocument()->OnCloseDocument();

  const QString bad = dir.filePath("bad.mcf");
  QFile badFile(bad);
  ASSERT_TRUE(badFile.open(QIODevice::WriteOnly));
  // Sixteen bytes that end right after the class name, with no element data behind it. The
  // announced number of elements cannot fit, and the file must be refused before it is read
  // further.
  badFile.write(QByteArray::fromHex("0900ffff00000800") + "CDrawObj");
  badFile.close();
  dialogs.clear();
  EXPECT_EQ(openDesigner(bad), nullptr);
  EXPECT_TRUE(dialogs.lastMessage().contains("Die Anzahl der Elemente passt nicht zur Dateigröße."))
      << dialogs.lastMessage().toStdString();
  // A refused file must not leave an empty document behind.
  EXPECT_TRUE(app->FindTemplate(shell::IDR_MOTION)->GetDocuments().empty());
}

TEST_F(DesignerTest, GenerateWxpOpensTheCodeEditorWithTheWholeProgram) {
  start(kWxp, testsupport::FakeFamily::Wxp);
  // One module with two axes, so the axis names in the program are 1.1 and 1.2.
  fake.withDevice([](testsupport::FakeDevice& d) { d.moduleAxes = {2}; });
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  CMotionDoc* doc = view->GetDocument();
  doc->m_objects.push_back(MakeLine(CDoublePoint{10.0, 20.0}, CDoublePoint{110.0, 20.0}));
  view->OnGenerate();
  // WXP programs open in template 103, where QTV programs open in 105.
  const std::vector<platform::Document*> programs = app->FindTemplate(103)->GetDocuments();
  ASSERT_EQ(programs.size(), 1u);
  auto* editor = qobject_cast<CWXPEditorView*>(programs[0]->GetFirstView());
  ASSERT_TRUE(editor);
  // (The program text drops trailing blanks.)
  EXPECT_EQ(editor->GetProgramText().toStdString(), "1.1P20S+10 1.2P20S+20\r\n1.1P18S+100\r\n1I1R;2R\r\nH");
  // The common clean-up resets the flags of the motion and 105 documents but not of 103, so this
  // is done here to keep the closing program from asking to save.
  for (platform::Document* program : programs) program->SetModifiedFlag(false);
}

TEST_F(DesignerTest, StripFollowsTheBottomEdgeAndThePlotTakesTheRest) {
  start(kQtv, testsupport::FakeFamily::Qtv);
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  // In a maximised child window the frame would dictate the size; restored, the view can be
  // resized by hand.
  view->GetParentFrame()->showNormal();
  view->resize(900, 600);
  auto* generate = view->findChild<QWidget*>(QString::number(IDC_GENERATE));
  ASSERT_TRUE(generate);
  // The strip takes the lowest 120 pixels, so the button is at 480. The plot ends at 600 - 126 =
  // 474, which leaves a gap of 6 pixels.
  EXPECT_EQ(generate->y(), 600 - 120);
  EXPECT_EQ(view->m_plot.m_rcPlot, QRect(0, 0, 900, 600 - 126));
  // A view of 125 pixels or less leaves both where they are.
  view->resize(900, 120);
  // 120 is under the limit, so the values are still those for a height of 600.
  EXPECT_EQ(generate->y(), 600 - 120);
  EXPECT_EQ(view->m_plot.m_rcPlot, QRect(0, 0, 900, 600 - 126));
}

TEST_F(DesignerTest, InfoFieldsOfTheSelectedElement) {
  start(kQtv, testsupport::FakeFamily::Qtv);
  // The Y factor 0.1 gives one decimal in the texts below.
  setParameters({{"2P3", "0.1"}});
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  CMotionDoc* doc = view->GetDocument();
  doc->m_objects.push_back(MakeLine({0.0, 0.0}, {100.0, 0.0}));
  // A quarter circle that continues the line: centre (100, 25), radius 25, from the point below
  // the centre at -90 degrees to the point on its right at 0.
  auto arc = std::make_unique<CDrawObj>(CDoublePoint{100.0, 0.0}, CDoublePoint{125.0, 25.0});
  arc->m_nType = DRAWOBJ_ARC_CCW;
  arc->m_ptCentre = {100.0, 25.0};
  arc->m_dRadius = 25.0;
  arc->m_fStartAngle = -90.0f;
  arc->m_fSweep = 90.0f;
  doc->m_objects.push_back(std::move(arc));
  view->ShowSelection(0);
  EXPECT_EQ(field(view, IDC_INFO_START)->text(), "Start: X=0.0, Y=0.0");
  EXPECT_EQ(field(view, IDC_INFO_END)->text(), "Ende : X=100.0, Y=0.0");
  EXPECT_FALSE(view->m_plot.m_sel.bArc);
  view->ShowSelection(1);
  // Angles are shown from 0 up to 360, so -90 appears as 270. The end angle is -90 + 90 = 0, and
  // the centre line shows the sweep of 90 and the radius.
  EXPECT_EQ(field(view, IDC_INFO_START)->text(), "Start: X=100.0, Y=0.0, W=270.0");
  EXPECT_EQ(field(view, IDC_INFO_END)->text(), "Ende : X=125.0, Y=25.0, W=0.0");
  EXPECT_EQ(field(view, IDC_INFO_CENTRE)->text(), "Mitte: X=100.0, Y=25.0, W=90.0, R=25.0");
  EXPECT_TRUE(view->m_plot.m_sel.bArc);
  EXPECT_TRUE(view->m_plot.m_bShowSelection);
  const QPoint start = view->m_plot.WorldToPixel(100.0, 0.0);
  // The grip is a 7 x 7 square with the end point at its middle, hence 3 pixels to either side.
  EXPECT_EQ(view->m_plot.m_sel.rcStart, QRect(start.x() - 3, start.y() - 3, 7, 7));
  view->ClearInfo();
  EXPECT_TRUE(field(view, IDC_INFO_START)->text().isEmpty());
}

namespace {

void MoveWithLeftButton(QWidget* widget, QPoint point) {
  // The move carries the left button as held, which is what marks it as a drag for the view.
  QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(widget->mapToGlobal(point)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

// Waits for the start position the clearing asks for, so that its reply
// does not arrive in the middle of a test.
void ClearAndSettle(CVuvuruZoredad* view) {
  view->OnClearDrawing();
  // Also leaves the document unmodified, so a test can check that its own action sets the flag.
  ASSERT_TRUE(testsupport::waitFor([&] { return !view->GetDocument()->IsModified(); }, 10s));
}

}  // namespace

TEST_F(DesignerTest, MouseDrawsSelectsDragsAndDeletes) {
  start(kQtv, testsupport::FakeFamily::Qtv);
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  ClearAndSettle(view);
  // A reference to the live list: the checks below follow each change without fetching it again.
  const DrawObjList& objects = view->GetDocument()->m_objects;
  const QPoint o = view->m_plot.m_ptOriginPx;
  view->Commands().execute(ID_DRAW_LINE);
  // The press is ten pixels off the origin in both directions. An empty drawing starts at the
  // axes' position anyway, as the check of the first start point shows.
  QTest::mousePress(view, Qt::LeftButton, {}, o + QPoint(10, 10));
  MoveWithLeftButton(view, o + QPoint(60, 0));
  EXPECT_TRUE(view->m_plot.m_bRubberBand);
  QTest::mouseRelease(view, Qt::LeftButton, {}, o + QPoint(100, 0));
  QTest::mousePress(view, Qt::LeftButton, {}, o + QPoint(100, 0));
  QTest::mouseRelease(view, Qt::LeftButton, {}, o + QPoint(100, -100));
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_TRUE(view->GetDocument()->IsModified());
  EXPECT_EQ(objects[0]->m_ptStart, view->m_plot.PixelToWorld(o.x(), o.y()));
  EXPECT_EQ(objects[0]->m_ptEnd, view->m_plot.PixelToWorld(o.x() + 100, o.y()));
  // The second line starts exactly where the first one ended; the path may have no gap.
  EXPECT_EQ(objects[1]->m_ptStart, objects[0]->m_ptEnd);

  // Select the first line, drag its end grip: the second line follows.
  view->Commands().execute(ID_DRAW_SELECT);
  // One pixel beside the line still counts as a hit.
  QTest::mouseClick(view, Qt::LeftButton, {}, o + QPoint(50, 1));
  ASSERT_EQ(view->SelectedElement(), 0);
  QTest::mousePress(view, Qt::LeftButton, {}, o + QPoint(100, 0));
  MoveWithLeftButton(view, o + QPoint(120, -20));
  QTest::mouseRelease(view, Qt::LeftButton, {}, o + QPoint(120, -20));
  // The release point is (120, -20) from the origin. The end and the neighbour's start must both
  // get this one value, or the path would come apart.
  const CDoublePoint moved = view->m_plot.PixelToWorld(double(o.x() + 120), double(o.y() - 20));
  EXPECT_EQ(objects[0]->m_ptEnd, moved);
  EXPECT_EQ(objects[1]->m_ptStart, moved);

  // A quick arc continues the path; Delete removes the selected line and
  // keeps the rest connected.
  view->Commands().execute(ID_DRAW_ARC_CW);
  // The arc command adds its element at once, without a mouse action in the plot.
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_TRUE(PathIsConnected(objects));
  // After the drag the first line runs from the origin to (120, -20), so its middle is at (60,
  // -10).
  QTest::mouseClick(view, Qt::LeftButton, {}, o + QPoint(60, -10));
  ASSERT_EQ(view->SelectedElement(), 0);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Delete);
  ASSERT_EQ(objects.size(), 2u);
  // The former second line has moved up to index 0 and keeps its start. The selection is cleared,
  // as the old index would now name another element.
  EXPECT_EQ(objects[0]->m_ptStart, moved);
  EXPECT_EQ(view->SelectedElement(), -1);
  EXPECT_TRUE(PathIsConnected(objects));
}

TEST_F(DesignerTest, DoubleClickEditsTheSelectedLineAndItsNeighbour) {
  start(kQtv, testsupport::FakeFamily::Qtv);
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  ClearAndSettle(view);
  DrawObjList& objects = view->GetDocument()->m_objects;
  const QPoint o = view->m_plot.m_ptOriginPx;
  // The ends are computed from pixels, so the clicks further down are sure to hit the line
  // whatever the scale is.
  const CDoublePoint a = view->m_plot.PixelToWorld(o.x(), o.y());
  const CDoublePoint b = view->m_plot.PixelToWorld(o.x() + 100, o.y());
  objects.push_back(MakeLine(a, b));
  objects.push_back(MakeLine(b, view->m_plot.PixelToWorld(o.x() + 100, o.y() - 100)));
  // The double click edits the selected element, so the line is selected first.
  QTest::mouseClick(view, Qt::LeftButton, {}, o + QPoint(50, 1));
  ASSERT_EQ(view->SelectedElement(), 0);
  bool edited = false;
  // The dialog is modal and the double click does not return until it closes. The timer is
  // therefore set up beforehand and fires inside the dialog's own event loop.
  QTimer::singleShot(0, view, [&] {
    auto* dialog = qobject_cast<CMotionParameter*>(QApplication::activeModalWidget());
    if (!dialog) return;
    dialog->m_editEndX->setText(QStringLiteral("1234.5"));
    dialog->accept();
    edited = true;
  });
  QTest::mouseDClick(view, Qt::LeftButton, {}, o + QPoint(50, 1));
  // Without this check the test could not tell a dialog that never opened from one whose input was
  // ignored.
  EXPECT_TRUE(edited);
  EXPECT_EQ(objects[0]->m_ptEnd.x, 1234.5);
  EXPECT_EQ(objects[1]->m_ptStart, objects[0]->m_ptEnd);
  EXPECT_TRUE(view->GetDocument()->IsModified());
}

TEST_F(DesignerTest, ImportAsksBeforeReplacingUnsavedWorkAndStaysModified) {
  start(kQtv, testsupport::FakeFamily::Qtv);
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  ClearAndSettle(view);
  fake.withDevice([](testsupport::FakeDevice& d) {
    // A position unlike the origin so far, so its arrival can be recognised and the connecting
    // line gets a real length.
    d.positionTrack["1"] = {"700"};
    d.positionTrack["2"] = {"-300"};
  });
  DrawObjList& objects = view->GetDocument()->m_objects;
  objects.push_back(MakeLine(CDoublePoint{0.0, 0.0}, CDoublePoint{10.0, 0.0}));
  // Elements pushed straight into the list do not mark the document, so the flag is set by hand to
  // bring up the question.
  view->GetDocument()->SetModifiedFlag(true);

  // Cancel at the question keeps the drawing; no file is asked for.
  dialogs.clear();
  dialogs.answerMessage(platform::IDCANCEL);
  EXPECT_FALSE(view->OnImportDxf());
  EXPECT_EQ(dialogs.messages().size(), 1);
  EXPECT_TRUE(dialogs.files().isEmpty());
  ASSERT_EQ(objects.size(), 1u);

  // No: the DXF drawing replaces it, its left-out entities are reported,
  // and after the position reply it starts at the axes' position, modified.
  dialogs.clear();
  // No means do not save, and carry on with the import.
  dialogs.answerMessage(platform::IDNO);
  dialogs.answerFile(QStringLiteral(KALVORIN_MOTION_FIXTURES "/r2000_crlf.dxf"));
  ASSERT_TRUE(view->OnImportDxf());
  EXPECT_TRUE(dialogs.lastMessage().contains(QStringLiteral("LWPOLYLINE")));
  // The position is read after the file; the connecting line can be checked only when this reply
  // is in.
  ASSERT_TRUE(testsupport::waitFor([&] { return view->m_plot.m_ptOrigin == QPoint(700, -300); }, 10s));
  ASSERT_EQ(objects.size(), 5u);  // a connecting line first, then the fixture's four elements
  EXPECT_EQ(objects[0]->m_nAttribute, DRAWATTR_CONNECT);
  EXPECT_EQ(objects[0]->m_ptStart, CDoublePoint(700.0, -300.0));
  // The drawing keeps its own coordinates. It is the connecting line that bridges the way from
  // (700, -300), not a shift of the elements.
  EXPECT_EQ(objects[1]->m_ptEnd, CDoublePoint(100.0, 0.0));
  EXPECT_TRUE(PathIsConnected(objects));
  EXPECT_TRUE(view->GetDocument()->IsModified());

  // Closing asks to save the imported drawing.
  dialogs.clear();
  dialogs.answerMessage(platform::IDCANCEL);
  // Cancel makes SaveModified report that closing must not go on.
  EXPECT_FALSE(view->GetDocument()->SaveModified());
  EXPECT_EQ(dialogs.messages().size(), 1);
}

TEST_F(DesignerTest, HpglImportAndUnreadableFile) {
  start(kQtv, testsupport::FakeFamily::Qtv);
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  ClearAndSettle(view);
  const QString plot = dir.filePath("drawing.plt");
  QFile file(plot);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The last command has no closing semicolon, so the reader must also take a command that is
  // ended by the end of the file.
  file.write("IN;\r\nPU100,200;\r\nPD300,200;\r\nPD300,400");
  file.close();
  dialogs.clear();
  dialogs.answerFile(dir.filePath("missing.plt"));
  // An unreadable file makes the import return false with a message; the next import on the same
  // view must still work.
  EXPECT_FALSE(view->OnImportHpgl());
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("Die HPGL-Datei kann nicht geöffnet werden."));
  dialogs.answerFile(plot);
  ASSERT_TRUE(view->OnImportHpgl());
  const DrawObjList& objects = view->GetDocument()->m_objects;
  ASSERT_EQ(objects.size(), 3u);
  // The way to (100, 200) with the pen up is an element of its own, so two drawn lines make three
  // elements.
  EXPECT_EQ(objects[0]->m_nAttribute, DRAWATTR_PENUP);
  EXPECT_EQ(objects[2]->m_ptEnd, CDoublePoint(300.0, 400.0));
  // Waits for the position reply to be worked in; the imported drawing must still count as unsaved
  // after it.
  EXPECT_TRUE(testsupport::waitFor([&] { return !view->m_plot.m_bShowSelection && view->GetDocument()->IsModified(); }));
}

TEST_F(DesignerTest, InsertToolsSplitALineAndPutAnArcAtAGrip) {
  start(kQtv, testsupport::FakeFamily::Qtv);
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  ClearAndSettle(view);
  DrawObjList& objects = view->GetDocument()->m_objects;
  const QPoint o = view->m_plot.m_ptOriginPx;
  // Turns a pixel offset from the axes' start into world coordinates, so lines and clicks are
  // given in the same measure.
  const auto world = [&](int dx, int dy) { return view->m_plot.PixelToWorld(o.x() + dx, o.y() + dy); };
  objects.push_back(MakeLine(world(0, 0), world(200, 0)));
  objects.push_back(MakeLine(world(200, 0), world(400, 0)));

  // Insert line: a click on the selected line splits it there.
  QTest::mouseClick(view, Qt::LeftButton, {}, o + QPoint(60, 0));
  ASSERT_EQ(view->SelectedElement(), 0);
  view->Commands().execute(ID_DRAW_INSERT_LINE);
  QTest::mouseClick(view, Qt::LeftButton, {}, o + QPoint(80, 1));
  ASSERT_EQ(objects.size(), 3u);
  // Inserting a line goes back to the select tool, while the arc tool further down stays active
  // after its click.
  EXPECT_EQ(view->Tool(), TOOL_SELECT);
  // The split point is the clicked point itself, one pixel off the line, rather than its nearest
  // point on the line.
  EXPECT_EQ(objects[0]->m_ptEnd, view->m_plot.PixelToWorld(double(o.x() + 80), double(o.y() + 1)));
  EXPECT_TRUE(PathIsConnected(objects));

  // Insert arc CW at the end grip of the selected first part: the rest of
  // the path follows the arc.
  QTest::mouseClick(view, Qt::LeftButton, {}, o + QPoint(40, 0));
  ASSERT_EQ(view->SelectedElement(), 0);
  // Computed from the element, because the split has moved the end away from where the line was
  // first drawn.
  const QPoint endGrip = view->m_plot.WorldToPixel(objects[0]->m_ptEnd);
  // QTV reports this command as disabled in the tool state test; execute() called directly still
  // selects the tool.
  view->Commands().execute(ID_DRAW_INSERT_ARC_CW);
  QTest::mouseClick(view, Qt::LeftButton, {}, endGrip);
  ASSERT_EQ(objects.size(), 4u);
  // The arc goes in right behind the selected element. The elements after it have to move along so
  // that the path stays connected.
  EXPECT_TRUE(objects[1]->IsArc());
  EXPECT_EQ(view->Tool(), TOOL_INSERT_ARC_CW);
  EXPECT_TRUE(PathIsConnected(objects));
}

namespace {

// A drawing of one line with unsaved changes.
void DrawOneLine(CVuvuruZoredad* view) {
  view->GetDocument()->m_objects.push_back(MakeLine(CDoublePoint{0.0, 0.0}, CDoublePoint{10.0, 0.0}));
  // Adding to the list directly does not set the flag, and without it the import and the Delete
  // button would ask nothing.
  view->GetDocument()->SetModifiedFlag(true);
}

QPushButton* DeleteButton(CVuvuruZoredad* view) {
  // Looked up by its id as object name, like the edit fields, so the tests click the real button.
  return view->findChild<QPushButton*>(QString::number(IDC_CLEAR));
}

}  // namespace

// An import reads the file before the drawing changes; a file that yields
// nothing says so (with what it left out) and the drawing stays as it was,
// unsaved, without a position job.
TEST_F(DesignerTest, ImportThatYieldsNothingLeavesTheDrawing) {
  start(kQtv, testsupport::FakeFamily::Qtv);
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  ClearAndSettle(view);
  // A case is either a fixture from the source tree or content written on the spot; a null fixture
  // picks the second.
  struct Case {
    int command;
    QByteArray content;  // written to a file; empty: the fixture below
    const char* fixture;
    const char* message;  // a part of the message
  };
  const Case cases[] = {
      {ID_IMPORT_DXF, {}, "binary_header.dxf", "binary DXF"},
      {ID_IMPORT_DXF, "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n10\n1\n20\n1\n0\nENDSEC\n0\nEOF\n", nullptr,
       "1 x LWPOLYLINE"},
      {ID_IMPORT_DXF, "no drawing at all\n", nullptr, "nothing the designer can take over"},
      {ID_IMPORT_HPGL, "IN;SP1;LBONLY A LABEL\x03SP0;", nullptr, "1 x LB"},
      {ID_IMPORT_HPGL, "\x00\x01\x02", nullptr, "nothing the designer can take over"},
  };
  // The expected parts of the messages in the table are English.
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  for (const Case& c : cases) {
    // Names the case in a failure report, as the checks are the same for each turn of the loop.
    SCOPED_TRACE(c.message);
    DrawOneLine(view);
    QString path = QStringLiteral(KALVORIN_MOTION_FIXTURES "/") + QLatin1String(c.fixture ? c.fixture : "");
    if (!c.fixture) {
      path = dir.filePath(QStringLiteral("drawing"));
      // The file object ends with this block, which closes it and writes its buffer out before the
      // import opens the same path.
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.content);
    }
    fake.clearRecords();
    dialogs.clear();
    dialogs.answerMessage(platform::IDNO);  // do not save the line first
    dialogs.answerFile(path);
    app->GetMainWnd()->OnCmdMsg(c.command);
    // One message is the question about unsaved work, the other the report on the file.
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_TRUE(dialogs.lastMessage().contains(QLatin1String(c.message))) << dialogs.lastMessage().toStdString();
    ASSERT_EQ(view->GetDocument()->m_objects.size(), 1u);
    EXPECT_EQ(view->GetDocument()->m_objects[0]->m_ptEnd, CDoublePoint(10.0, 0.0));
    EXPECT_TRUE(view->GetDocument()->IsModified());
    // A position read here would mean that the import had begun to replace the drawing.
    EXPECT_TRUE(fake.commands().isEmpty());
    // Emptied so that the next turn again starts with exactly one line.
    view->GetDocument()->m_objects.clear();
  }
  platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
}

// The Delete button asks before it throws away unsaved work.
TEST_F(DesignerTest, DeleteAsksBeforeClearingUnsavedWork) {
  start(kQtv, testsupport::FakeFamily::Qtv);
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  ClearAndSettle(view);
  DrawOneLine(view);
  dialogs.clear();
  dialogs.answerMessage(platform::IDCANCEL);
  // Clicks the button instead of calling OnClearDrawing(), because the question belongs to the
  // button's path: the direct call elsewhere clears without asking.
  QTest::mouseClick(DeleteButton(view), Qt::LeftButton);
  EXPECT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(view->GetDocument()->m_objects.size(), 1u);
  EXPECT_TRUE(view->GetDocument()->IsModified());

  dialogs.clear();
  dialogs.answerMessage(platform::IDNO);
  QTest::mouseClick(DeleteButton(view), Qt::LeftButton);
  EXPECT_EQ(dialogs.messages().size(), 1);
  EXPECT_TRUE(view->GetDocument()->m_objects.empty());
  // The list is empty at once, but the flag falls after the position query has been answered.
  ASSERT_TRUE(testsupport::waitFor([&] { return !view->GetDocument()->IsModified(); }, 10s));

  // Nothing unsaved: no question.
  view->GetDocument()->m_objects.push_back(MakeLine(CDoublePoint{0.0, 0.0}, CDoublePoint{10.0, 0.0}));
  dialogs.clear();
  QTest::mouseClick(DeleteButton(view), Qt::LeftButton);
  // There is an element in the drawing, but the flag is down: the question depends on the flag and
  // not on the content.
  EXPECT_TRUE(dialogs.messages().isEmpty());
  EXPECT_TRUE(view->GetDocument()->m_objects.empty());
}

// After an import the whole drawing shows in the plot, at a divider of the
// wheel's ladder, also when the divider was far too large or too small.
TEST_F(DesignerTest, ImportedDrawingIsScaledAndCentredToFit) {
  start(kQtv, testsupport::FakeFamily::Qtv);
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  ClearAndSettle(view);
  fake.withDevice([](testsupport::FakeDevice& d) {
    // The start of the path gets this position, which lets the wait in the loop see that the reply
    // has arrived.
    d.positionTrack["1"] = {"-100"};
    d.positionTrack["2"] = {"-50"};
  });
  struct Case {
    int command;
    const char* fixture;
    // The divider in force before the import, chosen badly on purpose; the result must not depend
    // on it.
    const char* divider;
  };
  const Case cases[] = {
      {ID_IMPORT_DXF, "outline_rounded_ccw.dxf", "2000.00"},
      {ID_IMPORT_DXF, "bom_rounded.dxf", "0.50"},
      {ID_IMPORT_HPGL, "plot_cad.plt", "5.00"},
      {ID_IMPORT_HPGL, "plot_one_line.plt", "100000.00"},
  };
  QLineEdit* divider = field(view, IDC_DIVIDER);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    divider->setText(QLatin1String(c.divider));
    ASSERT_TRUE(view->OnScaleSet());
    // The drawing of the turn before is unsaved; with the flag up the import would ask a question
    // that has no answer prepared.
    view->GetDocument()->SetModifiedFlag(false);
    dialogs.clear();
    dialogs.answerFile(QStringLiteral(KALVORIN_MOTION_FIXTURES "/") + QLatin1String(c.fixture));
    app->GetMainWnd()->OnCmdMsg(c.command);
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return view->GetDocument()->m_objects.front()->m_ptStart == CDoublePoint(-100, -50); }, 10s));
    // Lets anything still queued after the position reply finish before the scale is measured.
    QCoreApplication::processEvents();
    // The divider is a step of the ladder and the path lies inside the
    // plot, filling at least a third of it one way.
    const double step = divider->text().toDouble();
    // The ladder applies to the displayed value, so the step is multiplied by the factor first.
    const double display = step * view->m_dFactorX;
    // Whole numbers up to 10, tens up to 50, fifties above: 7, 30 and 250 pass, while 12 and 75 do
    // not.
    EXPECT_TRUE(display <= 10 ? display == std::round(display)
                              : std::fmod(display, display <= 50 ? 10.0 : 50.0) == 0.0) << display;
    EXPECT_EQ(view->m_plot.m_dStepX, step);
    QRect covered;
    for (const auto& element : view->GetDocument()->m_objects) {
      if (element->m_nAttribute != DRAWATTR_DRAWN) continue;  // the way to the drawing may lead outside
      for (const CDoublePoint p : {element->m_ptStart, element->m_ptEnd}) {
        const QPoint px = view->m_plot.WorldToPixel(p);
        EXPECT_TRUE(view->m_plot.m_rcPlot.contains(px)) << px.x() << "," << px.y();
        // Each point counts as one pixel. Uniting with the initial null rectangle yields the other
        // one, so the first point needs no special case.
        covered |= QRect(px, QSize(1, 1));
      }
    }
    const QRect plot = view->m_plot.m_rcPlot;
    // One direction is enough, since a long narrow drawing can fill the plot in its length alone.
    EXPECT_TRUE(covered.width() * 3 >= plot.width() || covered.height() * 3 >= plot.height())
        << covered.width() << "x" << covered.height();
    // Centred within the half cell the axis position snaps to.
    EXPECT_LE(std::abs(covered.center().x() - plot.center().x()), kCellWidth / 2 + 1);
    EXPECT_LE(std::abs(covered.center().y() - plot.center().y()), kCellHeight / 2 + 1);
  }
}

namespace {

// The pixel box of the drawn elements' ends.
QRect DrawnPixels(CVuvuruZoredad* view) {
  QRect covered;
  for (const auto& element : view->GetDocument()->m_objects) {
    // Connecting lines and moves with the pen up are skipped, so the box describes the drawing and
    // not the way to it.
    if (element->m_nAttribute != DRAWATTR_DRAWN) continue;
    for (const CDoublePoint p : {element->m_ptStart, element->m_ptEnd})
      covered |= QRect(view->m_plot.WorldToPixel(p), QSize(1, 1));
  }
  return covered;
}

void ExpectCentred(const QRect& covered, const QRect& plot) {
  // The origin sits on the cell grid, so the drawing can miss the middle by half a cell, plus one
  // pixel for rounding: 26 pixels for a column of 50.
  EXPECT_LE(std::abs(covered.center().x() - plot.center().x()), kCellWidth / 2 + 1);
  EXPECT_LE(std::abs(covered.center().y() - plot.center().y()), kCellHeight / 2 + 1);
}

}  // namespace

// A CAD drawing far from the axes' origin, with the plotter's move back to
// its origin at the end: the import fits the drawing itself, whatever the
// way to it. Centre view then brings back the axes' origin, not the drawing:
// on a plot of 13 columns and 9 rows the axis column is 5 and the row 3, at
// the divider the view has.
TEST_F(DesignerTest, DrawingFarFromTheOriginFillsTheViewAndCentreViewBringsBackTheOrigin) {
  start(kQtv, testsupport::FakeFamily::Qtv);
  CVuvuruZoredad* view = openConfigured();
  ASSERT_TRUE(view);
  ClearAndSettle(view);
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.positionTrack["1"] = {"-20"};
    d.positionTrack["2"] = {"10"};
  });
  const QString plot = dir.filePath("far.plt");
  QFile file(plot);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // A closed rectangle of 400 x 200 units, a quarter of a million units out, with moves from and
  // to the origin. If those moves counted for the fit, the rectangle would shrink to less than a
  // pixel.
  file.write("IN;SP1;PU250000,120000;PD250400,120000,250400,120200,250000,120200,250000,120000;PU0,0;SP0;");
  file.close();
  dialogs.clear();
  dialogs.answerFile(plot);
  app->GetMainWnd()->OnCmdMsg(ID_IMPORT_HPGL);
  // The axes' position has arrived: the path starts there.
  ASSERT_TRUE(testsupport::waitFor([&] {
    const DrawObjList& objects = view->GetDocument()->m_objects;
    return !objects.empty() && objects.front()->m_ptStart == CDoublePoint(-20, 10);
  }, 10s));
  QCoreApplication::processEvents();

  const QRect area = view->m_plot.m_rcPlot;
  const QRect drawn = DrawnPixels(view);
  EXPECT_TRUE(area.contains(drawn)) << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height();
  // The 400 x 200 rectangle fills the plot one way or the other.
  EXPECT_TRUE(drawn.width() * 3 >= area.width() || drawn.height() * 3 >= area.height())
      << drawn.width() << "x" << drawn.height();
  // An absolute lower bound besides the relative one above, so a small plot cannot let a tiny
  // drawing pass.
  EXPECT_GE(drawn.height(), 100);
  ExpectCentred(drawn, area);
  const double step = view->m_plot.m_dStepX;

  // Away with the wheel and the scroll timers; the view made 13 columns by
  // 9 rows (the strip below the plot is 126 pixels high); then Centre view.
  view->WheelZoom(area.center(), true);
  // The timer handler is called directly, which moves the view 30 rows without waiting for real
  // ticks.
  for (int tick = 0; tick < 30; ++tick) view->OnScrollTimer(ID_TIMER_SCROLL_UP);
  const double zoomed = view->m_plot.m_dStepX;
  // The scale must really differ from the fitted one. Otherwise the check after Centre view could
  // not tell keeping the scale from fitting the drawing again.
  EXPECT_NE(zoomed, step);
  view->GetParentFrame()->showNormal();
  // The 10 and 9 spare pixels are less than a cell, so the plot still has 13 columns and 9 rows.
  view->resize(13 * kCellWidth + 10, 126 + 9 * kCellHeight + 9);
  ASSERT_EQ(view->m_plot.m_rcPlot, QRect(0, 0, 13 * kCellWidth + 10, 9 * kCellHeight + 9));
  const DrawObjList& objects = view->GetDocument()->m_objects;
  // Count and first end are copied before the click to show that Centre view moves the view and
  // not the elements.
  const qsizetype elements = objects.size();
  const CDoublePoint firstEnd = objects.front()->m_ptEnd;
  QTest::mouseClick(view->findChild<QPushButton*>(QString::number(IDC_CENTER)), Qt::LeftButton);
  EXPECT_EQ(view->m_plot.m_nCols, 13);
  EXPECT_EQ(view->m_plot.m_nRows, 9);
  EXPECT_EQ(view->m_plot.m_nAxisCol, 5);
  EXPECT_EQ(view->m_plot.m_nAxisRow, 3);
  EXPECT_EQ(view->m_plot.m_nOffsetX, 33);
  EXPECT_EQ(view->m_plot.m_nOffsetY, 0);
  EXPECT_EQ(view->m_plot.m_dStepX, zoomed);  // at the scale it has
  // The origin at the crossing of the axes: 33 + 6 columns, 4 rows down.
  EXPECT_EQ(view->m_plot.WorldToPixel(0.0, 0.0), QPoint(33 + 6 * kCellWidth, 4 * kCellHeight));
  // The drawing itself is left as it is, far out of sight.
  EXPECT_FALSE(view->m_plot.m_rcPlot.intersects(DrawnPixels(view)));
  EXPECT_EQ(objects.size(), elements);
  EXPECT_EQ(objects.front()->m_ptEnd, firstEnd);
}
