// The screen document behind template 110 in the application: File New,
// opening a screen file (its later blocks reach the application's list),
// saving it.

#include "screendesigner/DesignerClasses.h"
#include "screendesigner/HMIDesignerDoc.h"
#include "screendesigner/ScreenFile.h"
#include "ScreenTestSupport.h"
#include "documents/TempFiles.h"
#include "support/ScriptedDialogs.h"

#include "platform/StringTable.h"
#include "platform/docview/DocTemplate.h"
#include "shell/ShellHooks.h"
#include "shell/TavriloCommApp.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using screendesigner::CHMIDesigner;
using screendesigner::CHMIDesignerDoc;

namespace {

// The least the application needs to run with real screen classes: ClassesFor passes on to the
// designer, while file types and menu pictures are left alone.
class ScreenHooks : public shell::ShellHooks {
 public:
  void RegisterShellFileTypes(const std::vector<const platform::DocTemplate*>&) override {}
  void SetMenuBitmaps(QMenuBar*, int) override {}
  shell::TemplateClasses ClassesFor(unsigned templateId) override {
    return screendesigner::ScreenDesignerClassesFor(templateId);
  }
};

class ScreenTemplateTest : public testing::Test {
 protected:
  void SetUp() override {
    // The hooks are handed over when the application is created, so they are in place before
    // InitInstance runs.
    app = std::make_unique<CTavriloCommApp>(std::make_unique<ScreenHooks>());
    // Just a program name and no file, so no document is opened from the command line.
    app->SetCommandLine({QStringLiteral("kalvorin")});
    ASSERT_TRUE(app->InitInstance());
    // Set after InitInstance, so that English holds whatever the start-up selects.
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  }
  void TearDown() override {
    // Clears the modified flags first, so no document still counts as unsaved when the application
    // is destroyed.
    for (platform::Document* doc : app->FindTemplate(110)->GetDocuments()) doc->SetModifiedFlag(false);
    app.reset();
    platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
  }

  QString write(const QString& name, const QByteArray& bytes) { return writeTestFile(dir, name, bytes); }
  static QByteArray read(const QString& path) { return readTestFile(path); }

  // Dialogs and folder are declared before the application and thus outlive it, as members are
  // destroyed in reverse order.
  testsupport::ScriptedDialogs dialogs;
  QTemporaryDir dir;
  std::unique_ptr<CTavriloCommApp> app;
};

}  // namespace

TEST_F(ScreenTemplateTest, FileNewOpensAnEmptyScreenWithItsView) {
  // An empty path is the File New case: a document without a file.
  platform::Document* doc = app->FindTemplate(110)->OpenDocumentFile(QString());
  auto* screen = qobject_cast<CHMIDesignerDoc*>(doc);
  ASSERT_NE(screen, nullptr);
  EXPECT_NE(qobject_cast<CHMIDesigner*>(screen->GetFirstView()), nullptr);
  EXPECT_EQ(screen->GenerateScreenText(true), QString());
  // The new document must also be the active one, since code that asks for GetActiveDoc has no
  // other way to find it.
  EXPECT_EQ(CHMIDesignerDoc::GetActiveDoc(), screen);
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ScreenTemplateTest, OpensAScreenFileAndSavesItWithItsLaterBlocks) {
  // ID 2 is slot 1, and the picture name LED_YE_ON is index 3.
  const QByteArray first = "<VIEW1>\r\n//LEDs\r\nTG=TIC2=0;0;32;32|TIS2\"LED_YE_ON\"\r\n</VIEW1>";
  const QByteArray later = "<VIEW2>\r\nother\r\n</VIEW2>";
  const QString path = write(QStringLiteral("panel.vnHmi"), first + "\r\n" + later);
  // An entry from an earlier screen. Opening has to replace the list; appending would leave
  // "stale" in it.
  app->m_astrScreenBlocks = {QStringLiteral("stale")};

  auto* screen = qobject_cast<CHMIDesignerDoc*>(app->OpenDocumentFile(path));
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->m_aImages[1].m_nImage, 3);
  EXPECT_EQ(screen->m_aImages[1].m_pDoc, screen);
  // The application gets the decoded text with a final line end, although the file has none there.
  EXPECT_EQ(app->m_astrScreenBlocks, QStringList{QStringLiteral("<VIEW2>\r\nother\r\n</VIEW2>\r\n")});

  // Index 0 is written as LED_GN_OFF, so the saved file shows that the record was used and not the
  // text that was read.
  screen->m_aImages[1].m_nImage = 0;
  screen->SetModifiedFlag();
  ASSERT_TRUE(screen->DoFileSave());
  EXPECT_FALSE(screen->IsModified());
  // The later block follows byte for byte, still without a final line end.
  EXPECT_EQ(read(path), "<VIEW1>\r\n//LEDs\r\nTG=TIC2=0;0;32;32|TIS2\"LED_GN_OFF\"\r\n</VIEW1>\r\n" + later);
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ScreenTemplateTest, TooLargeFileIsRefused) {
  const QString path = write(QStringLiteral("huge.vnHmi"), QByteArray());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  // One byte over the limit, the smallest size that must be refused. Resizing reaches it without
  // building the content in memory.
  ASSERT_TRUE(file.resize(screendesigner::kMaxScreenFileBytes + 1));
  file.close();
  // No document is returned, and the single message below tells the user why.
  EXPECT_EQ(app->OpenDocumentFile(path), nullptr);
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_TRUE(dialogs.lastMessage().contains(QStringLiteral("too large")));
}
