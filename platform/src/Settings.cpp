/*
 * Describes the program's settings as constant keys and reads and writes their values in an INI
 * file through QSettings. The window, recent-file and folder keys are defined here, and kTable
 * joins them with the keys of the settings namespace for listing and lookup. Reads take the stored
 * value or a default, while writes go through setIfChanged. The typed functions assert that the
 * key has the matching type.
 */
#include "platform/Settings.h"

#include <QSettings>

#include <array>

namespace platform {
namespace {

// The order matters, because the winPos functions find a key by its position: 0 to 5 hold the
// plain names, 6 to 11 the X keys and 12 to 17 the Y keys.
constexpr std::array kWindowKeys = {
    SettingKey{"Window", "WinPos1", SettingType::String, ""},
    SettingKey{"Window", "WinPos2", SettingType::String, ""},
    SettingKey{"Window", "WinPos3", SettingType::String, ""},
    SettingKey{"Window", "WinPos4", SettingType::String, ""},
    SettingKey{"Window", "WinPos5", SettingType::String, ""},
    SettingKey{"Window", "WinPos6", SettingType::String, ""},
    SettingKey{"Window", "WinPos1_X", SettingType::Int, "0"},
    SettingKey{"Window", "WinPos2_X", SettingType::Int, "0"},
    SettingKey{"Window", "WinPos3_X", SettingType::Int, "0"},
    SettingKey{"Window", "WinPos4_X", SettingType::Int, "0"},
    SettingKey{"Window", "WinPos5_X", SettingType::Int, "0"},
    SettingKey{"Window", "WinPos6_X", SettingType::Int, "0"},
    SettingKey{"Window", "WinPos1_Y", SettingType::Int, "0"},
    SettingKey{"Window", "WinPos2_Y", SettingType::Int, "0"},
    SettingKey{"Window", "WinPos3_Y", SettingType::Int, "0"},
    SettingKey{"Window", "WinPos4_Y", SettingType::Int, "0"},
    SettingKey{"Window", "WinPos5_Y", SettingType::Int, "0"},
    SettingKey{"Window", "WinPos6_Y", SettingType::Int, "0"},
};

// File n must stay at index n - 1, where recentFileKey looks for it.
constexpr std::array kRecentFileKeys = {
    SettingKey{"Recent File List", "File1", SettingType::String, ""},
    SettingKey{"Recent File List", "File2", SettingType::String, ""},
    SettingKey{"Recent File List", "File3", SettingType::String, ""},
    SettingKey{"Recent File List", "File4", SettingType::String, ""},
    SettingKey{"Recent File List", "File5", SettingType::String, ""},
    SettingKey{"Recent File List", "File6", SettingType::String, ""},
    SettingKey{"Recent File List", "File7", SettingType::String, ""},
    SettingKey{"Recent File List", "File8", SettingType::String, ""},
    SettingKey{"Recent File List", "File9", SettingType::String, ""},
    SettingKey{"Recent File List", "File10", SettingType::String, ""},
};

// lastFolderKey compares a file extension with these names, so an entry is found only if its name
// is the extension without the dot.
constexpr std::array kFolderKeys = {
    SettingKey{"Folders", "Open", SettingType::String, ""},
    SettingKey{"Folders", "mpr", SettingType::String, ""},
    SettingKey{"Folders", "apm", SettingType::String, ""},
    SettingKey{"Folders", "apr", SettingType::String, ""},
    SettingKey{"Folders", "apa", SettingType::String, ""},
    SettingKey{"Folders", "are", SettingType::String, ""},
    SettingKey{"Folders", "art", SettingType::String, ""},
    SettingKey{"Folders", "mcf", SettingType::String, ""},
    SettingKey{"Folders", "vnHmi", SettingType::String, ""},
    SettingKey{"Folders", "txt", SettingType::String, ""},
    SettingKey{"Folders", "hex", SettingType::String, ""},
    SettingKey{"Folders", "bin", SettingType::String, ""},
    SettingKey{"Folders", "dxf", SettingType::String, ""},
    SettingKey{"Folders", "plt", SettingType::String, ""},
};

// The size is written out: 25 keys from the settings namespace, 18 window, 10 recent-file and 14
// folder keys make 67. With a size larger than the list, the rest would be null pointers, which
// findSetting dereferences. A new key has to be entered here as well, or findSetting and
// allSettings will not know it.
constexpr std::array<const SettingKey*, 67> kTable = {
    &settings::StrgType,
    &settings::StrgAddr,
    &settings::Language,
    &settings::GetComment,
    &settings::IsEthernet,
    &settings::ActiveCom,
    &settings::ComParameter,
    &settings::Interval,
    &settings::WithChkSum,
    &settings::IpAddressStrg,
    &settings::PortStrg,
    &settings::IpAddress,
    &settings::Port,
    &settings::FontName,
    &settings::FontSize,
    &settings::WXPFontName,
    &settings::WXPFontSize,
    &settings::WXPFontIsBold,
    &settings::WXPFontIsItalic,
    &settings::WXPIndent,
    &settings::WXPWhitespace,
    &settings::MCScaleX,
    &settings::MCScaleY,
    &settings::ScaleX,
    &settings::ScaleY,
    &kWindowKeys[0],
    &kWindowKeys[1],
    &kWindowKeys[2],
    &kWindowKeys[3],
    &kWindowKeys[4],
    &kWindowKeys[5],
    &kWindowKeys[6],
    &kWindowKeys[7],
    &kWindowKeys[8],
    &kWindowKeys[9],
    &kWindowKeys[10],
    &kWindowKeys[11],
    &kWindowKeys[12],
    &kWindowKeys[13],
    &kWindowKeys[14],
    &kWindowKeys[15],
    &kWindowKeys[16],
    &kWindowKeys[17],
    &kRecentFileKeys[0],
    &kRecentFileKeys[1],
    &kRecentFileKeys[2],
    &kRecentFileKeys[3],
    &kRecentFileKeys[4],
    &kRecentFileKeys[5],
    &kRecentFileKeys[6],
    &kRecentFileKeys[7],
    &kRecentFileKeys[8],
    &kRecentFileKeys[9],
    &kFolderKeys[0],
    &kFolderKeys[1],
    &kFolderKeys[2],
    &kFolderKeys[3],
    &kFolderKeys[4],
    &kFolderKeys[5],
    &kFolderKeys[6],
    &kFolderKeys[7],
    &kFolderKeys[8],
    &kFolderKeys[9],
    &kFolderKeys[10],
    &kFolderKeys[11],
    &kFolderKeys[12],
    &kFolderKeys[13],
};

// One store per use: making one reads the file again when another running
// instance changed it, and a change reaches the file when the store goes,
// before the write returns.
QSettings store() {
  // A QSettings can be neither copied nor moved; returning the unnamed object builds it directly
  // in the caller.
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(kCompanyKey),
                   QString::fromLatin1(kApplicationKey));
}

// A value stored already as given is not written again: the start writes
// back values it has just read, and an unchanged write would save the whole
// file. A value not stored at all is written even when it equals the
// default, since readers may document defaults of their own.
// The file holds text, so a value read from it is a string; one written by
// this program in this run keeps its type.
void setIfChanged(QSettings& settings, const SettingKey& key, const QVariant& value) {
  // A key that is not stored gives an invalid variant, which keeps it apart from a stored empty
  // text.
  const QVariant stored = settings.value(key.path());
  // A stored text "5" and a new number 5 count as equal. Other types are written again: an
  // unquoted comma in the file makes QSettings return a string list, and a list of several items
  // converts to an empty string, which would wrongly match an empty new value.
  const bool asText = stored.typeId() == QMetaType::QString || stored.typeId() == value.typeId();
  if (stored.isValid() && asText && stored.toString() == value.toString()) return;
  settings.setValue(key.path(), value);
}

}  // namespace

