// The module tree: sorting the module answers into categories, and opening
// the panels of the root and the modules.

#include "FakeShellHooks.h"

#include "platform/docview/MdiChildFrame.h"
#include "shell/ModuleTree.h"
#include "support/WaitFor.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace shelltest;
using namespace shell;

namespace {

// Type codes are found anywhere in the answer and letter case counts: "x NUVM" is analog, while
// "kegm" falls nowhere. An answer with two codes gets both categories, so "KEGM VUH" yields
// kDigitalIo and then kAxes, and the comparison keeps that order. No match, or an empty answer,
// yields an empty list.
TEST(ModuleTreeSorting, AnswersFallIntoTheirCategories) {
  struct Case {
    const char* answer;
    std::vector<ModuleCategory> categories;
  };
  const Case cases[] = {
      {"KEGM-16", {kDigitalIo}},     {"x NUVM", {kAnalogIo}}, {"QEH", {kAnalogIo}},
      {"JOZ2", {kAnalogIo}},         {"VUH", {kAxes}},        {"R4QM", {kAxes}},
      {"R4WM", {kAxes}},             {"HAGM", {kMeasure}},    {"L9XM", {kTemperature}},
      {"kegm", {}},                  {"", {}},                {"KEGM VUH", {kDigitalIo, kAxes}},
  };
  for (const Case& c : cases) EXPECT_EQ(ModuleCategoriesOf(c.answer), c.categories) << c.answer;
  EXPECT_EQ(ModuleItemText(1, "KEGM 8"), "[01] KEGM 8");
  EXPECT_EQ(ModuleItemText(12, "x"), "[12] x");
  EXPECT_EQ(ModulePanelDocument(kTemperature), "WxpPwmMain");
  EXPECT_EQ(ModulePanelDocument(kAxes), "WXPFahrMain");
}

// Being an axis module and having status axes are separate questions: R4WM is an axis module with
// 0 status axes, so a zero must not be read as "no axis module".
TEST(ModuleTreeSorting, OneClassifierNumbersAxisModulesAndTellsModuleTypes) {
  struct Case {
    const char* answer;
    bool axisModule;
    int statusAxes;
  };
  const Case cases[] = {{"VUHM-4", true, 4}, {"VUH", true, 4},  {"R4QM", true, 1}, {"R5QM 1", true, 1},
                        {"R4WM", true, 0},   {"KEGM", false, 0}, {"vuhm", false, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsAxisModule(c.answer), c.axisModule) << c.answer;
    EXPECT_EQ(ModuleStatusAxes(c.answer), c.statusAxes) << c.answer;
  }
  // The text passed in is that of a tree item, number included. With two codes in it the first
  // does not win: "JOZ NUVM" is Nuvm and "QEH JOZ" is Joz.
  EXPECT_EQ(AnalogModuleTypeOf("[01] JOZ NUVM"), AnalogModuleType::Nuvm);
  EXPECT_EQ(AnalogModuleTypeOf("[02] QEH JOZ"), AnalogModuleType::Joz);
  EXPECT_EQ(AnalogModuleTypeOf("[02] QEH"), AnalogModuleType::Qeh);
  EXPECT_EQ(AnalogModuleTypeOf("[02] KEGM"), AnalogModuleType::None);
  EXPECT_TRUE(IsPidModule("[01] HAGM"));
  EXPECT_FALSE(IsPidModule("[01] L9XM"));
}

class PanelView : public platform::View {
 public:
  QSize sizeHint() const override { return {200, 120}; }
};

class ModuleTreeTest : public ShellTest {
 protected:
  // The settings value and the hooks' log are filled before the application is made and started. A
  // failed ASSERT here makes GoogleTest skip the test body, so the tests use frame and tree
  // without checking them again.
  void SetUp() override {
    ShellTest::SetUp();
    platform::writeInt(platform::settings::StrgType, CONTROLLER_WXP);
    log.realFrame = true;
    log.linkUsable = true;
    for (unsigned id : {IDR_WXP_IO, IDR_WXP_MAIN}) log.classes[id] = {nullptr, [] { return new PanelView; }};
    app = makeApp(log);
    ASSERT_TRUE(app->InitInstance());
    frame = qobject_cast<CMainFrame*>(app->GetMainWnd());
    ASSERT_NE(frame, nullptr);
    tree = frame->m_wndModuleTree;
    ASSERT_NE(tree, nullptr);
  }
  // Sends only the signal, so the tree need not be shown and Qt's own expanding and collapsing on
  // a double-click takes no part.
  void doubleClick(QTreeWidgetItem* item) { Q_EMIT tree->itemDoubleClicked(item, 0); }
  // The first click of a double-click presses and releases; the second
  // comes as the double-click.
  void doubleClickWithTheMouse(QTreeWidgetItem* item) {
    const QPoint at = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
  }

