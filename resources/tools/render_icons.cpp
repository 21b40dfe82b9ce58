// Renders each tool-bar drawing (SVG) into the pictures the program shows:
// <name>.png at 16 x 16 and <name>@2x.png at 32 x 32 for a display scale of
// 2. Run by the build, so the program decodes small pictures at start-up
// instead of parsing and drawing SVG for every button.
//
//   render_icons <folder of .svg> <output folder> <name>...

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <cstdio>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 3) {
    std::fputs("usage: render_icons <svg folder> <output folder> <name>...\n", stderr);
    return 2;
  }
  const QDir source(QString::fromLocal8Bit(argv[1]));
  const QDir target(QString::fromLocal8Bit(argv[2]));
  if (!QDir().mkpath(target.path())) return 1;
  for (int i = 3; i < argc; ++i) {
    const QString name = QString::fromLocal8Bit(argv[i]);
    const QIcon drawing(source.filePath(name + QStringLiteral(".svg")));
    for (const auto& [side, suffix] : {std::pair{16, ""}, std::pair{32, "@2x"}}) {
      const QImage picture = drawing.pixmap(side, side).toImage();
      const QString out = target.filePath(name + QString::fromLatin1(suffix) + QStringLiteral(".png"));
      if (picture.isNull() || !picture.save(out)) {
        std::fprintf(stderr, "render_icons: cannot render %s\n", qPrintable(out));
        return 1;
      }
    }
  }
  return 0;
}
