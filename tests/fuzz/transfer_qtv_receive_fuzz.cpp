// The QTV program receive chain fed with a controller's answers. The input
// is a sequence of replies, each a status byte (0xFF a link failure, any
// other the answer's status) and an answer up to the next LF. Properties:
// one job at a time, the chain posts only its own commands, it ends (busy
// clear, nothing in flight) on a link failure or after the last program, a
// program never grows beyond the line limit, and opened lines carry no
// trailing blanks.

#include "platform/Codec.h"
#include "platform/UserDialogs.h"
#include "transfer/ProgramBlocks.h"
#include "transfer/Qtv.h"

#include <cstdint>
#include <cstdlib>

using namespace transfer;

namespace {

class Recorder final : public JobPoster, public StatusDisplay, public SourceLookup, public HandOver,
                       public ExecutionNotice, public ProgramPicker,
                       public platform::UserDialogs {
 public:
  QList<comlink::JobRequest> posted;
  int opened = 0;
  bool IsLinkUsable() const override { return true; }
  bool LastTransactionTimedOut() const override { return false; }
  bool Post(const comlink::JobRequest& request) override {
    posted.append(request);
    return true;
  }
  bool TransferRuns() const override { return false; }
  void CancelJobInFlight() override {}
  void CutLongAnswer() override {}
  bool ShowsMotion() const override { return false; }
  void SetBlockSend(bool) override {}
  void SetReadUntilLf(bool, qsizetype) override {}
  void SetProgramWriteOpen(bool) override {}
  void BeginProgress(unsigned, int) override {}
  void EndProgress() override {}
  std::optional<ViewSource> ActiveView(DataKind) override { return std::nullopt; }
  void OpenReceived(DataKind, const QStringList& lines, const QString&) override {
    ++opened;
    if (lines.size() > kMaxProgramLines) std::abort();
    for (const QString& line : lines)
      if (line.endsWith(QLatin1Char(' '))) std::abort();
  }
  bool IsExecutionWaiting() const override { return false; }
  bool IsRunSend() const override { return false; }
  bool NotifyExecutionView(const QString&) override { return false; }
  void EndExecution() override {}
  void SetProgramName(const QString&) override {}
  std::optional<QStringList> PickNames(unsigned, int) override { return QStringList{"A", "B"}; }
  std::optional<QString> AskProgramName(const QString& proposed) override { return proposed; }
  int messageBox(QWidget*, const QString&, const QString&, unsigned) override { return platform::IDOK; }
  QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QStringList openFileNames(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }

  std::atomic<bool> busy{false};
  EngineServices services{*this, *this, *this, *this, *this, *this, busy};
};

bool ownCommand(const QString& command) {
  return command == QLatin1String("QPE") || command == QLatin1String("S") || command == QLatin1String("J") ||
         command == QLatin1String("QPA R") || command == QLatin1String("QPB R");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  Recorder recorder;
  platform::setUserDialogs(&recorder);
  CQtv qtv;
  qtv.m_family.Attach(&recorder.services);
  qtv.ReceivePrograms();
  qsizetype position = 0;
  while (position < bytes.size() && qtv.m_family.JobInFlight()) {
    const auto status = static_cast<unsigned char>(bytes[position++]);
    qsizetype end = bytes.indexOf('\n', position);
    if (end < 0) end = bytes.size();
    const QString answer = platform::fromCp1252(bytes.mid(position, end - position));
    position = end + 1;
    const comlink::JobRequest job = recorder.posted.last();
    if (job.size() != 2 || !ownCommand(job.at(1))) std::abort();
    comlink::JobReply reply{job.front()};
    if (status != comlink::JOB_STATUS_LINK_ERROR) {
      reply.append(answer);
      reply.m_answerStatus.append(static_cast<char>(status));
    }
    const qsizetype before = recorder.posted.size();
    qtv.OnJobResult(reply, status);
    if (recorder.posted.size() > before + 1) std::abort();
    if (recorder.busy != qtv.m_family.JobInFlight()) std::abort();
    if (status == comlink::JOB_STATUS_LINK_ERROR && qtv.m_family.JobInFlight()) std::abort();
  }
  if (recorder.opened > 2) std::abort();
  platform::setUserDialogs(nullptr);
  return 0;
}
