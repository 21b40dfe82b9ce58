#include "platform/StringTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <vector>

namespace platform {
namespace {

QString unescape(QStringView raw) {
  QString out;
  out.reserve(raw.size());
  for (qsizetype i = 0; i < raw.size(); ++i) {
    if (raw[i] != QLatin1Char('\\') || i + 1 == raw.size()) {
      out += raw[i];
      continue;
    }
    const QChar next = raw[++i];
    if (next == QLatin1Char('n')) out += QLatin1Char('\n');
    else if (next == QLatin1Char('r')) out += QLatin1Char('\r');
    else if (next == QLatin1Char('t')) out += QLatin1Char('\t');
    else out += next;
  }
  return out;
}

// Qt's own texts (file and print dialogs, message-box buttons, the
// standard context menus) come from Qt's translations, switched with the
// interface language. English is Qt's own language: no translation then.
void installQtTranslations(int language) {
  static std::vector<std::unique_ptr<QTranslator>> installed;
  static const QCoreApplication* installedIn = nullptr;
  static int installedFor = -1;
  if (!QCoreApplication::instance()) return;
  // Every change of translators sends each window a language change: the
  // start applies the stored language twice.
  if (installedIn == QCoreApplication::instance() && installedFor == language) return;
  installedIn = QCoreApplication::instance();
  installedFor = language;
  for (const auto& translator : installed) QCoreApplication::removeTranslator(translator.get());
  installed.clear();
  if (language != LANG_GERMAN) return;
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* catalogue : {"qtbase_de", "qscintilla_de"}) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLatin1String(catalogue), folder)) continue;
    QCoreApplication::installTranslator(translator.get());
    installed.push_back(std::move(translator));
  }
}

}  // namespace

StringTable& StringTable::instance() {
  static StringTable* table = [] {
    auto* t = new StringTable;  // lives for the whole run, like the resources
    t->loadResourceTables();
    return t;
  }();
  return *table;
}

QString StringTable::text(unsigned id) const { return text(id, m_language); }

QString StringTable::text(unsigned id, int language) const {
  const auto it = m_texts.find(id);
  if (it == m_texts.end()) return {};
  return language == LANG_ENGLISH ? it->second.english : it->second.german;
}

bool StringTable::contains(unsigned id) const { return m_texts.count(id) != 0; }

void StringTable::setLanguage(int language) {
  m_language = language == LANG_ENGLISH ? LANG_ENGLISH : LANG_GERMAN;
  installQtTranslations(m_language);
  Q_EMIT languageChanged(m_language);
}

QList<unsigned> StringTable::addTable(const QByteArray& utf8Tsv) {
  QList<unsigned> clashes;
  const QString all = QString::fromUtf8(utf8Tsv);
  for (QStringView line : QStringView(all).split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const auto fields = line.split(QLatin1Char('\t'));
    bool ok = false;
    const unsigned id = fields[0].toUInt(&ok);
    if (!ok) continue;
    Texts texts{fields.size() > 1 ? unescape(fields[1]) : QString(),
                fields.size() > 2 ? unescape(fields[2]) : QString()};
    if (!m_texts.emplace(id, std::move(texts)).second) clashes << id;
  }
  return clashes;
}

void StringTable::loadResourceTables() {
  const QDir dir(QStringLiteral(":/strings"));
  for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
    QFile file(dir.filePath(name));
    if (file.open(QIODevice::ReadOnly)) addTable(file.readAll());
  }
}

QString LoadResString(unsigned id) { return StringTable::instance().text(id); }

}  // namespace platform
