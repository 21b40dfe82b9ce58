// Renders each drawing (SVG) into the pictures the program shows:
// <name>.argb at 16 x 16 and <name>@2x.argb at 32 x 32 for a display scale
// of 2 (raw pixels), or, given sizes, <name>-<side>.png at each side. Run by
// the build, so the program does not parse and draw SVG (nor load the SVG
// libraries) for them at start-up.
//
//   render_icons [--sizes <side>,<side>...] <folder of .svg> <output folder> <name>...

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Output {
  int side;
  QString suffix;
  bool raw = false;
};

// The tool-bar pictures: 16 pixels and 32 for a display scale of 2, as raw
// pixels (see writeRaw).
std::vector<Output> toolBarOutputs() { return {{16, QString(), true}, {32, QStringLiteral("@2x"), true}}; }

// Writes the pixels as they lie in a premultiplied 32-bit image of this
// machine, row after row and nothing else: the program shows them without
// decoding anything.
bool writeRaw(const QImage& picture, const QString& path) {
  const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  for (int row = 0; row < pixels.height(); ++row) {
    const qint64 length = qint64(pixels.width()) * 4;
    if (file.write(reinterpret_cast<const char*>(pixels.constScanLine(row)), length) != length) return false;
  }
  return file.flush();
}

std::vector<Output> sizedOutputs(const QString& list) {
  std::vector<Output> outputs;
  for (const QString& side : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const int pixels = side.toInt();
    if (pixels > 0) outputs.push_back({pixels, QStringLiteral("-%1").arg(pixels)});
  }
  return outputs;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  int first = 1;
  std::vector<Output> outputs = toolBarOutputs();
  if (argc > 2 && std::strcmp(argv[1], "--sizes") == 0) {
    outputs = sizedOutputs(QString::fromLatin1(argv[2]));
    first = 3;
  }
  if (argc < first + 2 || outputs.empty()) {
    std::fputs("usage: render_icons [--sizes <side>,...] <svg folder> <output folder> <name>...\n", stderr);
    return 2;
  }
  const QDir source(QString::fromLocal8Bit(argv[first]));
  const QDir target(QString::fromLocal8Bit(argv[first + 1]));
  if (!QDir().mkpath(target.path())) return 1;
  for (int i = first + 2; i < argc; ++i) {
    const QString name = QString::fromLocal8Bit(argv[i]);
    const QIcon drawing(source.filePath(name + QStringLiteral(".svg")));
    for (const Output& output : outputs) {
      const QImage picture = drawing.pixmap(output.side, output.side).toImage();
      const QString out =
          target.filePath(name + output.suffix + (output.raw ? QStringLiteral(".argb") : QStringLiteral(".png")));
      if (picture.isNull() || !(output.raw ? writeRaw(picture, out) : picture.save(out))) {
        std::fprintf(stderr, "render_icons: cannot render %s\n", qPrintable(out));
        return 1;
      }
    }
  }
  return 0;
}
