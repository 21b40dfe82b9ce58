/*
 * Passes jobs and line settings on to the worker, marking each call with CComThread::Use::Transfer
 * so the worker can tell it from other use of the link. Nothing is kept or checked here, and the
 * worker's result is returned unchanged. m_worker has to point to a worker whenever one of these
 * methods is called.
 */
#include "link/TransferLine.h"

namespace comlink {

// Target and request are taken by value and moved on: the caller's request pointer is empty
// afterwards, even when the result is false.
bool TransferLine::PostJob(ReplyTarget target, std::unique_ptr<JobRequest> request) {
  return m_worker->PostJob(std::move(target), std::move(request), CComThread::Use::Transfer);
}

bool TransferLine::PostLongJob(ReplyTarget target, std::unique_ptr<JobRequest> request) {
  return m_worker->PostLongJob(std::move(target), std::move(request), CComThread::Use::Transfer);
}

bool TransferLine::PostDelay(ReplyTarget target, unsigned milliseconds) {
  return m_worker->PostDelay(std::move(target), milliseconds, CComThread::Use::Transfer);
}

bool TransferLine::PostQtvFirmware(ReplyTarget target, std::unique_ptr<QtvFirmwareRecord> record) {
  return m_worker->PostQtvFirmware(std::move(target), std::move(record), CComThread::Use::Transfer);
}

bool TransferLine::PostEraseIndexer(unsigned eraseBits, FirmwareDialogTarget dialog) {
  return m_worker->PostEraseIndexer(eraseBits, std::move(dialog), CComThread::Use::Transfer);
}

bool TransferLine::PostZrbBios(std::unique_ptr<ZrbBiosRecord> record) {
  return m_worker->PostZrbBios(std::move(record), CComThread::Use::Transfer);
}

bool TransferLine::SetTimeoutMs(unsigned milliseconds) {
  return m_worker->SetTimeoutMs(milliseconds, CComThread::Use::Transfer);
}

bool TransferLine::SetAddress(const QByteArray& address) {
  return m_worker->SetAddress(address, CComThread::Use::Transfer);
}

bool TransferLine::SetEventChar(char eventChar) {
  return m_worker->SetEventChar(eventChar, CComThread::Use::Transfer);
}

bool TransferLine::SetBlockSend(bool on) { return m_worker->SetBlockSend(on, CComThread::Use::Transfer); }

bool TransferLine::SetReadUntilLf(bool on, qsizetype expectedBytes) {
  return m_worker->SetReadUntilLf(on, expectedBytes, CComThread::Use::Transfer);
}

}  // namespace comlink
