/*
 * Builds a QIcon from pictures that are made only when their pixels, or a size not given
 * beforehand, are needed. paint() asks pixmap() for a picture in device pixels, pixmap() lets
 * bestMatch() pick an entry, and the entry runs its maker once and keeps the result. Finished
 * pictures, shrunk and styled, are kept in m_shown so that repeated paints skip that work. Size
 * queries go through the same entries and can therefore make pictures of unknown size.
 */
#include "DeferredIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <map>
#include <memory>
#include <tuple>

namespace shell {
namespace {

int area(const QSize& size) { return size.width() * size.height(); }

// One picture, made once.
struct Entry {
  DeferredPicture picture;
  QPixmap made;
  bool isMade = false;

  const QPixmap& pixmap() {
    // The flag, not a null check, marks the work as done, so a maker that is empty or returns a
    // null picture is not tried again. The ratio is reset to 1 so that sizes here count device
    // pixels.
    if (!isMade) {
      made = picture.make ? picture.make() : QPixmap();
      made.setDevicePixelRatio(1.0);
      isMade = true;
    }
    return made;
  }
  QSize size() { return picture.size.isEmpty() ? pixmap().size() : picture.size; }
};

class DeferredIconEngine final : public QIconEngine {
 public:
  explicit DeferredIconEngine(std::vector<DeferredPicture> pictures) {
    for (DeferredPicture& picture : pictures) m_entries.push_back({std::move(picture), {}, false});
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    // Works in device pixels and never enlarges: a 32x32 picture in a 24x24 rect at scale 2 is
    // asked for at 48x48, shown as 16x16 and offset by 4 to centre it.
    QPixmap picture = pixmap(rect.size() * scale, mode, state);
    if (picture.isNull()) return;
    picture.setDevicePixelRatio(scale);
    const QSize shown = picture.deviceIndependentSize().toSize();
    const QRect target(rect.x() + (rect.width() - shown.width()) / 2,
                       rect.y() + (rect.height() - shown.height()) / 2, shown.width(), shown.height());
    painter->drawPixmap(target, picture);
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State state) override {
    Entry* best = bestMatch(size, state);
    if (!best) return {};
    QSize actual = best->size();
    if (actual.width() > size.width() || actual.height() > size.height()) actual.scale(size, Qt::KeepAspectRatio);
    return actual;
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    Entry* best = bestMatch(size, state);
    if (!best || best->pixmap().isNull()) return {};
    const auto key = std::make_tuple(size.width(), size.height(), int(mode), int(state));
    if (const auto cached = m_shown.find(key); cached != m_shown.end()) return cached->second;
    QPixmap picture = best->pixmap();
    QSize actual = picture.size();
    // Only shrinks: 64x32 asked for at 24x24 becomes 24x12.
    if (actual.width() > size.width() || actual.height() > size.height()) actual.scale(size, Qt::KeepAspectRatio);
    if (picture.size() != actual) {
      picture = picture.scaled(actual, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Disabled and selected pictures are the style's, as for any icon made
    // of pictures.
    if (mode != QIcon::Normal && qApp) {
      QStyleOption option(0);
      option.palette = QGuiApplication::palette();
      picture = QApplication::style()->generatedIconPixmap(mode, picture, &option);
    }
    m_shown.emplace(key, picture);
    return picture;
  }

  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    QList<QSize> sizes;
    if (mode != QIcon::Normal) return sizes;
    for (Entry& entry : m_entries) {
      if (entry.picture.state == state && !entry.size().isEmpty()) sizes << entry.size();
    }
    return sizes;
  }

  bool isNull() override {
    for (Entry& entry : m_entries) {
      if (!entry.size().isEmpty()) return false;
    }
    return true;
  }

  QString key() const override { return QStringLiteral("DeferredIconEngine"); }

  // The copy shares pixels already made; a picture still to be made is made by each copy for
  // itself.
  QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

 private:
  // The smallest picture at least as large as asked, else the largest; the
  // pictures of the other state stand in when the state has none.
  Entry* bestMatch(const QSize& size, QIcon::State state) {
    const int want = area(size);
    for (const QIcon::State wanted : {state, state == QIcon::On ? QIcon::Off : QIcon::On}) {
      Entry* best = nullptr;
      for (Entry& entry : m_entries) {
        // size() runs the maker when no size was given, so a picture that comes out null drops out
        // here.
        if (entry.picture.state != wanted || entry.size().isEmpty()) continue;
        const int a = best ? area(best->size()) : 0;
        const int b = area(entry.size());
        // Compares areas: asked for 24x24 (576), squares of 16, 32 and 48 give 256 first, then
        // 1024 as larger, and 2304 does not replace it because 1024 already covers the request.
        if (!best || ((a < want) ? b > a : (b >= want && b < a))) best = &entry;
      }
      if (best) return best;
    }
    return nullptr;
  }

  std::vector<Entry> m_entries;
  std::map<std::tuple<int, int, int, int>, QPixmap> m_shown;
};

}  // namespace

QIcon DeferredIcon(std::vector<DeferredPicture> pictures) {
  return QIcon(new DeferredIconEngine(std::move(pictures)));
}

}  // namespace shell
