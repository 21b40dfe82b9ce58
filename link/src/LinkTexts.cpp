#include "link/LinkTexts.h"

#include "platform/StringTable.h"

#include <QRegularExpression>

namespace comlink::text {

QString SentBlocksText(qint64 sent, qint64 total) {
  // The table keeps the printf form of the text: its two numbers in order.
  QString result = platform::LoadResString(kSentBlocks);
  static const QRegularExpression number(QStringLiteral("%[id]"));
  for (const qint64 value : {sent, total}) {
    const QRegularExpressionMatch match = number.match(result);
    if (!match.hasMatch()) break;
    result.replace(match.capturedStart(), match.capturedLength(), QString::number(value));
  }
  return result;
}

QString StageResultText(unsigned stageId, bool ok) {
  return platform::LoadResString(stageId) + (ok ? QStringLiteral(" - Ok") : QStringLiteral(" - Err"));
}

}  // namespace comlink::text
