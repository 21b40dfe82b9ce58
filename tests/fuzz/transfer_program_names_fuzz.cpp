// Program names as the controller lists them ("IP" answers) and as a send
// builds its texts. The input is a name, LF, a program text. Properties: a
// listed name is the same program as itself padded or stripped of its end
// blanks, the comparison is symmetric; the QTV block text is whole blocks,
// begins with ETB and the padded name, carries the text unchanged and ends
// in at least one EOT; the ZRB/YKD send text has its fixed frame and one
// line of at least 32 characters per row.

#include "platform/Codec.h"
#include "transfer/ProgramBlocks.h"

#include <cstdint>
#include <cstdlib>

using namespace transfer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  qsizetype split = bytes.indexOf('\n');
  if (split < 0) split = bytes.size();
  const QString name = platform::fromCp1252(bytes.left(split));
  const QString text = platform::fromCp1252(bytes.mid(split + 1));

  const QString stripped = WithoutTrailingBlanks(name);
  if (stripped.endsWith(QLatin1Char(' ')) || WithoutTrailingBlanks(stripped) != stripped) std::abort();
  if (!SameProgramName(name, stripped) || !SameProgramName(name + QStringLiteral("   "), name)) std::abort();
  if (SameProgramName(name, text) != SameProgramName(text, name)) std::abort();
  if (!ProgramNameFromFile(name).isEmpty() && !name.startsWith(ProgramNameFromFile(name))) std::abort();

  const QtvQueuedProgram program = QtvQueueEntry(text, name);
  const QString head = QString(kEtb) + PaddedProgramName(name);
  if (program.blockText.size() != qsizetype(program.blocks) * kQtvBlockSize) std::abort();
  if (!program.blockText.startsWith(head + text)) std::abort();
  if (program.blockText.size() <= head.size() + text.size()) std::abort();
  for (qsizetype k = head.size() + text.size(); k < program.blockText.size(); ++k)
    if (program.blockText.at(k) != kEot) std::abort();

  const QStringList rows = text.split(QLatin1Char('\r'));
  const QString zrb = ZrbSendText(name, rows);
  if (!zrb.startsWith(QString(kAck) + head) || !zrb.endsWith(kEot)) std::abort();
  if (zrb.size() < 3 + PaddedProgramName(name).size() + rows.size() * kZrbLineWidth) std::abort();
  return 0;
}
