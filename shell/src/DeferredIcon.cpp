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

class DeferredIconEngine final : public QIconEngine {
 public:
  explicit DeferredIconEngine(std::function<IconPictures()> make) : m_make(std::move(make)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    QPixmap picture = pixmap(rect.size() * scale, mode, state);
    if (picture.isNull()) return;
    picture.setDevicePixelRatio(scale);
    const QSize shown = picture.deviceIndependentSize().toSize();
    const QRect target(rect.x() + (rect.width() - shown.width()) / 2,
                       rect.y() + (rect.height() - shown.height()) / 2, shown.width(), shown.height());
    painter->drawPixmap(target, picture);
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State state) override {
    const QPixmap* best = bestMatch(size, state);
    if (!best) return {};
    QSize actual = best->size();
    if (actual.width() > size.width() || actual.height() > size.height()) actual.scale(size, Qt::KeepAspectRatio);
    return actual;
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    const QPixmap* best = bestMatch(size, state);
    if (!best) return {};
    const auto key = std::make_tuple(size.width(), size.height(), int(mode), int(state));
    if (const auto cached = m_shown.find(key); cached != m_shown.end()) return cached->second;
    QPixmap picture = *best;
    picture.setDevicePixelRatio(1.0);
    const QSize actual = actualSize(size, mode, state);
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
    for (const auto& [picture, pictureState] : pictures()) {
      if (pictureState == state && !picture.isNull()) sizes << picture.size();
    }
    return sizes;
  }

  bool isNull() override {
    for (const auto& entry : pictures()) {
      if (!entry.first.isNull()) return false;
    }
    return true;
  }

  QString key() const override { return QStringLiteral("DeferredIconEngine"); }

  QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

 private:
  const IconPictures& pictures() {
    if (m_make) m_pictures = std::exchange(m_make, nullptr)();
    return m_pictures;
  }

  // The smallest picture at least as large as asked, else the largest; the
  // pictures of the other state stand in when the state has none.
  const QPixmap* bestMatch(const QSize& size, QIcon::State state) {
    for (const QIcon::State wanted : {state, state == QIcon::On ? QIcon::Off : QIcon::On}) {
      const QPixmap* best = nullptr;
      for (const auto& [picture, pictureState] : pictures()) {
        if (pictureState != wanted || picture.isNull()) continue;
        if (!best) {
          best = &picture;
          continue;
        }
        const int want = area(size);
        const int a = area(best->size());
        const int b = area(picture.size());
        const bool better = (a < want) ? b > a : (b >= want && b < a);
        if (better) best = &picture;
      }
      if (best) return best;
    }
    return nullptr;
  }

  std::function<IconPictures()> m_make;
  IconPictures m_pictures;
  std::map<std::tuple<int, int, int, int>, QPixmap> m_shown;
};

}  // namespace

QIcon DeferredIcon(std::function<IconPictures()> make) {
  return QIcon(new DeferredIconEngine(std::move(make)));
}

}  // namespace shell