  CMainFrame* frame = nullptr;
  CMyTreeCtrl* tree = nullptr;
};

TEST_F(ModuleTreeTest, TreeHasTheRootAndFiveCategories) {
  EXPECT_EQ(tree->objectName(), "1424");
  EXPECT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_EQ(tree->Root()->text(0), "Sorvantix");
  EXPECT_EQ(tree->Root()->childCount(), 5);
  EXPECT_TRUE(tree->Root()->isExpanded());
  EXPECT_EQ(tree->Category(kDigitalIo)->text(0), "Digitale E/A");
}

TEST_F(ModuleTreeTest, ModuleOpensItsPanelOnceAndThenIsActivated) {
  tree->AddModule("ZZZ");
  tree->AddModule("KEGM 8");
  tree->AddModule("KEGM 16");
  // ZZZ fits no category and uses up no number, so the two KEGM modules become [01] and [02]. The
  // item at(1) is therefore [02], while m_nModuleIndex counts from zero and becomes 1.
  QTreeWidgetItem* second = tree->Modules(kDigitalIo).at(1);
  doubleClick(second);
  ASSERT_EQ(frame->MdiChildren().size(), 1);
  EXPECT_EQ(app->m_strModulePanelTitle, "[02] KEGM 16");
  EXPECT_EQ(app->m_nModuleIndex, 1);
  EXPECT_EQ(frame->MdiChildren().front()->windowTitle(), "[02] KEGM 16");
  doubleClick(second);
  EXPECT_EQ(frame->MdiChildren().size(), 1);
  // A category opens nothing.
  doubleClick(tree->Category(kDigitalIo));
  EXPECT_EQ(frame->MdiChildren().size(), 1);
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ModuleTreeTest, RootOpensTheMainModulePanel) {
  app->m_nModuleIndex = 7;
  doubleClick(tree->Root());
  // Waited for, since the root's panel need not be there yet when the signal returns; a module's
  // panel is checked at once.
  ASSERT_TRUE(testsupport::waitFor([&] { return frame->MdiChildren().size() == 1; }));
  EXPECT_EQ(frame->MdiChildren().front()->windowTitle(), "Sorvantix");
  EXPECT_EQ(app->m_nModuleIndex, 7);
}

TEST_F(ModuleTreeTest, AMouseDoubleClickOnTheRootOpensThePanelAndNothingElse) {
  tree->AddModule("KEGM 8");
  tree->EndListing();
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  ASSERT_TRUE(tree->isVisible());
  doubleClickWithTheMouse(tree->Root());
  ASSERT_TRUE(testsupport::waitFor([&] { return frame->MdiChildren().size() == 1; }));
  // By default Qt collapses an expanded item on a double-click, so the root must hold that back to
  // stay open.
  EXPECT_TRUE(tree->Root()->isExpanded());
  // A category still opens and closes by a double-click.
  QTreeWidgetItem* digital = tree->Category(kDigitalIo);
  ASSERT_TRUE(digital->isExpanded());
  doubleClickWithTheMouse(digital);
  EXPECT_FALSE(digital->isExpanded());
  doubleClickWithTheMouse(digital);
  EXPECT_TRUE(digital->isExpanded());
  EXPECT_EQ(frame->MdiChildren().size(), 1);
}

TEST_F(ModuleTreeTest, WithoutALinkNoPanelOpens) {
  // Switched off after InitInstance has run, so the refusal must come from the link's present
  // state and not from one remembered at start-up.
  log.linkUsable = false;
  tree->AddModule("KEGM 8");
  doubleClick(tree->Modules(kDigitalIo).front());
  EXPECT_TRUE(frame->MdiChildren().isEmpty());
  EXPECT_EQ(dialogs.lastMessage(), CTavriloCommApp::LoadResString(IDS_INTERFACE_NOT_OPEN));
}

TEST_F(ModuleTreeTest, RefreshDeletesTheModulesAndNumbersAfresh) {
  tree->AddModule("KEGM 8");
  // AddModule returns the number the next module will get: KEGM 8 takes 1, KEGM 9 takes 2 and
  // returns 3. After the refresh the first module returns 2 and is shown as [01].
  EXPECT_EQ(tree->AddModule("KEGM 9"), 3);
  frame->RefreshModuleTree();
  EXPECT_TRUE(tree->Modules(kDigitalIo).empty());
  EXPECT_EQ(tree->Category(kDigitalIo)->childCount(), 0);
  EXPECT_EQ(tree->AddModule("KEGM 8"), 2);
  EXPECT_EQ(tree->Modules(kDigitalIo).front()->text(0), "[01] KEGM 8");
}

}  // namespace
