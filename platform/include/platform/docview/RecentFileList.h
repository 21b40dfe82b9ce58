#pragma once
// The list of recently used files, newest first, kept in the settings store
// (section "Recent File List", File1 .. FileN) and written on every change.

#include <QString>
#include <QStringList>

namespace platform {

class RecentFileList {
 public:
  static constexpr int kMaxSize = 10;

  explicit RecentFileList(int size = kMaxSize);

  void ReadList();
  void WriteList() const;

  // Puts the file at the top (moving it when it is already listed).
  void Add(const QString& path);
  void Remove(int index);
  const QStringList& files() const { return m_files; }
  int size() const { return m_size; }

 private:
  int m_size;
  QStringList m_files;
};

}  // namespace platform
