/*
 * Registers document templates as desktop file types in temporary folders and reads back the MIME
 * package and desktop entry that were written. The cache tools are replaced by small scripts at
 * the front of PATH, which leave a file showing the folder they were given. Since the tools run
 * beside the program, tests poll for those files instead of expecting them at once. The delayed
 * registration is checked by comparing its files with those of an immediate one.
 */
#include "platform/StringTable.h"
#include "platform/docview/DocTemplate.h"
#include "shell/FileTypes.h"
#include "support/WaitFor.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as an empty string, so a poll can call this before the file
// exists.
QString readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Puts stand-ins for the cache tools first on the search path while it
// lives; each writes the folder it was given to "<tool>.ran".
class FakeCacheTools {
 public:
  // PATH is saved before it is changed, so the destructor can put it back.
  FakeCacheTools() : m_savedPath(qgetenv("PATH")) {
    for (const char* tool : {"update-mime-database", "update-desktop-database"}) {
      QFile script(m_dir.filePath(QString::fromLatin1(tool)));
      if (!script.open(QIODevice::WriteOnly)) continue;
      script.write(QStringLiteral("#!/bin/sh\necho \"$1\" > \"%1/%2.ran\"\n").arg(m_dir.path(), tool).toUtf8());
      // Closed before use, because Linux refuses to execute a file that is still open for writing.
      script.close();
      script.setPermissions(script.permissions() | QFile::ExeOwner);
    }
    // The old path stays behind the new folder, so other programs are still found.
    qputenv("PATH", QFile::encodeName(m_dir.path()) + ":" + m_savedPath);
  }
  // Runs before the members are destroyed, so PATH no longer names the folder when it is removed.
  ~FakeCacheTools() { qputenv("PATH", m_savedPath); }
  FakeCacheTools(const FakeCacheTools&) = delete;
  FakeCacheTools& operator=(const FakeCacheTools&) = delete;
  QString ran(const char* tool) const { return readAll(m_dir.filePath(QString::fromLatin1(tool) + ".ran")); }

 private:
  QTemporaryDir m_dir;
  QByteArray m_savedPath;
};

std::vector<std::unique_ptr<platform::DocTemplate>> documentTemplates() {
  std::vector<std::unique_ptr<platform::DocTemplate>> templates;
  // Eight ids, 103 to 110, for the eight extensions checked below.
  for (unsigned id = 103; id <= 110; ++id) {
    templates.push_back(std::make_unique<platform::DocTemplate>(id, nullptr, nullptr, nullptr));
  }
  return templates;
}

}  // namespace

TEST(FileTypes, EveryDocumentExtensionGetsAMimeTypeAndTheDesktopEntry) {
  // The types' comments are read in German.
  platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
  QTemporaryDir dir;
  const auto owned = documentTemplates();
  // The function takes plain pointers, so owned must stay alive during the call.
  std::vector<const platform::DocTemplate*> templates;
  for (const auto& t : owned) templates.push_back(t.get());

  // The blank in the program's path makes the quotes in the Exec line matter.
  ASSERT_TRUE(shell::RegisterShellFileTypes(templates, dir.path(), "/opt/k alv/kalvorin"));

  const QString xml = readAll(dir.filePath("mime/packages/kalvorin.xml"));
  for (const char* ext : {"mpr", "apm", "apr", "apa", "are", "art", "mcf", "vnHmi"}) {
    const QString e = QString::fromLatin1(ext);
    // The type name is in lower case while the glob keeps the extension's spelling: vnHmi gives
    // x-kalvorin-vnhmi but *.vnHmi.
    EXPECT_TRUE(xml.contains("<mime-type type=\"application/x-kalvorin-" + e.toLower() + "\">"))
        << ext;
    EXPECT_TRUE(xml.contains("<glob pattern=\"*." + e + "\"/>")) << ext;
  }
  EXPECT_TRUE(xml.contains("<comment>Tavrilo Programmdatei</comment>"));

  const QString desktop = readAll(dir.filePath("applications/kalvorin.desktop"));
  EXPECT_TRUE(desktop.contains("Exec=\"/opt/k alv/kalvorin\" /dde %F\n"));
  EXPECT_TRUE(desktop.contains("MimeType=application/x-kalvorin-mpr;application/x-kalvorin-apm;"));
  // The leading dot is dropped as well as the capitals.
  EXPECT_EQ(shell::MimeTypeOf(".vnHmi"), "application/x-kalvorin-vnhmi");
}

