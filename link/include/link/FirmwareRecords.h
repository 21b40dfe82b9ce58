#pragma once
// Payloads of the firmware requests. The poster makes them with
// std::make_unique and hands them to the worker, which frees them.

#include "link/FirmwareDialogSink.h"

#include <QByteArray>

namespace comlink {

struct QtvFirmwareRecord {
  unsigned char kind = 0;      // 0 system firmware, 1 indexer firmware
  char selection = '1';        // indexer: '1', '2', or '3' for both in turn
  quint32 size = 0;            // a multiple of 256; bytes the image lacks count as 0xFF
  QByteArray image;            // addressed from 0, 0xFF where there is no code
  FirmwareDialogTarget dialog; // where progress and results are shown
};

struct ZrbBiosRecord {
  QByteArray data;             // the BIOS file
  quint32 size = 0;            // bytes of data to send (at most data.size())
  FirmwareDialogTarget dialog;
  // The controller maker's first-stage stub followed by its bootstrap
  // loader, sent after the ROM's answer. That code is not part of this
  // system: without it the worker sends nothing and marks the loader stage
  // failed.
  QByteArray loader;
};

}  // namespace comlink
