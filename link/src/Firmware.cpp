// Firmware downloads on the worker: QTV system and indexer images, erasing
// QTV indexers, and the ZRB/YKD loader and BIOS. Each runs whole on the
// worker thread and reports into the firmware dialog through queued calls.

#include "link/ComThread.h"

#include "link/FirmwareFrames.h"
#include "link/LinkTexts.h"
#include "platform/StringTable.h"

namespace comlink {
namespace {

// The result text beside an indexer: 1267 for indexer 1, 1268 for 2.
int IndexerResultControl(char indexer) {
  switch (indexer) {
    case '1': return IDC_FW_INDEXER1_RESULT;
    case '2': return IDC_FW_INDEXER2_RESULT;
    default: return 0;
  }
}

}  // namespace

void CComThread::OnQtvFirmware(const ReplyTarget& target, std::unique_ptr<QtvFirmwareRecord> record) {
  const bool system = record->kind == 0;
  // Selection "3" programs indexer 1 and then indexer 2.
  const QByteArray passes = system                        ? QByteArray("0")
                            : record->selection == '3'    ? QByteArray("12")
                                                          : QByteArray(1, record->selection);
  bool allAcknowledged = true;
  for (const char indexer : passes) {
    const bool passOk = RunQtvPass(*record, indexer);
    const bool finished = system ? passOk : FinishIndexerPass(indexer, passOk, record->dialog);
    allAcknowledged = allAcknowledged && finished;
  }
  record.reset();
  PublishState();
  const QString jobName = system ? QStringLiteral("QTV_FW_LOADSYS") : QStringLiteral("QTV_FW_LOADIDX");
  const unsigned char status = allAcknowledged ? 1 : 0;
  Deliver(target, [jobName, status](JobReplyReceiver& receiver) {
    receiver.OnJobReply(status, JobReply{jobName});
  });
}

// One pass over the image in blocks of 256 bytes. Blocks below the start
// address and blocks of only 0xFF are not sent, but step the progress bar
// like the others. The first block without acknowledgement ends the pass.
bool CComThread::RunQtvPass(const QtvFirmwareRecord& record, char indexer) {
  const bool system = record.kind == 0;
  const quint32 start = system ? kQtvSystemStart : kQtvIndexerStart;
  const int counter = system ? IDC_FW_SYSTEM_BLOCKS : IDC_FW_INDEXER_BLOCKS;
  const qint64 total = record.size > start ? BlockCount(record.size - start, kQtvBlockSize) : 0;
  const FirmwareDialogTarget& dialog = record.dialog;
  TellDialog(dialog, [](FirmwareDialogSink& sink) { sink.SetProgressPos(0); });

  quint32 built = 0;
  for (quint32 address = 0; address < record.size; address += kQtvBlockSize) {
    ++built;
    // The system bar counts from the 256th block, the indexer bar every one.
    if (!system || built >= 256)
      TellDialog(dialog, [](FirmwareDialogSink& sink) { sink.StepProgress(); });
    if (address < start) continue;
    const qint64 sent = (address - start) / kQtvBlockSize + 1;
    TellDialog(dialog, [counter, sent, total](FirmwareDialogSink& sink) {
      sink.SetControlText(counter, text::SentBlocksText(sent, total));
    });
    const QByteArray block = QtvImageBlock(record.image, address);
    if (IsBlankBlock(block)) continue;
    const QByteArray frame =
        system ? QtvSystemBlockFrame(address, block) : QtvIndexerBlockFrame(indexer, address, block);
    if (IsClosing() || !m_port.SendRaw(frame, false)) return false;
  }
  return true;
}

// Ends an indexer's download and shows its own result beside it.
bool CComThread::FinishIndexerPass(char indexer, bool passOk, const FirmwareDialogTarget& dialog) {
  const bool ended = m_port.SendRaw(QtvIndexerCommand(indexer, 'Z'), false);
  const bool ok = passOk && ended;
  if (const int control = IndexerResultControl(indexer)) {
    TellDialog(dialog, [control, ok](FirmwareDialogSink& sink) {
      sink.SetControlText(control,
                          platform::LoadResString(ok ? text::kFirmwareOk : text::kFirmwareError));
      sink.SetMark(control, ok ? FirmwareMark::Ok : FirmwareMark::Error);
    });
  }
  return ok;
}

void CComThread::OnEraseIndexer(unsigned eraseBits, const FirmwareDialogTarget& dialog) {
  if (!dialog.IsSet()) return;
  struct Step {
    unsigned bit;
    char indexer;
    char command;
    bool waits;
  };
  static constexpr Step kSteps[] = {
      {1, '1', 'E', false}, {2, '2', 'E', false}, {4, '1', 'Z', true}, {8, '2', 'Z', true}};
  for (const Step& step : kSteps) {
    if (!(eraseBits & step.bit)) continue;
    const bool sent = m_port.SendRaw(QtvIndexerCommand(step.indexer, step.command), !step.waits);
    if (step.command != 'E') continue;
    // "deleted" only when the erase command went out.
    const int control = IndexerResultControl(step.indexer);
    TellDialog(dialog, [control, sent](FirmwareDialogSink& sink) {
      sink.SetControlText(control,
                          platform::LoadResString(sent ? text::kIndexerDeleted : text::kFirmwareError));
      sink.SetMark(control, sent ? FirmwareMark::Deleted : FirmwareMark::Error);
    });
  }
  PublishState();
}

void CComThread::OnZrbBiosDownload(std::unique_ptr<ZrbBiosRecord> record) {
  const FirmwareDialogTarget dialog = record->dialog;
  const bool ok = RunZrbBios(*record);
  record.reset();
  EnableFirmwareButtons(dialog);
  if (ok) TellDialog(dialog, [](FirmwareDialogSink& sink) { sink.ShowProgress(false); });
  PublishState();
}

// The ROM's answer to 0x00, then the stub and the bootstrap loader, then the
// BIOS file; the first stage without its answer ends the download. Without
// the loader code nothing goes out: the ROM would wait for it.
bool CComThread::RunZrbBios(const ZrbBiosRecord& record) {
  const FirmwareDialogTarget& dialog = record.dialog;
  if (record.loader.isEmpty()) {
    ReportStage(dialog, IDC_FW_STAGE_BOOTSTRAP, text::kStageBootstrap, false);
    return false;
  }
  QString answer;
  const bool rom = m_port.SendBinary(QByteArray(1, '\0'), &answer, kZrbRomMark, false);
  ReportStage(dialog, IDC_FW_STAGE_URLOADER, text::kStageUrloader, rom);
  if (!rom) return false;

  const bool loader = m_port.SendBinary(record.loader, &answer, kZrbLoaderMark, false);
  ReportStage(dialog, IDC_FW_STAGE_BOOTSTRAP, text::kStageBootstrap, loader);
  if (!loader) return false;

  const quint32 size = std::min<quint32>(record.size, static_cast<quint32>(record.data.size()));
  const bool bios = SendBiosBlocks(record.data.left(size), dialog);
  ReportStage(dialog, IDC_FW_STAGE_BIOS, text::kStageBios, bios);
  if (!bios) return false;
  TellDialog(dialog, [](FirmwareDialogSink& sink) { sink.SetMark(IDC_FW_STAGE_COMPLETE, FirmwareMark::Ok); });
  return true;
}

// Blocks of 1000 bytes; only the last waits for the controller's "@".
bool CComThread::SendBiosBlocks(const QByteArray& data, const FirmwareDialogTarget& dialog) {
  const qint64 count = BlockCount(static_cast<quint32>(data.size()), kZrbBiosBlockSize);
  TellDialog(dialog, [count](FirmwareDialogSink& sink) {
    sink.SetProgressRange(0, static_cast<int>(count));
    sink.SetProgressStep(1);
    sink.SetProgressPos(0);
    sink.ShowProgress(true);
  });
  if (count == 0) return false;  // nothing to load is no BIOS
  for (qint64 block = 0; block < count; ++block) {
    TellDialog(dialog, [block, count](FirmwareDialogSink& sink) {
      sink.StepProgress();
      sink.SetControlText(IDC_FW_INDEXER_BLOCKS, text::SentBlocksText(block, count));
    });
    const bool last = block + 1 == count;
    QString answer;
    if (IsClosing() ||
        !m_port.SendBinary(data.mid(block * kZrbBiosBlockSize, kZrbBiosBlockSize), &answer,
                           kZrbBiosMark, !last))
      return false;
  }
  return true;
}

void CComThread::ReportStage(const FirmwareDialogTarget& dialog, int controlId, unsigned stageId,
                             bool ok) {
  TellDialog(dialog, [controlId, stageId, ok](FirmwareDialogSink& sink) {
    sink.SetControlText(controlId, text::StageResultText(stageId, ok));
    sink.SetMark(controlId, ok ? FirmwareMark::Ok : FirmwareMark::Error);
  });
}

// The dialog's buttons were disabled while the download ran.
void CComThread::EnableFirmwareButtons(const FirmwareDialogTarget& dialog) {
  TellDialog(dialog, [](FirmwareDialogSink& sink) {
    for (int button = IDC_FW_FIRST_BUTTON; button <= IDC_FW_LAST_BUTTON; ++button)
      sink.EnableControl(button, true);
    sink.EnableControl(IDC_FW_CLOSE, true);
  });
}

}  // namespace comlink
