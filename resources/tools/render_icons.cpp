// Renders each drawing (SVG) into the pictures the program shows:
// <name>.png at 16 x 16 and <name>@2x.png at 32 x 32 for a display scale of
// 2, or, given sizes, <name>-<side>.png at each side. Run by the build, so
// the program decodes small pictures at start-up instead of parsing and
// drawing SVG (and loading the SVG libraries) for them.
//
//   render_icons [--sizes <side>,<side>...] <folder of .svg> <output folder> <name>...

#include <QDir>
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
};

// The tool-bar pictures: 16 pixels and 32 for a display scale of 2.
std::vector<Output> toolBarOutputs() { return {{16, QString()}, {32, QStringLiteral("@2x")}}; }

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
      const QString out = target.filePath(name + output.suffix + QStringLiteral(".png"));
      if (picture.isNull() || !picture.save(out)) {
        std::fprintf(stderr, "render_icons: cannot render %s\n", qPrintable(out));
        return 1;
      }
    }
  }
  return 0;
}
