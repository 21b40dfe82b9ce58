// Every window of the program, opened as a user opens it (the menus of the
// real main frame, every document type of every controller family, every
// dialog the menus reach), in both languages: none shows a text cut off, is
// smaller than its minimum or lies outside its parent's area. The device
// panels have tests of their own.
#include "app/ProgramHooks.h"
#include "shell/ProgramHooks.h"

#include "link/ComThread.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/docview/Commands.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/Menus.h"
#include "screendesigner/HMIBar.h"
#include "screendesigner/HMIDesigner.h"
#include "screendesigner/ScreenSurface.h"
#include "shell/MainFrame.h"
#include "shell/ShellIds.h"
#include "shell/TavriloCommApp.h"
#include "support/CutTexts.h"
#include "support/FakeController.h"
#include "support/WaitFor.h"
#include "transfer/DlgRecProgram.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace std::chrono_literals;
using testsupport::FakeController;
using testsupport::FakeFamily;

namespace {

// The program's hooks without the user's desktop files and serial ports.
class TestProgramHooks : public program::ProgramHooks {
 public:
  void RegisterShellFileTypes(const std::vector<const platform::DocTemplate*>&) override {}
  QStringList SystemSerialPorts() override { return {}; }
  comlink::CComThread* worker() const { return shell::MainHooks::worker(); }
};

// A user who opens windows to look at them: every question is answered with
// its most cautious button, every file dialog is cancelled.
class CautiousUser final : public platform::UserDialogs {
 public:
  CautiousUser() { platform::setUserDialogs(this); }
  ~CautiousUser() override { platform::setUserDialogs(nullptr); }
  CautiousUser(const CautiousUser&) = delete;
  CautiousUser& operator=(const CautiousUser&) = delete;

  int messageBox(QWidget*, const QString&, const QString&, unsigned type) override {
    switch (type & platform::MB_BUTTONS_MASK) {
      case platform::MB_YESNO:
        return platform::IDNO;
      case platform::MB_YESNOCANCEL:  // a changed document is closed unsaved
        return platform::IDNO;
      case platform::MB_OKCANCEL:
      case platform::MB_RETRYCANCEL:
        return platform::IDCANCEL;
      case platform::MB_ABORTRETRYIGNORE:
        return platform::IDABORT;
      default:
        return platform::IDOK;
    }
  }
  QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QStringList openFileNames(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};

// What CutTexts finds on every page of the window's tab widgets (the pages
// of a property sheet, one after the other as the user clicks their tabs).
QStringList cutTextsOnEveryPage(QWidget* window) {
  QStringList found = testsupport::CutTexts(window);
  for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
    if (!tabs->isVisibleTo(window)) continue;
    const int shown = tabs->currentIndex();
    for (int page = 0; page < tabs->count(); ++page) {
      if (page == shown || !tabs->isTabEnabled(page)) continue;
      tabs->setCurrentIndex(page);
      for (const QString& line : testsupport::CutTexts(window))
        if (!found.contains(line)) found << tabs->tabText(page) + QStringLiteral(": ") + line;
    }
    tabs->setCurrentIndex(shown);
  }
  return found;
}

// Looks at every modal dialog as soon as it is up, then closes it as the
// user does with Esc.
class ModalWatcher : public QObject {
 public:
  explicit ModalWatcher(QStringList& found) : m_found(found) {
    connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
    m_timer.start(10);
  }
  QString context;

 private:
  void look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (!m_seen.contains(QPointer<QWidget>(modal))) {
      m_seen << QPointer<QWidget>(modal);
      for (const QString& line : cutTextsOnEveryPage(modal)) m_found << context + QStringLiteral(": ") + line;
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    else modal->close();
  }

