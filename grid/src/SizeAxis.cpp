#include "grid/SizeAxis.h"

#include <algorithm>

namespace grid {

namespace {
constexpr int lowBit(int k) { return k & -k; }
}  // namespace

int SizeAxis::Size(int i) const {
  if (i < 0 || i >= Count()) return -1;
  return m_sizes[static_cast<size_t>(i)];
}

void SizeAxis::SetSize(int i, int size) {
  if (i < 0 || i >= Count()) return;
  const int delta = size - m_sizes[static_cast<size_t>(i)];
  m_sizes[static_cast<size_t>(i)] = size;
  if (m_dirty || delta == 0) return;
  for (int k = i + 1; k <= Count(); k += lowBit(k)) m_tree[static_cast<size_t>(k)] += delta;
}

void SizeAxis::SetSizes(int first, const std::vector<int>& sizes) {
  for (size_t k = 0; k < sizes.size(); ++k) {
    const int i = first + static_cast<int>(k);
    if (i >= 0 && i < Count()) m_sizes[static_cast<size_t>(i)] = sizes[k];
  }
  if (!sizes.empty()) m_dirty = true;
}

void SizeAxis::Resize(int count, int newSize) {
  count = std::max(count, 0);
  if (count < Count()) {
    m_sizes.resize(static_cast<size_t>(count));
    // Entries of the tree only cover entries at or before their own index,
    // so cutting the end keeps the rest exact.
    if (!m_dirty) m_tree.resize(static_cast<size_t>(count) + 1);
    return;
  }
  m_sizes.reserve(static_cast<size_t>(count));
  while (Count() < count) Append(newSize);
}

void SizeAxis::Append(int size) {
  m_sizes.push_back(size);
  if (m_dirty) return;
  const int k = Count();
  // The new tree entry covers (k - lowbit(k), k]: the new size plus the sizes
  // already summed in that span.
  m_tree.push_back(size + Prefix(k - 1) - Prefix(k - lowBit(k)));
}

void SizeAxis::Insert(int i, int size) {
  i = std::clamp(i, 0, Count());
  if (i == Count()) {
    Append(size);
    return;
  }
  m_sizes.insert(m_sizes.begin() + i, size);
  m_dirty = true;
}

void SizeAxis::Erase(int i) {
  if (i < 0 || i >= Count()) return;
  if (i == Count() - 1) {
    Resize(i, 0);
    return;
  }
  m_sizes.erase(m_sizes.begin() + i);
  m_dirty = true;
}

void SizeAxis::Clear() {
  m_sizes.clear();
  m_tree.assign(1, 0);
  m_dirty = false;
}

std::int64_t SizeAxis::Prefix(int i) const {
  EnsureSums();
  i = std::clamp(i, 0, Count());
  std::int64_t sum = 0;
  for (int k = i; k > 0; k -= lowBit(k)) sum += m_tree[static_cast<size_t>(k)];
  return sum;
}

int SizeAxis::FirstPrefixAbove(std::int64_t target) const {
  EnsureSums();
  if (target < 0) return 0;
  // Descend to the largest p whose prefix is still <= target.
  int p = 0;
  std::int64_t sum = 0;
  int step = 1;
  while (step * 2 <= Count()) step *= 2;
  for (; step > 0; step /= 2) {
    const int next = p + step;
    if (next <= Count() && sum + m_tree[static_cast<size_t>(next)] <= target) {
      p = next;
      sum += m_tree[static_cast<size_t>(next)];
    }
  }
  return p + 1;  // Count() + 1 when even the whole sum is <= target
}

void SizeAxis::Rebuild() const {
  const int n = Count();
  m_tree.assign(static_cast<size_t>(n) + 1, 0);
  for (int k = 1; k <= n; ++k) {
    m_tree[static_cast<size_t>(k)] += m_sizes[static_cast<size_t>(k - 1)];
    const int parent = k + lowBit(k);
    if (parent <= n) m_tree[static_cast<size_t>(parent)] += m_tree[static_cast<size_t>(k)];
  }
  m_dirty = false;
}

}  // namespace grid
