#pragma once
// The sizes of one axis of the grid (row heights or column widths) with their
// running sums, so that a pixel position maps to a row, and a row to its
// position, in logarithmic time however many rows there are. Appending and
// removing at the end, and changing one size, keep the sums current; an
// insertion or removal in the middle rebuilds them on the next question.

#include <cstdint>
#include <vector>

namespace grid {

class SizeAxis {
 public:
  int Count() const { return static_cast<int>(m_sizes.size()); }
  // Size of entry i; -1 outside.
  int Size(int i) const;
  void SetSize(int i, int size);
  // Sizes of entries first, first + 1, ... at once (entries outside are
  // left out); the sums are rebuilt on the next question, in one pass.
  void SetSizes(int first, const std::vector<int>& sizes);

  // Grows with entries of newSize or shrinks from the end.
  void Resize(int count, int newSize);
  void Append(int size);
  void Insert(int i, int size);
  void Erase(int i);
  void Clear();

  // Sum of the sizes of entries [0, i); i is clamped to [0, Count()].
  std::int64_t Prefix(int i) const;
  std::int64_t Total() const { return Prefix(Count()); }
  // Sum of the sizes of entries [from, to).
  std::int64_t Sum(int from, int to) const { return to <= from ? 0 : Prefix(to) - Prefix(from); }
  // Smallest p in [0, Count()] with Prefix(p) > target; Count() + 1 when none.
  int FirstPrefixAbove(std::int64_t target) const;
  // Smallest p in [0, Count()] with Prefix(p) >= target; Count() + 1 when none.
  int FirstPrefixAtLeast(std::int64_t target) const { return FirstPrefixAbove(target - 1); }

 private:
  void Rebuild() const;
  void EnsureSums() const {
    if (m_dirty) Rebuild();
  }

  std::vector<int> m_sizes;
  // Fenwick tree over m_sizes, 1-based: m_tree[k] sums (k - lowbit(k), k].
  mutable std::vector<std::int64_t> m_tree{0};
  mutable bool m_dirty = false;
};

}  // namespace grid