  QStringList& m_found;
  QTimer m_timer;
  // Dialogs made on the stack may reuse the address of one closed before.
  QList<QPointer<QWidget>> m_seen;
};

// The commands whose windows are looked at elsewhere, or that would end the
// walk: leaving, the family and language switches, the device panels, the
// printer's own dialogs, and the frame's bars and window list.
const std::set<int> kNotWalked = {
    platform::cmd::AppExit,           platform::cmd::FileClose,          platform::cmd::FilePrint,
    platform::cmd::FilePrintDirect,   platform::cmd::FilePrintPreview,   platform::cmd::FilePrintSetup,
    shell::ID_CONTROLLER_ZRB_YKD,     shell::ID_CONTROLLER_QTV,          shell::ID_CONTROLLER_WXP,
    shell::ID_LANGUAGE_GERMAN,        shell::ID_LANGUAGE_ENGLISH,        shell::ID_IO_MONITOR,
    shell::ID_OPERATION,              shell::ID_DIRECT_MODE,             shell::ID_STATUS_MONITOR,
    shell::ID_SHOW_POSITION,          shell::ID_CURRENT_SETTINGS,        shell::ID_VIEW_TOOLBAR,
    shell::ID_VIEW_STATUS_BAR,        shell::ID_VIEW_ADDRESSBAR,         shell::ID_VIEW_COMMUNICATIONBAR,
    shell::ID_FILE_NEW_PROGRAM,       shell::ID_FILE_NEW_PARAMETER,      shell::ID_FILE_NEW_REGISTER,
    shell::ID_FILE_NEW_TEXT_REGISTER, shell::ID_FILE_NEW_MOTION,         shell::ID_FILE_NEW_HMI,
    shell::ID_EXEC_START,             shell::ID_EXEC_STEP,               shell::ID_EXEC_PAUSE,
    shell::ID_EXEC_STOP,              shell::ID_HELP};

bool walked(int commandId) {
  if (commandId <= 0 || kNotWalked.count(commandId)) return false;
  if (commandId >= platform::cmd::WindowFirstChild && commandId <= platform::cmd::WindowLastChild) return false;
  return !(commandId >= platform::cmd::FileMruFirst && commandId < platform::cmd::FileMruFirst + 16);
}

// Replies when every request posted before it has been handled.
class Marker : public QObject, public comlink::JobReplyReceiver {
 public:
  void OnDelayDone(unsigned) override { done = true; }
  bool done = false;
};

struct Family {
  int controllerType;
  int command;
  FakeFamily fake;
  const char* name;
};

const Family kFamilies[] = {
    {shell::CONTROLLER_QTV, shell::ID_CONTROLLER_QTV, FakeFamily::Qtv, "QTV"},
    {shell::CONTROLLER_ZRB_YKD, shell::ID_CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd, "ZRB/YKD"},
    {shell::CONTROLLER_WXP, shell::ID_CONTROLLER_WXP, FakeFamily::Wxp, "WXP"},
};

class AllWindowsTest : public testing::Test {
 protected:
  void SetUp() override {
    clearStore();
    testsupport::installTransferCommands(fake);
    testsupport::installWxpCommands(fake);
    testsupport::installProgramCommands(fake, FakeFamily::Qtv);
    testsupport::installFirmwareCommands(fake, FakeFamily::Qtv);
    testsupport::installModuleCommands(fake);
    // A WXP system whose bus search lists modules of long names.
    fake.withDevice([](testsupport::FakeDevice& d) {
      d.identification = "WXP V3";
      d.moduleVersions[0] = d.identification;
      d.modules = {"KEGM 16/16", "NUVM 4", "JOZ 2", "VUHM-4", "HAGM 2"};
      d.moduleAxes = {2};
    });
    const QString port = fake.startPty();
    ASSERT_FALSE(port.isEmpty());
    platform::writeString(platform::settings::ActiveCom, port);
    platform::writeInt(platform::settings::StrgType, shell::CONTROLLER_QTV);
    platform::writeString(platform::settings::StrgAddr, "");
    frame = shelltest::startProgram(app, hooks);
    ASSERT_NE(frame, nullptr);
    // The main window as shown maximised on a 1280 x 800 screen.
    frame->showNormal();
    frame->setGeometry(QRect(0, 0, 1280, 800));
    // The user works in the main window: it is active.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    ASSERT_TRUE(testsupport::waitFor([&] { return hooks->worker()->State().m_bOpen; }, 10s));
    settle();
  }
  void TearDown() override {
    app.reset();
    platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
    clearStore();
  }
  static void clearStore() {
    QSettings(QSettings::IniFormat, QSettings::UserScope, platform::kCompanyKey, platform::kApplicationKey).clear();
  }
  // Waits until no transfer holds the line and the worker has handled
  // everything posted so far.
  void settle() {
    testsupport::waitFor([&] { return !hooks->worker()->TransferRuns(); }, 30s);
    Marker marker;
    hooks->worker()->PostDelay(comlink::ReplyTarget(&marker), 0);
    testsupport::waitFor([&] { return marker.done; }, 30s);
    QCoreApplication::processEvents();
  }
  // The user picks a menu item of the menu bar shown now.
  bool pick(int commandId) {
    frame->UpdateMenuStates();
    QAction* action = platform::findCommandAction(frame->menuBar(), commandId);
    if (!action || !action->isEnabled()) return false;
    action->trigger();
    settle();
    return true;
  }
  // Looks at a window that stays open, then closes it unless it is one of
  // the main frame's children.
  void look(QWidget* window, const QString& what) {
    for (const QString& line : cutTextsOnEveryPage(window)) found << what + QStringLiteral(": ") + line;
  }
  QList<QWidget*> shownWindows() const {
    QList<QWidget*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible() && widget != frame && !qobject_cast<QMenu*>(widget)) shown << widget;
    return shown;
  }
  // Picks every command of the menu bar not picked before in this family
  // and language, and looks at each window it opens.
  void walkMenus(const QString& where) {
    frame->UpdateMenuStates();
    QList<int> commands;
    for (const QAction* action : platform::commandActions(frame->menuBar())) {
      const int id = platform::actionCommandId(action);
      if (walked(id) && !m_picked.contains(id)) commands << id;
    }
    for (const int id : commands) {
      m_picked.insert(id);
      const QList<QWidget*> before = shownWindows();
      const QList<platform::MdiChildFrame*> childrenBefore = frame->MdiChildren();
      m_watcher->context = where + QStringLiteral(" > ") + QString::number(id);
      if (!pick(id)) continue;
      for (QWidget* window : shownWindows()) {
        if (before.contains(window)) continue;
        look(window, m_watcher->context);
        window->close();
      }
      for (platform::MdiChildFrame* child : frame->MdiChildren()) {
        if (childrenBefore.contains(child)) continue;
        look(child, m_watcher->context);
        child->close();
        settle();
      }
    }
  }
  void closeDocuments() {
    for (platform::MdiChildFrame* child : frame->MdiChildren()) {
      child->close();
      settle();
    }
  }
  // File > New of every document type the family has, the document window
  // looked at and its own menu walked.
  void walkDocuments(const QString& where) {
    for (const int id : {shell::ID_FILE_NEW_PROGRAM, shell::ID_FILE_NEW_PARAMETER, shell::ID_FILE_NEW_REGISTER,
                         shell::ID_FILE_NEW_TEXT_REGISTER, shell::ID_FILE_NEW_MOTION, shell::ID_FILE_NEW_HMI}) {
      const QString what = where + QStringLiteral(" > new ") + QString::number(id);
      m_watcher->context = what;
      const QList<platform::MdiChildFrame*> before = frame->MdiChildren();
      if (!pick(id)) continue;
      platform::MdiChildFrame* child = nullptr;
      for (platform::MdiChildFrame* opened : frame->MdiChildren())
        if (!before.contains(opened)) child = opened;
      if (!child) continue;
      look(child, what);
      walkMenus(what);
      closeDocuments();
    }
  }