QString SettingKey::path() const {
  // QSettings takes the slash as the group separator, so "Window/WinPos1" is the entry WinPos1
  // under [Window].
  return QString::fromLatin1(section) + QLatin1Char('/') + QString::fromLatin1(name);
}

// The span refers to a constant table that lasts for the whole run, so callers may keep the
// pointers.
std::span<const SettingKey* const> allSettings() { return kTable; }

const SettingKey* lastFolderKey(const QString& extension) {
  // Accepts ".DXF" and "dxf" alike; an extension without a key gives null, which the caller has to
  // check.
  const QString name = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
  for (const SettingKey& key : kFolderKeys) {
    if (name.compare(QLatin1String(key.name), Qt::CaseInsensitive) == 0) return &key;
  }
  return nullptr;
}


// Both parts must match exactly, upper and lower case included, unlike in lastFolderKey. An
// unknown pair gives null.
const SettingKey* findSetting(const QString& section, const QString& name) {
  for (const SettingKey* key : kTable) {
    if (section == QLatin1String(key->section) && name == QLatin1String(key->name)) return key;
  }
  return nullptr;
}

const SettingKey& winPosKey(int n) {
  // The numbers start at 1. The assertion is gone in release builds and the array index is not
  // checked, so the caller must keep to the range.
  Q_ASSERT(n >= 1 && n <= 6);
  return kWindowKeys[n - 1];
}
const SettingKey& winPosXKey(int n) {
  Q_ASSERT(n >= 1 && n <= 6);
  // The X keys start at index 6: n = 2 gives index 7, WinPos2_X.
  return kWindowKeys[6 + n - 1];
}
const SettingKey& winPosYKey(int n) {
  Q_ASSERT(n >= 1 && n <= 6);
  // The Y keys start at index 12: n = 2 gives index 13, WinPos2_Y.
  return kWindowKeys[12 + n - 1];
}

