// The WXP module list as the controller answers "IV" + n and "IM" + n, and the
// erase commands of a module.

#include "transfer/Firmware.h"

#include <algorithm>

namespace transfer::firmware {
namespace {

QString upToBlank(const QString& text) {
  const qsizetype blank = text.indexOf(QLatin1Char(' '));
  return blank < 0 ? text : text.left(blank);
}

bool containsAny(const QString& text, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (text.contains(QLatin1String(name))) return true;
  }
  return false;
}

QString rowText(int& counter, const QString& imAnswer) {
  // Uses the counter's old value, so the first row of a kind gets "[00]". KillCommands reads the
  // two digits back from this place.
  return QStringLiteral("[%1]").arg(counter++, 2, 10, QLatin1Char('0')) + imAnswer;
}

}  // namespace

QString MainModuleVersion(const QString& ivAnswer) {
  // Takes the text from the first "V" up to the next blank: "WXP V2.10 x" gives "V2.10". Without a
  // "V" the version is empty.
  const qsizetype v = ivAnswer.indexOf(QLatin1Char('V'));
  return v < 0 ? QString() : upToBlank(ivAnswer.mid(v));
}

QString ModuleVersion(const QString& ivAnswer) {
  const auto isLineBreak = [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
  const auto found = std::find_if(ivAnswer.cbegin(), ivAnswer.cend(), isLineBreak);
  // The version stands on the second line, so an answer of one line has none.
  if (found == ivAnswer.cend()) return {};
  const qsizetype lineBreak = found - ivAnswer.cbegin();
  qsizetype from = lineBreak + 1;
  // CR LF counts as one line break, so "A\r\nV1.2 B" gives "V1.2".
  if (ivAnswer.mid(lineBreak, 2) == QLatin1String("\r\n")) ++from;
  return upToBlank(ivAnswer.mid(from));
}

ModuleRow ModuleListBuilder::MainModule(const QString& ivAnswer, const QString& imAnswer) const {
  // The main module's text gets no number in front and uses up no counter.
  return {imAnswer, 0, 0, MainModuleVersion(ivAnswer)};
}

std::optional<ModuleRow> ModuleListBuilder::Module(int module, const QString& ivAnswer,
                                                   const QString& imAnswer) {
  ModuleRow row{{}, 0, module, ModuleVersion(ivAnswer)};
  // The first matching name decides the kind, and each kind counts for itself: KEGM, HAGM, KEGM
  // are numbered 00, 00, 01. An unknown module gives no row and leaves the counters alone.
  if (imAnswer.contains(QLatin1String("KEGM"))) {
    row.text = rowText(m_kegm, imAnswer);
    row.image = 1;
  } else if (containsAny(imAnswer, {"NUVM", "JOZ", "QEH"})) {
    row.text = rowText(m_nuvm, imAnswer);
    row.image = 2;
  } else if (containsAny(imAnswer, {"VUH", "R4QM", "R4WM"})) {
    row.text = rowText(m_vuh, imAnswer);
    row.image = 4;
  } else if (imAnswer.contains(QLatin1String("HAGM"))) {
    row.text = rowText(m_hagm, imAnswer);
    row.image = 5;
  } else if (imAnswer.contains(QLatin1String("L9XM"))) {
    row.text = rowText(m_l9xm, imAnswer);
    row.image = 6;
  } else {
    return std::nullopt;
  }
  return row;
}

QStringList KillCommands(const QString& rowText) {
  // "[03]..." gives "03". KILL goes without it, as the main module's row has no such prefix.
  const QString nn = rowText.mid(1, 2);
  QStringList commands;
  // The tests are independent: a row naming several kinds gets several commands, in this order,
  // and a row naming none gets an empty list.
  if (rowText.contains(QLatin1String("WXP"))) commands << QStringLiteral("KILL");
  if (rowText.contains(QLatin1String("KEGM"))) commands << QStringLiteral("KILLIO") + nn;
  if (rowText.contains(QLatin1String("HAGM"))) commands << QStringLiteral("KILLPID") + nn;
  if (rowText.contains(QLatin1String("L9XM"))) commands << QStringLiteral("KILLL9X") + nn;
  if (containsAny(rowText, {"VUH", "R4QM", "R4WM"})) commands << QStringLiteral("KILLVUH") + nn;
  if (containsAny(rowText, {"NUVM", "JOZ", "QEH"})) commands << QStringLiteral("KILLAIO") + nn;
  return commands;
}

}  // namespace transfer::firmware
