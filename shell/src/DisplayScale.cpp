#include "shell/DisplayScale.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

namespace shell {
namespace {

constexpr int kReferenceWidthDlu = 96;
constexpr int kReferenceHeightDlu = 24;
constexpr double kDesignWidth = 144.0;
constexpr double kDesignHeight = 39.0;

// a * b / c rounded to the nearest whole number.
int mulDiv(int a, int b, int c) { return (a * b + c / 2) / c; }

}  // namespace

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return {(letters / 26 + 1) / 2, metrics.height()};
}

QSize ReferenceControlSize(DialogBaseUnits units) {
  // A horizontal dialog unit is a quarter of the base width, a vertical one
  // an eighth of the base height.
  return {mulDiv(kReferenceWidthDlu, units.x, 4), mulDiv(kReferenceHeightDlu, units.y, 8)};
}

QSizeF DisplayScaleOf(DialogBaseUnits units) {
  const QSize size = ReferenceControlSize(units);
  return {size.width() / kDesignWidth, size.height() / kDesignHeight};
}

QSizeF MeasureDisplayScale() { return DisplayScaleOf(BaseUnitsOf(QApplication::font())); }

}  // namespace shell
