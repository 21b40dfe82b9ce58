#pragma once
// The per-user settings store ("registry"): company "Velnora GmbH",
// application "Kalvorin", sections Settings and Window. Every value the system
// keeps is a row of one table with its type and default; all reads and writes
// go through that table, so a value can never be read with two defaults by
// accident.

#include <QString>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>
#include <span>

namespace platform {

enum class SettingType { Int, String };

struct SettingKey {
  const char* section;
  const char* name;
  SettingType type;
  const char* defaultText;  // the default as text ("2", "COM1", "")

  QString path() const;
};

// Every value the system keeps.
std::span<const SettingKey* const> allSettings();

// Looks a value up by section and name; nullptr for a value not in the table.
const SettingKey* findSetting(const QString& section, const QString& name);

// Named keys for the values the code reads.
namespace settings {
inline constexpr SettingKey StrgType{"Settings", "StrgType", SettingType::Int, "2"};
inline constexpr SettingKey StrgAddr{"Settings", "StrgAddr", SettingType::String, "0"};
inline constexpr SettingKey Language{"Settings", "Language", SettingType::Int, "0"};
inline constexpr SettingKey GetComment{"Settings", "GetComment", SettingType::Int, "0"};
inline constexpr SettingKey IsEthernet{"Settings", "IsEthernet", SettingType::Int, "0"};
inline constexpr SettingKey ActiveCom{"Settings", "ActiveCom", SettingType::String, "COM1"};
inline constexpr SettingKey ComParameter{"Settings", "ComParameter", SettingType::String, "115200, n, 8, 1"};
inline constexpr SettingKey Interval{"Settings", "Interval", SettingType::Int, "250"};
inline constexpr SettingKey WithChkSum{"Settings", "WithChkSum", SettingType::Int, "0"};
inline constexpr SettingKey IpAddressStrg{"Settings", "IP-Address-STRG", SettingType::String, "127.0.0.1"};
inline constexpr SettingKey PortStrg{"Settings", "Port-STRG", SettingType::String, "22222"};
inline constexpr SettingKey IpAddress{"Settings", "IP-Address", SettingType::String, "127.0.0.1"};
inline constexpr SettingKey Port{"Settings", "Port", SettingType::String, "22222"};
inline constexpr SettingKey FontName{"Settings", "FontName", SettingType::String, "Consolas"};
inline constexpr SettingKey FontSize{"Settings", "FontSize", SettingType::Int, "100"};
inline constexpr SettingKey WXPFontName{"Settings", "WXPFontName", SettingType::String, "Consolas"};
inline constexpr SettingKey WXPFontSize{"Settings", "WXPFontSize", SettingType::Int, "100"};
inline constexpr SettingKey WXPFontIsBold{"Settings", "WXPFontIsBold", SettingType::Int, "0"};
inline constexpr SettingKey WXPFontIsItalic{"Settings", "WXPFontIsItalic", SettingType::Int, "0"};
inline constexpr SettingKey WXPIndent{"Settings", "WXPIndent", SettingType::Int, "1"};
inline constexpr SettingKey WXPWhitespace{"Settings", "WXPWhitespace", SettingType::Int, "0"};
inline constexpr SettingKey MCScaleX{"Settings", "MCScaleX", SettingType::String, "2000"};
inline constexpr SettingKey MCScaleY{"Settings", "MCScaleY", SettingType::String, "1000"};
inline constexpr SettingKey ScaleX{"Settings", "ScaleX", SettingType::String, "2000"};
inline constexpr SettingKey ScaleY{"Settings", "ScaleY", SettingType::String, "1000"};
}  // namespace settings

// Window \ WinPos<n>, WinPos<n>_X, WinPos<n>_Y for n = 1..6.
const SettingKey& winPosKey(int n);
const SettingKey& winPosXKey(int n);
const SettingKey& winPosYKey(int n);

// Recent File List \ File<n> for n = 1..10: the recently used files.
const SettingKey& recentFileKey(int n);

// Folders \ <extension> (without the point): the folder last used for
// that kind of file (document types, text files, firmware, imports);
// Folders \ Open: the folder of the last file opened or saved of any kind.
// nullptr for an extension not in the table.
const SettingKey* lastFolderKey(const QString& extension);

// Typed access. A reader that documents another default than the table's
// (for example Language read as 1 by the parameter-name readers) passes it.
int readInt(const SettingKey& key, std::optional<int> defaultOverride = std::nullopt);
QString readString(const SettingKey& key,
                   std::optional<QString> defaultOverride = std::nullopt);
void writeInt(const SettingKey& key, int value);
void writeString(const SettingKey& key, const QString& value);
// Several strings written at once: the store is saved once, not per value.
void writeStrings(const std::vector<std::pair<const SettingKey*, QString>>& values);
bool isStored(const SettingKey& key);

// The organisation and application names of the store.
inline constexpr const char* kCompanyKey = "Velnora GmbH";
inline constexpr const char* kApplicationKey = "Kalvorin";

}  // namespace platform