  FakeController fake;
  CautiousUser user;
  TestProgramHooks* hooks = nullptr;
  std::unique_ptr<CTavriloCommApp> app;
  CMainFrame* frame = nullptr;
  QStringList found;
  std::unique_ptr<ModalWatcher> m_watcher = std::make_unique<ModalWatcher>(found);
  QSet<int> m_picked;
};

TEST_F(AllWindowsTest, NoWindowShowsATextCutOffInEitherLanguage) {
  for (const int language : {shell::ID_LANGUAGE_GERMAN, shell::ID_LANGUAGE_ENGLISH}) {
    ASSERT_TRUE(pick(language));
    for (const Family& family : kFamilies) {
      fake.setFamily(family.fake);
      pick(family.command);
      const QString where = QStringLiteral("%1 %2").arg(language == shell::ID_LANGUAGE_GERMAN ? "de" : "en",
                                                         family.name);
      look(frame, where);
      m_picked.clear();
      walkMenus(where);
      // The bus search has filled the module tree.
      look(frame, where);
      walkDocuments(where);
    }
  }
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// The design bar's property grid shows every property name whole, for a
// widget of every kind placed and selected as the user does it, in both
// languages.
TEST_F(AllWindowsTest, PropertyGridShowsWholeNamesForEveryKindInBothLanguages) {
  for (const int language : {shell::ID_LANGUAGE_GERMAN, shell::ID_LANGUAGE_ENGLISH}) {
    ASSERT_TRUE(pick(language));
    ASSERT_TRUE(pick(shell::ID_FILE_NEW_HMI));
    auto* view = frame->findChild<screendesigner::CHMIDesigner*>();
    auto* bar = frame->findChild<screendesigner::CHMIBar*>();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(bar, nullptr);
    QWidget* surface = view->Surface();
    QListWidget* palette = bar->m_wndPalette;
    const auto choose = [palette](int entry) {
      QTest::mouseClick(palette->viewport(), Qt::LeftButton, {}, palette->visualItemRect(palette->item(entry)).center());
    };
    for (int kind = screendesigner::kFirstKind; kind <= screendesigner::kLastKind; ++kind) {
      const QPoint corner(40, 20 + 45 * (kind - screendesigner::kFirstKind));
      choose(kind);
      QTest::mouseClick(surface, Qt::LeftButton, {}, corner);
      choose(0);
      QTest::mouseClick(surface, Qt::LeftButton, {}, corner + QPoint(50, 12));
      QCoreApplication::processEvents();
      const QString where = QStringLiteral("%1 kind %2").arg(language == shell::ID_LANGUAGE_GERMAN ? "de" : "en").arg(kind);
      ASSERT_GT(bar->m_wndPropGrid->GroupCount(), 1) << where.toStdString();
      for (const QString& line : testsupport::CutTexts(bar)) found << where + QStringLiteral(": ") + line;
    }
    closeDocuments();
  }
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// The program list shows the longest names a controller of each family
// stores whole in its large font, with its group and buttons, in both
// languages: Transmission > Receive > Program against a controller that
// holds such programs.
TEST_F(AllWindowsTest, ProgramListShowsTheLongestNamesWholeInBothLanguages) {
  struct Listed {
    const Family& family;
    QList<QByteArray> names;
  };
  const Listed cases[] = {{kFamilies[0], {"WWWWWWWW", "MMMMMMMM", "P1"}},
                          {kFamilies[1], {"WWWWWWWW", "A"}},
                          {kFamilies[2], {"WWWWWWWWWWWWWWWW", "MAIN_PROGRAM_001", "X"}}};
  for (const int language : {shell::ID_LANGUAGE_GERMAN, shell::ID_LANGUAGE_ENGLISH}) {
    ASSERT_TRUE(pick(language));
    for (const Listed& listed : cases) {
      fake.setFamily(listed.family.fake);
      ASSERT_TRUE(pick(listed.family.command));
      fake.withDevice([&listed](testsupport::FakeDevice& d) {
        d.programs.clear();
        for (const QByteArray& name : listed.names) d.programs[name] = "1 END\r\n";
      });
      const QString where = QStringLiteral("%1 %2").arg(language == shell::ID_LANGUAGE_GERMAN ? "de" : "en",
                                                         listed.family.name);
      // Looked at once every name is listed, then cancelled.
      bool looked = false;
      QTimer user;
      QObject::connect(&user, &QTimer::timeout, &user, [&] {
        auto* dialog = qobject_cast<CDlgRecProgram*>(QApplication::activeModalWidget());
        if (!dialog || dialog->m_listNames->count() < listed.names.size()) return;
        for (const QString& line : testsupport::CutTexts(dialog)) found << where + QStringLiteral(": ") + line;
        looked = true;
        dialog->m_listNames->clearSelection();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
      });
      user.start(10);
      m_watcher.reset();
      ASSERT_TRUE(pick(shell::ID_RECEIVE_PROGRAM)) << where.toStdString();
      EXPECT_TRUE(looked) << where.toStdString();
    }
  }
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// The register and text-register editors show the pictures of their
// Transmission and Controller items as the parameter editor does.
TEST_F(AllWindowsTest, RegisterMenusShowTheirPicturesLikeTheParameterMenu) {
  const auto pictured = [this] {
    QStringList ids;
    for (const QAction* action : platform::commandActions(frame->menuBar()))
      if (!action->icon().isNull()) ids << QString::number(platform::actionCommandId(action));
    return ids;
  };
  ASSERT_TRUE(pick(shell::ID_FILE_NEW_PARAMETER));
  const QStringList parameter = pictured();
  ASSERT_TRUE(parameter.contains(QString::number(shell::ID_SEND_PROGRAM))) << parameter.join(' ').toStdString();
  for (const int document : {shell::ID_FILE_NEW_REGISTER, shell::ID_FILE_NEW_TEXT_REGISTER}) {
    ASSERT_TRUE(pick(document));
    EXPECT_EQ(pictured(), parameter) << document;
  }
}

// The tool bars keep their rows when the user switches the controller
// family back and forth.
TEST_F(AllWindowsTest, ToolBarsKeepTheirRowsAcrossFamilySwitches) {
  const auto rowsOfBars = [this] {
    QCoreApplication::processEvents();
    std::map<int, QStringList> rows;
    for (const QToolBar* bar : frame->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (bar->isVisible() && frame->toolBarArea(bar) == Qt::TopToolBarArea)
        rows[bar->geometry().top()] << bar->objectName();
    }
    QStringList shape;
    for (auto& [top, bars] : rows) {
      bars.sort();
      shape << bars.join(QLatin1Char(','));
    }
    return shape;
  };
  ASSERT_TRUE(pick(shell::ID_CONTROLLER_WXP));
  const QStringList wxp = rowsOfBars();
  ASSERT_GE(wxp.size(), 2) << wxp.join(" | ").toStdString();
  ASSERT_TRUE(pick(shell::ID_CONTROLLER_QTV));
  const QStringList qtv = rowsOfBars();
  ASSERT_TRUE(pick(shell::ID_CONTROLLER_WXP));
  EXPECT_EQ(rowsOfBars(), wxp) << "after QTV: " << qtv.join(" | ").toStdString();
  ASSERT_TRUE(pick(shell::ID_CONTROLLER_QTV));
  EXPECT_EQ(rowsOfBars(), qtv);
}

}  // namespace