TEST(FileTypes, UnwritableFolderFailsQuietly) {
  QTemporaryDir dir;
  // A plain file stands where a folder is needed. Nothing can be created below it, even by a user
  // whom permissions would not stop.
  QFile blocker(dir.filePath("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const auto owned = documentTemplates();
  EXPECT_FALSE(shell::RegisterShellFileTypes({owned[0].get()}, dir.filePath("file"), "/bin/k"));
}

TEST(FileTypes, DataHomeFollowsXdg) {
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", "/tmp/xdg-data");
  EXPECT_EQ(shell::UserDataHome(), "/tmp/xdg-data");
  // Without the variable, the folder defined by the XDG standard as the default is expected.
  qunsetenv("XDG_DATA_HOME");
  EXPECT_TRUE(shell::UserDataHome().endsWith("/.local/share"));
  qputenv("XDG_DATA_HOME", saved);
}

// A changed registration has the desktop's caches rebuilt by their tools,
// found on the search path and given their folders; the program does not
// wait for them.
TEST(FileTypes, ChangedFilesHaveTheCachesRebuilt) {
  QTemporaryDir dir;
  const FakeCacheTools tools;
  const auto owned = documentTemplates();
  ASSERT_TRUE(shell::RegisterShellFileTypes({owned[0].get()}, dir.path(), "/bin/k", true));
  // The shell creates the .ran file before echo fills it, so the closing newline is the sign that
  // the whole line is there.
  ASSERT_TRUE(testsupport::waitFor([&] {
    return tools.ran("update-mime-database").endsWith('\n') && tools.ran("update-desktop-database").endsWith('\n');
  }));
  EXPECT_EQ(tools.ran("update-mime-database"), dir.filePath("mime") + "\n");
  EXPECT_EQ(tools.ran("update-desktop-database"), dir.filePath("applications") + "\n");
}

// The program's start registers a moment later, from what the templates
// said when it asked: the templates may be gone by then.
TEST(FileTypes, RegisteringLaterWritesTheSameFilesAfterTheDelay) {
  using namespace std::chrono_literals;
  QTemporaryDir now;
  QTemporaryDir later;
  const FakeCacheTools tools;
  {
    // The templates die at the end of this block, well before the 300 ms are over, so the delayed
    // work must not go back to them.
    const auto owned = documentTemplates();
    std::vector<const platform::DocTemplate*> templates;
    for (const auto& t : owned) templates.push_back(t.get());
    ASSERT_TRUE(shell::RegisterShellFileTypes(templates, now.path(), "/bin/k"));
    shell::RegisterShellFileTypesLater(templates, later.path(), "/bin/k", 300ms);
  }
  // Checked right after the call, while the delay still runs; a file here would mean it was
  // written at once.
  EXPECT_FALSE(QFile::exists(later.filePath("applications/kalvorin.desktop")));
  ASSERT_TRUE(testsupport::waitFor([&] { return tools.ran("update-desktop-database").endsWith('\n'); }));
  for (const char* file : {"mime/packages/kalvorin.xml", "applications/kalvorin.desktop"}) {
    EXPECT_EQ(readAll(later.filePath(file)), readAll(now.filePath(file))) << file;
    // Two missing files would both read as empty and compare equal, so the text must also be
    // non-empty.
    EXPECT_FALSE(readAll(later.filePath(file)).isEmpty()) << file;
  }
  // The two tools run independently, so the end of one says nothing about the other.
  ASSERT_TRUE(testsupport::waitFor([&] { return tools.ran("update-mime-database").endsWith('\n'); }));
  EXPECT_EQ(tools.ran("update-mime-database"), later.filePath("mime") + "\n");
}
