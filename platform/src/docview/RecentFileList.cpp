#include "platform/docview/RecentFileList.h"

#include "platform/Settings.h"

#include <QFileInfo>

#include <algorithm>

namespace platform {

RecentFileList::RecentFileList(int size) : m_size(std::clamp(size, 0, kMaxSize)) {}

void RecentFileList::ReadList() {
  m_files.clear();
  for (int n = 1; n <= m_size; ++n) {
    const QString path = readString(recentFileKey(n));
    if (!path.isEmpty() && !m_files.contains(path)) m_files << path;
  }
}

void RecentFileList::WriteList() const {
  // In one go: every file opened rewrites the list, and the store is saved
  // (and synced to disk) once per write.
  std::vector<std::pair<const SettingKey*, QString>> values;
  for (int n = 1; n <= kMaxSize; ++n) values.emplace_back(&recentFileKey(n), n <= m_files.size() ? m_files[n - 1] : QString());
  writeStrings(values);
}

void RecentFileList::Add(const QString& path) {
  if (m_size == 0 || path.isEmpty()) return;
  const QString absolute = QFileInfo(path).absoluteFilePath();
  m_files.removeAll(absolute);
  m_files.prepend(absolute);
  while (m_files.size() > m_size) m_files.removeLast();
  WriteList();
}

void RecentFileList::Remove(int index) {
  if (index < 0 || index >= m_files.size()) return;
  m_files.removeAt(index);
  WriteList();
}

}  // namespace platform
