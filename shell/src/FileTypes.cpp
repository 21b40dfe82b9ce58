#include "shell/FileTypes.h"

#include "platform/AtomicFile.h"
#include "platform/docview/DocTemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace shell {
namespace {

QString xmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

// Quotes an executable path for a desktop entry's Exec key.
QString execQuoted(const QString& path) {
  QString quoted = path;
  quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
      .replace(QLatin1Char('"'), QLatin1String("\\\""))
      .replace(QLatin1Char('`'), QLatin1String("\\`"))
      .replace(QLatin1Char('$'), QLatin1String("\\$"));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

struct FileType {
  QString mimeType;
  QString comment;
  QString extension;
};

QByteArray mimePackage(const std::vector<FileType>& types) {
  QString xml = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
  for (const FileType& type : types) {
    xml += QStringLiteral("  <mime-type type=\"%1\">\n    <comment>%2</comment>\n"
                          "    <glob pattern=\"*%3\"/>\n  </mime-type>\n")
               .arg(type.mimeType, xmlEscaped(type.comment), xmlEscaped(type.extension));
  }
  xml += QStringLiteral("</mime-info>\n");
  return xml.toUtf8();
}

QByteArray desktopEntry(const std::vector<FileType>& types, const QString& executable) {
  QStringList mimeTypes;
  for (const FileType& type : types) mimeTypes << type.mimeType;
  // The program opens files given after "/dde"; a bare file argument opens
  // nothing.
  const QString entry = QStringLiteral(
                            "[Desktop Entry]\nType=Application\nName=Kalvorin\n"
                            "Exec=%1 /dde %F\nIcon=kalvorin\nTerminal=false\nMimeType=%2;\n")
                            .arg(execQuoted(executable), mimeTypes.join(QLatin1Char(';')));
  return entry.toUtf8();
}

// Writes the file when its content differs; false when writing failed.
bool writeIfChanged(const QString& path, const QByteArray& bytes, bool* changed) {
  QFile existing(path);
  if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) return true;
  *changed = true;
  // Made again at the next start if lost: no need to wait for the disk.
  return platform::replaceFileAtomically(path, bytes);
}

// Starts the tool on the folder and lets it run on its own. posix_spawn
// shares the program's memory until the tool starts instead of copying it
// (a copy write-protects every page the window is still filling in); a
// thread of its own collects the tool when it ends.
void refreshDatabase(const QString& tool, const QString& folder) {
  const QString path = QStandardPaths::findExecutable(tool);
  if (path.isEmpty()) return;
  QByteArray program = QFile::encodeName(path);
  QByteArray argument = QFile::encodeName(folder);
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ) != 0) return;
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace

QString UserDataHome() {
  const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
  if (!xdg.isEmpty()) return xdg;
  return QDir::homePath() + QStringLiteral("/.local/share");
}

QString MimeTypeOf(const QString& extension) {
  QString name = extension.toLower();
  if (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
  return QStringLiteral("application/x-kalvorin-") + name;
}

namespace {

std::vector<FileType> fileTypesOf(const std::vector<const platform::DocTemplate*>& templates) {
  std::vector<FileType> types;
  for (const platform::DocTemplate* docTemplate : templates) {
    const QString ext = docTemplate->GetDocString(platform::DocTemplate::filterExt);
    if (ext.isEmpty()) continue;
    types.push_back({MimeTypeOf(ext),
                     docTemplate->GetDocString(platform::DocTemplate::regFileTypeName), ext});
  }
  return types;
}

bool registerFileTypes(const std::vector<FileType>& types, const QString& dataHome,
                       const QString& executable, bool refreshCaches) {
  if (types.empty()) return true;
  const QString mimeDir = dataHome + QStringLiteral("/mime");
  const QString packages = mimeDir + QStringLiteral("/packages");
  const QString applications = dataHome + QStringLiteral("/applications");
  // The desktop entry's icon, in the user's icon theme folder.
  const QString icons = dataHome + QStringLiteral("/icons/hicolor/scalable/apps");
  if (!QDir().mkpath(packages) || !QDir().mkpath(applications) || !QDir().mkpath(icons)) return false;
  bool mimeChanged = false;
  bool desktopChanged = false;
  bool iconChanged = false;
  QFile programIcon(QStringLiteral(":/icons/kalvorin.svg"));
  const QByteArray iconBytes = programIcon.open(QIODevice::ReadOnly) ? programIcon.readAll() : QByteArray();
  const bool written =
      (iconBytes.isEmpty() ||
       writeIfChanged(icons + QStringLiteral("/kalvorin.svg"), iconBytes, &iconChanged)) &&
      writeIfChanged(packages + QStringLiteral("/kalvorin.xml"), mimePackage(types),
                     &mimeChanged) &&
      writeIfChanged(applications + QStringLiteral("/kalvorin.desktop"),
                     desktopEntry(types, executable), &desktopChanged);
  // The desktop's caches learn of a change only when they are rebuilt.
  if (!refreshCaches) return written;
  if (written && mimeChanged) refreshDatabase(QStringLiteral("update-mime-database"), mimeDir);
  if (written && desktopChanged) {
    refreshDatabase(QStringLiteral("update-desktop-database"), applications);
  }
  return written;
}

}  // namespace

bool RegisterShellFileTypes(const std::vector<const platform::DocTemplate*>& templates,
                            const QString& dataHome, const QString& executable,
                            bool refreshCaches) {
  return registerFileTypes(fileTypesOf(templates), dataHome, executable, refreshCaches);
}

void RegisterShellFileTypesLater(const std::vector<const platform::DocTemplate*>& templates,
                                 const QString& dataHome, const QString& executable,
                                 std::chrono::milliseconds delay) {
  QTimer::singleShot(delay, QCoreApplication::instance(),
                     [types = fileTypesOf(templates), dataHome, executable] {
                       registerFileTypes(types, dataHome, executable, true);
                     });
}

}  // namespace shell
