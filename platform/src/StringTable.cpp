#include "platform/StringTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

#include <array>
#include <memory>
#include <vector>

namespace platform {
namespace {

QString unescape(QByteArrayView raw) {
  // Most texts carry no escapes and convert in one go.
  if (!raw.contains('\\')) return QString::fromUtf8(raw);
  QByteArray out;
  out.reserve(raw.size());
  for (qsizetype i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\' || i + 1 == raw.size()) {
      out += raw[i];
      continue;
    }
    const char next = raw[++i];
    if (next == 'n') out += '\n';
    else if (next == 'r') out += '\r';
    else if (next == 't') out += '\t';
    else out += next;
  }
  return QString::fromUtf8(out);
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
  return unescape(language == LANG_ENGLISH ? it->second.english : it->second.german);
}

bool StringTable::contains(unsigned id) const { return m_texts.count(id) != 0; }

void StringTable::setLanguage(int language) {
  m_language = language == LANG_ENGLISH ? LANG_ENGLISH : LANG_GERMAN;
  installQtTranslations(m_language);
  Q_EMIT languageChanged(m_language);
}

QList<unsigned> StringTable::addTable(const QByteArray& utf8Tsv) {
  // Read from the bytes as they are: the tables hold a few thousand lines,
  // and the program's start waits for them.
  QList<unsigned> clashes;
  // A copy of its own: the texts point into it for the rest of the run.
  const QByteArrayView all(m_tables.emplace_back(utf8Tsv.constData(), utf8Tsv.size()));
  for (qsizetype from = 0; from < all.size();) {
    const qsizetype end = all.indexOf('\n', from);
    QByteArrayView line = all.sliced(from, (end < 0 ? all.size() : end) - from);
    from = end < 0 ? all.size() : end + 1;
    if (line.endsWith('\r')) line.chop(1);
    if (line.isEmpty() || line.startsWith('#')) continue;
    std::array<QByteArrayView, 3> fields;
    qsizetype count = 0;
    for (qsizetype start = 0; count < 3;) {
      const qsizetype tab = line.indexOf('\t', start);
      fields[count++] = line.sliced(start, (tab < 0 ? line.size() : tab) - start);
      if (tab < 0) break;
      start = tab + 1;
    }
    bool ok = false;
    const unsigned id = fields[0].toUInt(&ok);
    if (!ok) continue;
    Texts texts{count > 1 ? fields[1] : QByteArrayView(), count > 2 ? fields[2] : QByteArrayView()};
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
