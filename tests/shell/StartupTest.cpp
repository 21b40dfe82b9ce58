/*
 * Checks how CTavriloCommApp::InitInstance brings the program up: the order of its steps, the
 * document templates, the stored settings it applies and the ways a start can fail. The startup
 * tests write any settings first, make the app over fake hooks and then call InitInstance. The
 * hooks record what the start asked for in log.calls, and the message boxes end up in dialogs;
 * both are compared with what is expected. The remaining tests call static helpers and free
 * functions without starting the app.
 */
#include "FakeShellHooks.h"

#include "platform/StringTable.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/Document.h"
#include "support/ScriptedDialogs.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QMetaObject>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

using namespace shelltest;
using platform::readInt;
using platform::readString;
using platform::writeInt;
using platform::writeString;
namespace settings = platform::settings;

namespace {

using StartupTest = ShellTest;

// Titles keep the ampersand of their mnemonic, as in "&Datei". Callers read them with value(0),
// which yields an empty string for an empty bar, so a missing menu fails the comparison instead of
// reading out of range.
QStringList menuTitles(const QMenuBar* bar) {
  QStringList titles;
  for (const QAction* action : bar->actions()) titles << action->text();
  return titles;
}

}  // namespace

TEST_F(StartupTest, WithoutStoredSettingsStartsAsWxpInOrder) {
  app = makeApp(log);
  ASSERT_TRUE(app->InitInstance());

  // The whole list is compared, so a missing, an extra or a reordered step fails. With nothing
  // stored the type is 2 and the address is '0', whose command is 32800.
  EXPECT_EQ(log.calls, (QStringList{"file types 8", "editor", "worker", "frame type=2", "address '0'",
                                    "address command 32800", "pane 5 'Sorvantix'", "engines",
                                    "bitmaps 0"}));
  EXPECT_EQ(app->m_nControllerType, shell::CONTROLLER_WXP);
  EXPECT_EQ(app->m_nParametersPerSet, 64);
  EXPECT_FALSE(app->m_bGetComment);
  EXPECT_EQ(platform::StringTable::instance().language(), platform::LANG_GERMAN);
  EXPECT_EQ(readInt(settings::Language), 0);
  ASSERT_NE(app->GetMainWnd(), nullptr);
  EXPECT_TRUE(app->GetMainWnd()->isVisible());
  EXPECT_TRUE(app->GetMainWnd()->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(app->GetMainWnd()->windowTitle(), "Kalvorin");
  EXPECT_EQ(menuTitles(app->GetMainWnd()->menuBar()).value(0), "&Datei");
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(StartupTest, TemplatesAreRegisteredInOrderWithTheirStrings) {
  app = makeApp(log);
  ASSERT_TRUE(app->InitInstance());
  QList<unsigned> ids;
  for (const auto& docTemplate : app->DocTemplates()) ids << docTemplate->GetResourceId();
  // This is the order of registration, not of the numbers: 117 comes before 115.
  EXPECT_EQ(ids, (QList<unsigned>{103, 104, 105, 106, 107, 108, 109, 110, 112, 117, 115, 116, 118,
                                  119, 120, 121, 122, 123, 125}));
  using T = platform::DocTemplate;
  struct Row {
    unsigned id;
    const char* docName;
    const char* filter;
    const char* ext;
  };
  // Templates with an empty filter and extension, such as 119 and 125, belong to windows without a
  // file type of their own.
  for (const Row& row : {Row{103, "WXPProgramm", "Kalvorin Programm Dateien (*.mpr)", ".mpr"},
                         Row{105, "Programm", "Programm Dateien (*.apr)", ".apr"},
                         Row{108, "Text Register", "Text Register Dateien (*.art)", ".art"},
                         Row{110, "HMIDesigner", "Kalvorin HMI Files (*.vnHmi)", ".vnHmi"},
                         Row{119, "ShowPosition", "", ""}, Row{125, "WxpPwmMain", "", ""}}) {
    const T* docTemplate = app->FindTemplate(row.id);
    ASSERT_NE(docTemplate, nullptr) << row.id;
    EXPECT_EQ(docTemplate->GetDocString(T::docName), row.docName);
    EXPECT_EQ(docTemplate->GetDocString(T::filterName), row.filter);
    EXPECT_EQ(docTemplate->GetDocString(T::filterExt), row.ext);
  }
  EXPECT_EQ(app->FindTemplate(110)->GetDocString(T::windowTitle), "HMIDesigner");
  EXPECT_EQ(app->FindTemplate(105)->GetDocString(T::fileNewName), "Tavrilo-Comm");
  // The extension is matched whatever its case, and by the name alone: no such file is created
  // here.
  EXPECT_EQ(app->TemplateForFile("/x/y.APR"), app->FindTemplate(105));
}

TEST_F(StartupTest, StoredSettingsAreApplied) {
  // Each value differs from what a start without settings uses, so a setting that is ignored shows
  // up. The lower case "a" comes out as 'A' and as command 32800 + 10 = 32810.
  writeInt(settings::StrgType, shell::CONTROLLER_ZRB_YKD);
  writeString(settings::StrgAddr, "a");
  writeInt(settings::Language, 1);
  writeInt(settings::GetComment, 1);
  app = makeApp(log);
  ASSERT_TRUE(app->InitInstance());
  EXPECT_EQ(app->m_nParametersPerSet, 45);
  EXPECT_TRUE(log.calls.contains("pane 5 'ZRB/YKD'"));
  EXPECT_TRUE(log.calls.contains("address 'A'"));
  EXPECT_TRUE(log.calls.contains("address command 32810"));
  EXPECT_TRUE(app->m_bGetComment);
  EXPECT_EQ(platform::StringTable::instance().language(), platform::LANG_ENGLISH);
  EXPECT_EQ(menuTitles(app->GetMainWnd()->menuBar()).value(0), "&File");
}

// The start writes back the controller type and the language it applies:
// from a profile that holds them already, the settings file stays as it
// was (nothing is saved while the program starts).
TEST_F(StartupTest, StartFromAStoredProfileLeavesTheSettingsFileAlone) {
  // A time far in the past makes any write visible, since a write would set the file's time to the
  // present.
  const QDateTime longAgo(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
  for (const auto& [type, language] : {std::pair{shell::CONTROLLER_WXP, 0}, std::pair{shell::CONTROLLER_QTV, 1}}) {
    clearStore();
    writeInt(settings::StrgType, type);
    writeInt(settings::Language, language);
    const QString path =
        QSettings(QSettings::IniFormat, QSettings::UserScope, platform::kCompanyKey, platform::kApplicationKey)
            .fileName();
    {
      QFile file(path);
      // ReadWrite opens the file without emptying it; WriteOnly alone would truncate the profile
      // just written.
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      ASSERT_TRUE(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    app = makeApp(log);
    ASSERT_TRUE(app->InitInstance());
    EXPECT_EQ(app->m_nControllerType, type);
    EXPECT_EQ(QFileInfo(path).fileTime(QFileDevice::FileModificationTime).toUTC(), longAgo) << type;
    // The time is compared before the app goes, so only the start is judged. The app is gone
    // before the next round clears the store.
    app.reset();
  }
}

TEST_F(StartupTest, UnknownControllerTypeSetsNoFamily) {
  // 7 is none of the known types 0, 1 and 2, so the parameter count stays 0 and no pane text is
  // set.
  writeInt(settings::StrgType, 7);
  app = makeApp(log);
  ASSERT_TRUE(app->InitInstance());
  EXPECT_EQ(app->m_nParametersPerSet, 0);
  // Joined because QStringList::contains matches whole entries only, while any pane text at all
  // would be wrong here.
  EXPECT_FALSE(log.calls.join('|').contains("pane"));
}

TEST_F(StartupTest, MissingEditorComponentEndsTheStartWithTwoMessages) {
  log.editorAvailable = false;
  app = makeApp(log);
  EXPECT_FALSE(app->InitInstance());
  // The start stops right at the editor check: no worker and no frame were asked for.
  EXPECT_EQ(log.calls, (QStringList{"file types 8", "editor"}));
  ASSERT_EQ(dialogs.messages().size(), 2);
  EXPECT_EQ(dialogs.messages()[0].text, "SciLexer.dll nicht gefunden, Abbruch!");
  // The type also carries the button bits; the mask leaves the icon alone to compare.
  EXPECT_EQ(dialogs.messages()[0].type & platform::MB_ICON_MASK, platform::MB_ICONERROR);
  EXPECT_EQ(dialogs.messages()[1].text, "libqscintilla2_qt6.so:no such file\n");
  EXPECT_EQ(app->GetMainWnd(), nullptr);
}

TEST_F(StartupTest, MainFrameThatCannotBeCreatedEndsTheStartSilently) {
  log.frameCreated = false;
  app = makeApp(log);
  EXPECT_FALSE(app->InitInstance());
  // The frame is the last step recorded, so nothing that needs a main window ran after it failed.
  EXPECT_EQ(log.calls.last(), "frame type=2");
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(StartupTest, TheRealEditorComponentCanBeCreated) {
  QString reason;
  // Uses the real hooks instead of the fake ones, so the editor library has to be installed where
  // this runs; the reason is printed on failure.
  EXPECT_TRUE(shell::ShellHooks().EditorComponentAvailable(&reason)) << reason.toStdString();
}

TEST(StartAddress, OneHexDigitPressesItsButton) {
  struct Case {
    const char* stored;
    int command;
    const char* address;
  };
  // The digit's value is added to 32800: " f " is trimmed and read as 15, giving 32815, and comes
  // back as "F". Anything but one hex digit gives -1, signs and the 0x prefix included, and -1
  // turns into an empty address.
  for (const Case& c : {Case{"0", 32800, "0"}, Case{"A", 32810, "A"}, Case{"a", 32810, "A"},
                        Case{" f ", 32815, "F"}, Case{"", -1, ""}, Case{"G", -1, ""},
                        Case{"10", -1, ""}, Case{"-1", -1, ""}, Case{"0x5", -1, ""}}) {
    const int command = shell::StartAddressCommand(QString::fromLatin1(c.stored));
    EXPECT_EQ(command, c.command) << c.stored;
    EXPECT_EQ(shell::AddressTextOf(command), c.address) << c.stored;
  }
}

namespace {

// Adds nothing to platform::View; it gives the program template a view it can create.
class NoteView : public platform::View {};

}  // namespace

TEST_F(StartupTest, FileArgumentOpensNothingButTheDdeCommandDoes) {
  QTemporaryDir dir;
  const QString file = dir.filePath("prog.apr");
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.close();
  // A template without classes opens nothing, which would make the first half of this test pass
  // for the wrong reason.
  log.classes[shell::IDR_PROGRAM] = {nullptr, [] { return new NoteView; }};

  app = makeApp(log);
  app->SetCommandLine({"kalvorin", file});
  ASSERT_TRUE(app->InitInstance());
  EXPECT_TRUE(app->Documents().empty());

  // An assignment evaluates its right side first, so without this reset the second app would be
  // built while the first still exists.
  app.reset();
  app = makeApp(log);
  app->SetCommandLine({"kalvorin", "/dde", file});
  ASSERT_TRUE(app->InitInstance());
  ASSERT_EQ(app->Documents().size(), 1u);
  EXPECT_EQ(app->Documents()[0]->GetPathName(), file);
}

TEST_F(StartupTest, TemplateWithoutItsClassesSaysSoAndOpensNothing) {
  app = makeApp(log);
  ASSERT_TRUE(app->InitInstance());
  // No classes were put into log.classes for this template, so opening has to end in the message
  // and a null document.
  EXPECT_EQ(app->FindTemplate(shell::IDR_PROGRAM)->OpenDocumentFile(QString()), nullptr);
  EXPECT_EQ(dialogs.lastMessage(), "Dieses Fenster ist in dieser Version noch nicht verfügbar.");
  EXPECT_TRUE(app->Documents().empty());
}

TEST(ShellServices, SplitStringKeepsEmptyFields) {
  struct Case {
    const char* text;
    const char* separator;
    QStringList fields;
  };
  // An empty text or an empty separator gives no fields at all, where QString::split would give
  // one empty field for an empty text. A separator at the end leaves a last empty field, so "a;b;"
  // has three.
  for (const Case& c : {Case{"", ";", {}}, Case{"a;b", "", {}}, Case{"a;b", ";", {"a", "b"}},
                        Case{"a;b;", ";", {"a", "b", ""}}, Case{"A\r\n\r\nB", "\r\n", {"A", "", "B"}}}) {
    EXPECT_EQ(CTavriloCommApp::SplitString(c.text, c.separator), c.fields) << c.text;
  }
}

TEST(ShellServices, PumpPendingMessagesRunsWaitingEvents) {
  bool ran = false;
  QObject target;
  // A queued call waits for an event loop, and none runs in this test, so the flag can only be set
  // by the pump below.
  QMetaObject::invokeMethod(&target, [&] { ran = true; }, Qt::QueuedConnection);
  CTavriloCommApp::PumpPendingMessages();
  EXPECT_TRUE(ran);
}

TEST(ShellServices, LoadResStringFollowsTheLanguage) {
  // The string table is one instance for the whole process, so the language is set before each
  // lookup and not taken from an earlier test. An unknown id gives an empty string.
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  EXPECT_EQ(CTavriloCommApp::LoadResString(10101), "Direct mode");
  platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
  EXPECT_EQ(CTavriloCommApp::LoadResString(10101), "Direktbetrieb");
  EXPECT_EQ(CTavriloCommApp::LoadResString(4999999), "");
}
