// The controller's answers to the run and debug chains of both program
// editors, and hovered words. The input: a first byte choosing the chain
// (bit 0: WXP), the command (bit 1: single step) and Show HEX (bit 2); then
// replies, each a status byte and its answers separated by 0x01, ended by a
// zero byte. The chain's own jobs are answered in order; the engine's end
// of the program send is played when the chain waits for it; poll ticks
// come when nothing is in flight. Properties: at most one run chain job
// and one unattended job per reply, a stopped run leaves no timer and no
// running frame, and a hovered word only ever asks a read.

#include "../documents/FakeRunServices.h"
#include "documents/CodeEditor.h"
#include "documents/ProgramRun.h"
#include "documents/RunRules.h"
#include "documents/WxpRun.h"
#include "platform/Codec.h"

#include <cstdint>
#include <cstdlib>

using namespace documents;
using documentstest::FakeRunServices;

namespace {

class Grid : public ProgramRunEditor {
 public:
  int LineCount() const override { return 4; }
  QList<int> BreakpointLines() const override { return {2, 4}; }
  void ClearBreakpoints() override {}
  QString LineText(int line) const override { return QStringLiteral("A1 B2").repeated(line); }
  void ShowStatement(int line, int from, int to, bool) override {
    if (line < 1 || line > 4 || from < 0 || to < from || to > LineText(line).size()) std::abort();
  }
  void MarkErrorLine(int line) override {
    if (line < 1 || line > 4) std::abort();
  }
  void EndEditing() override {}
  void RefreshVarWatch() override {}
};

class Editor : public WxpRunEditor {
 public:
  void ConvertLineEndsToCrLf() override {}
  QList<int> MarkedLines(int marker) const override { return marker == MARKER_BREAKPOINT ? QList<int>{1, 2} : QList<int>{}; }
  QByteArray Text() const override { return text; }
  QByteArray ProgramText() const override { return "R1=1\r\n\tR2=2 R3=3\r\nEND"; }
  void ReplaceText(const QByteArray& t) override { text = t; }
  void AddMarkers(const QList<int>&, int) override {}
  void RemoveMarkers(int) override {}
  void MoveMarker(int line, int) override {
    if (line < 0 || line > 2) std::abort();
  }
  void SetReadOnly(bool) override {}
  void CollapseSelection() override {}
  void SelectStatement(long from, long to, int line) override {
    if (from < 0 || to < from || to > text.size() || line < 0 || line > 2) std::abort();
  }
  void RefreshVarWatch() override {}
  void ShowCallTip(const QString&, long) override {}
  QByteArray text = "R1=1 // one\r\n\tR2=2 R3=3\r\nEND";
};

bool unattended(const QString& job) {
  return job.isEmpty() || job == QLatin1String("AUSF_STOP") || job == QLatin1String("WXP_AUSF_STOP") ||
         job == QLatin1String("DESTROY") || job.endsWith(QLatin1String("CLEAR_BP")) ||
         job == QLatin1String("WXP_AUSF_BP_MARGIN") || job == QLatin1String("WXP_AUSF_SINGLE_END");
}

template <class Chain>
void drive(Chain& chain, FakeRunServices& services, const QByteArray& bytes, bool wxp) {
  qsizetype position = 1;
  qsizetype answered = 0;
  while (position < bytes.size()) {
    // The engine's end of the send, once the program went to it.
    if (services.running && services.runFrame != 0 && services.programSends > 0 && answered == services.posted.size()) {
      services.programSends = 0;
      chain.OnJobReply(0, comlink::JobReply{wxp ? QStringLiteral("WXP_AUSF_START_PROG_SEND")
                                                 : QStringLiteral("AUSF_START_PROG_SEND")});
    }
    services.fireSingleShots();
    if (answered == services.posted.size() && services.timerSet) chain.OnTimer();
    if (answered == services.posted.size()) break;
    const QStringList job = services.posted.at(answered++);
    const auto status = static_cast<unsigned char>(bytes[position++]);
    qsizetype end = bytes.indexOf('\0', position);
    if (end < 0) end = bytes.size();
    const QList<QByteArray> parts = bytes.mid(position, end - position).split('\x01');
    position = end + 1;
    comlink::JobReply reply{job.value(0)};
    for (qsizetype i = 0; i < parts.size() && i + 1 < job.size(); ++i) {
      reply << platform::fromCp1252(parts[i]);
      reply.m_answerStatus.append(char(i + 1 == parts.size() ? status : comlink::JOB_STATUS_ACK));
    }
    const qsizetype before = services.posted.size();
    chain.OnJobReply(status, reply);
    int runJobs = 0;
    for (qsizetype i = before; i < services.posted.size(); ++i)
      if (!unattended(services.posted[i].value(0))) ++runJobs;
    if (runJobs > 1) std::abort();
    if (!services.running && !services.paused && (services.timerSet || services.runFrame != 0)) std::abort();
    // Unattended jobs are not answered: their replies change nothing.
    while (answered < services.posted.size() && unattended(services.posted.at(answered).value(0))) ++answered;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (bytes.isEmpty()) return 0;
  const auto mode = static_cast<unsigned char>(bytes[0]);
  const bool wxp = mode & 1;
  const bool step = mode & 2;
  FakeRunServices services;
  if (wxp) {
    Editor editor;
    WxpRunChain chain(services, editor);
    if (mode & 4) chain.OnShowHex();
    if (step) chain.OnExecSingleStep();
    else chain.OnExecStart();
    drive(chain, services, bytes, true);
  } else {
    Grid grid;
    ProgramRunChain chain(services, grid);
    if (step) chain.OnExecSingleStep();
    else chain.OnExecStart();
    drive(chain, services, bytes, false);
  }
  // Every answer as a hovered word: a hover only ever reads.
  for (const QByteArray& part : bytes.split('\0')) {
    const QString word = platform::fromCp1252(part);
    if (const auto request = DwellRequestFor(word)) {
      for (QChar c : QStringLiteral("=!<>+-*/"))
        if (request->command.contains(c)) std::abort();
      if (request->command.isEmpty() || request->name.isEmpty()) std::abort();
    }
    DwellValueText(word, true);
  }
  return 0;
}
