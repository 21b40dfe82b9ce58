// The axis configuration reply of the motion designer, as the worker hands
// it over: items "command;answer". The first byte picks the family, the rest
// are the items, one per line.
// Properties: the parse ends with a bounded list of axis names, a format of
// at most 15 decimals, and names of the WXP form "module.axis"; every item
// read as a module's axis count gives 0 to 255.

#include "link/ControllerQueries.h"
#include "link/JobProtocol.h"
#include "motiondesigner/AxisConfig.h"
#include "motiondesigner/MotionProgram.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int family = data[0] % 3;
  const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const QStringList items = text.split(QLatin1Char('\n'));
  const motiondesigner::AxisConfig config = motiondesigner::ParseAxisConfig(items, family);
  if (config.decimals < 0 || config.decimals > 15) std::abort();
  if (config.axisNames.size() > 127 * (items.size() + 4)) std::abort();
  if (config.axisCount >= 2 && config.axisNames.isEmpty()) std::abort();
  for (const QString& item : items) {
    const int axes = comlink::ModuleAxisCount(item.section(QLatin1Char(';'), 1));
    if (axes < 0 || axes > 255) std::abort();
  }
  for (const QString& name : config.axisNames) {
    if (family == comlink::CONTROLLER_WXP && !motiondesigner::AxisHasModule(name)) std::abort();
  }
  return 0;
}
