#pragma once
// The road of a transfer's own requests to the worker. A transfer (an
// engine's chain, the firmware dialog, the program list) posts every request
// and line setting of its own through a TransferLine: each is marked as the
// transfer's, so the line stays held for it from its first request to the
// reply of its last, and nothing else goes out in between (CComThread,
// TransferRuns). There is no other way to post as a transfer, and so no
// default to forget.
//
// A post returns false when it was refused (nothing will answer it: the
// program is closing); the chain that posted it ends there with a word.

#include "link/ComThread.h"

namespace comlink {

class TransferLine {
 public:
  explicit TransferLine(CComThread& worker) : m_worker(&worker) {}

  bool PostJob(ReplyTarget target, std::unique_ptr<JobRequest> request);
  bool PostLongJob(ReplyTarget target, std::unique_ptr<JobRequest> request);
  bool PostDelay(ReplyTarget target, unsigned milliseconds);
  bool PostQtvFirmware(ReplyTarget target, std::unique_ptr<QtvFirmwareRecord> record);
  bool PostEraseIndexer(unsigned eraseBits, FirmwareDialogTarget dialog);
  bool PostZrbBios(std::unique_ptr<ZrbBiosRecord> record);

  // The line's settings a transfer changes for its own commands.
  bool SetTimeoutMs(unsigned milliseconds);
  bool SetAddress(const QByteArray& address);
  bool SetEventChar(char eventChar);
  bool SetBlockSend(bool on);
  bool SetReadUntilLf(bool on, qsizetype expectedBytes = 0);

 private:
  CComThread* m_worker;
};

}  // namespace comlink
