// Replays a fuzz target's corpus: every file below the folders (or the files)
// named on the command line goes through LLVMFuzzerTestOneInput once, and the
// empty input too. A crash or a sanitizer report fails the test; reading an
// input that does not exist fails it as well, so a mistyped corpus path is
// not a silent pass.

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <memory>

std::unique_ptr<QCoreApplication> makeFuzzApplication(int& argc, char** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr qint64 kMaxInput = 16 * 1024 * 1024;

bool replayFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
    return false;
  }
  const QByteArray bytes = file.read(kMaxInput);
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()),
                         static_cast<size_t>(bytes.size()));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const auto app = makeFuzzApplication(argc, argv);
  LLVMFuzzerTestOneInput(nullptr, 0);
  int replayed = 0;
  bool ok = true;
  const QStringList roots = QCoreApplication::arguments().mid(1);
  for (const QString& root : roots) {
    const QFileInfo info(root);
    if (info.isFile()) {
      ok = replayFile(root) && ok;
      ++replayed;
      continue;
    }
    if (!info.isDir()) {
      std::fprintf(stderr, "no corpus at %s\n", qPrintable(root));
      ok = false;
      continue;
    }
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      ok = replayFile(it.next()) && ok;
      ++replayed;
    }
  }
  std::printf("%d inputs replayed\n", replayed);
  return ok ? 0 : 1;
}
