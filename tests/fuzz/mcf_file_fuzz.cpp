// The motion file reader, and the plot drawing what it read.
// Properties: a file that is read writes back to bytes that read the same;
// its elements draw on a plot without trouble, whatever numbers they hold.

#include "motiondesigner/McfFile.h"
#include "motiondesigner/PlotArea.h"

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QString error;
  std::optional<motiondesigner::DrawObjList> objects = motiondesigner::ReadMotionFile(bytes, &error);
  if (!objects) {
    if (error.isEmpty()) std::abort();
    return 0;
  }
  const QByteArray written = motiondesigner::WriteMotionFile(*objects);
  if (written.size() > bytes.size()) std::abort();  // the reader ignores only trailing bytes
  const std::optional<motiondesigner::DrawObjList> again = motiondesigner::ReadMotionFile(written, &error);
  if (!again || motiondesigner::WriteMotionFile(*again) != written) std::abort();

  motiondesigner::CPlotArea plot;
  plot.m_bCurveMode = false;
  plot.m_pObjects = &*objects;
  plot.Create(0, 0, 160, 100, nullptr, motiondesigner::PlotOwnerKind::MotionDesigner);
  QImage image(160, 100, QImage::Format_RGB32);
  QPainter painter(&image);
  plot.Paint(painter);
  return 0;
}
