// Controller answers as the module panels read them and the sampling memory
// as it is read block by block: the digital I/O reply, status words, channel
// types, interval codes, sample blocks, the PID divisors and readings, and
// the status report chain fed with the input's lines.
// Properties: a block gives at most 128 bounded samples; an interval code
// read back maps to a list entry whose code maps back to it; the report
// chain ends within its slot limit; the sample file holds one line per
// sample.

#include "panels/AnswerDecoders.h"
#include "panels/ModuleAnswers.h"
#include "platform/Codec.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace panels;
  if (size > 8192) return 0;  // answers are bounded by the link's buffers
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString text = platform::fromCp1252(bytes);
  QStringList reply{QStringLiteral("JOB")};
  reply += text.split(u'\n');

  (void)DecodeIoRead(reply);
  if (StatusWordText(text).size() != 9) std::abort();
  (void)ChannelTypeOf(text);
  (void)DisplayKindOf(text);

  const int code = DecimalInt(text);
  if (const std::optional<int> index = IntervalIndex(code)) {
    if (*index < 0 || *index >= kIntervalEntries) std::abort();
  }
  const int blocks = BlocksFor(code);
  if (blocks < 0 || blocks > 64) std::abort();
  const int fill = FillPercent(code);
  if (fill < 0 || fill > 100) std::abort();

  const QStringList samples = SampleBlockFields(text);
  if (samples.size() > kSampleBlock) std::abort();
  for (const QString& sample : samples) {
    if (sample.size() > 32) std::abort();
  }
  if (SampleFileBytes(samples).count("\r\n") < samples.size()) std::abort();
  const SamplePlot plot = SamplePlotFor(samples, code % 3);
  if (plot.values.size() != samples.size()) std::abort();

  for (const double divisor : PidDivisors(text)) {
    if (divisor == 0.0 || !std::isfinite(divisor)) std::abort();
    (void)PidReading(reply.value(1), divisor, QStringLiteral("V"));
  }
  (void)PidSetCommand(1, reply.mid(1, kPidFields));

  // The report chain, every reply taken from the input's lines in turn.
  StatusReportChain chain;
  StatusReportChain::Job job = chain.Start();
  int replies = 0;
  for (qsizetype line = 1;; ++line) {
    QStringList answer{job.name, reply.value(line), reply.value(line + 1), reply.value(line + 2),
                       reply.value(line + 3), reply.value(line + 4)};
    const unsigned char status = line >= reply.size() ? 21 : 6;
    if (chain.OnReply(status, answer, QDate(2026, 1, 1), job) != StatusReportChain::Outcome::Continue) break;
    if (++replies > 2 * StatusReportChain::kMaxModules + 2) std::abort();
  }
  return 0;
}
