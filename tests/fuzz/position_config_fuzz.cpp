// The position plot's axis configuration, from the worker's axis query:
// the first byte picks the family, the rest are the items, one per line.
// Properties: names for Y only with two or more axes, bounded lists, factors
// usable as divisors.

#include "panels/ShowPosition.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int family = data[0] % 3;
  const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const QStringList items = text.split(QLatin1Char('\n'));
  const panels::PositionPlotConfig config = panels::ParsePositionPlotConfig(items, family);
  if (config.axes < 2 && !config.namesY.isEmpty()) std::abort();
  if (config.namesX.size() > 127 * items.size()) std::abort();
  if (config.factorX == 0.0 || config.factorY == 0.0) std::abort();
  if (!std::isfinite(config.factorX) || !std::isfinite(config.factorY)) std::abort();
  return 0;
}