const SettingKey& recentFileKey(int n) {
  Q_ASSERT(n >= 1 && n <= static_cast<int>(kRecentFileKeys.size()));
  return kRecentFileKeys[n - 1];
}

int readInt(const SettingKey& key, std::optional<int> defaultOverride) {
  Q_ASSERT(key.type == SettingType::Int);
  // A default given by the caller goes before the key's own default text.
  const int fallback = defaultOverride.value_or(QByteArray(key.defaultText).toInt());
  bool ok = false;
  // A missing value and a text that is no number both leave ok false, so both give the fallback.
  const int value = store().value(key.path()).toInt(&ok);
  return ok ? value : fallback;
}

QString readString(const SettingKey& key, std::optional<QString> defaultOverride) {
  Q_ASSERT(key.type == SettingType::String);
  const QVariant value = store().value(key.path());
  // Only a missing entry takes the default; a stored empty text is returned as it is.
  if (!value.isValid()) return defaultOverride.value_or(QString::fromLatin1(key.defaultText));
  return value.toString();
}

void writeInt(const SettingKey& key, int value) {
  Q_ASSERT(key.type == SettingType::Int);
  QSettings settings = store();
  setIfChanged(settings, key, value);
}

void writeString(const SettingKey& key, const QString& value) {
  Q_ASSERT(key.type == SettingType::String);
  QSettings settings = store();
  setIfChanged(settings, key, value);
}

void writeStrings(const std::vector<std::pair<const SettingKey*, QString>>& values) {
  // One store serves all values, so the file is read and saved once for the batch instead of once
  // per value. The key pointers must not be null.
  QSettings settings = store();
  for (const auto& [key, value] : values) {
    Q_ASSERT(key->type == SettingType::String);
    setIfChanged(settings, *key, value);
  }
}

// Tells a missing value from one that equals the default, which the read functions cannot.
bool isStored(const SettingKey& key) { return store().contains(key.path()); }

}  // namespace platform
