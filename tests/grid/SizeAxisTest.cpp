/*
 * Checks SizeAxis, which keeps a row of sizes and answers questions about their running sums,
 * against a plain vector summed from scratch. Each random edit is made to both, and at intervals
 * the count, all prefixes and a spread of searches are compared. A second test covers indexes
 * outside the axis and an emptied axis. The two copies must get the same edits in the same order,
 * or the comparison means nothing.
 */
#include "grid/SizeAxis.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

using grid::SizeAxis;

namespace {

// The sums the axis must give, counted the slow way.
std::int64_t naivePrefix(const std::vector<int>& sizes, int i) {
  return std::accumulate(sizes.begin(), sizes.begin() + i, std::int64_t{0});
}

// Gives the smallest p whose first p sizes add up to more than target, or the count plus 1 if none
// do. Sizes 10, 0, 5 have the prefixes 0, 10, 10, 15: target 10 gives 3, target 15 gives 4, target
// -1 gives 0.
int naiveFirstAbove(const std::vector<int>& sizes, std::int64_t target) {
  for (int p = 0; p <= static_cast<int>(sizes.size()); ++p) {
    if (naivePrefix(sizes, p) > target) return p;
  }
  return static_cast<int>(sizes.size()) + 1;
}

void expectSame(const SizeAxis& axis, const std::vector<int>& sizes) {
  ASSERT_EQ(axis.Count(), static_cast<int>(sizes.size()));
  // Runs up to and including Count(), since the prefix there is the total.
  for (int i = 0; i <= axis.Count(); ++i) ASSERT_EQ(axis.Prefix(i), naivePrefix(sizes, i)) << "prefix " << i;
  const std::int64_t total = naivePrefix(sizes, static_cast<int>(sizes.size()));
  for (std::int64_t t = -1; t <= total + 1; t += 3) {
    ASSERT_EQ(axis.FirstPrefixAbove(t), naiveFirstAbove(sizes, t)) << "target " << t;
  }
}

}  // namespace

TEST(SizeAxis, RandomEditsKeepTheSumsExact) {
  // The fixed seed repeats the same edits on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  SizeAxis axis;
  std::vector<int> sizes;
  for (int step = 0; step < 400; ++step) {
    const int size = static_cast<int>(random() % 25);  // zero sizes included: hidden rows
    const int count = static_cast<int>(sizes.size());
    switch (random() % 6) {
      case 0:
        axis.Append(size);
        sizes.push_back(size);
        break;
      case 1: {
        // The place may equal count, which inserts at the end.
        const int at = count == 0 ? 0 : static_cast<int>(random() % (count + 1));
        axis.Insert(at, size);
        sizes.insert(sizes.begin() + at, size);
        break;
      }
      case 2:
        if (count > 0) {
          const int at = static_cast<int>(random() % count);
          axis.Erase(at);
          sizes.erase(sizes.begin() + at);
        }
        break;
      case 3:
        if (count > 0) {
          const int at = static_cast<int>(random() % count);
          axis.SetSize(at, size);
          sizes[static_cast<size_t>(at)] = size;
        }
        break;
      case 4: {
        // From 0 to 39, so the axis both shrinks and grows, down to empty at times; added entries
        // get the given size.
        const int newCount = static_cast<int>(random() % 40);
        axis.Resize(newCount, size);
        sizes.resize(static_cast<size_t>(newCount), size);
        break;
      }
      default:
        break;
    }
    if (step % 20 == 0) expectSame(axis, sizes);
  }
  expectSame(axis, sizes);
}

TEST(SizeAxis, OutsideAnswersMinusOneAndIgnoresWrites) {
  SizeAxis axis;
  axis.Resize(3, 10);
  EXPECT_EQ(axis.Size(-1), -1);
  EXPECT_EQ(axis.Size(3), -1);
  axis.SetSize(5, 99);
  EXPECT_EQ(axis.Total(), 30);
  axis.Clear();
  EXPECT_EQ(axis.Count(), 0);
  EXPECT_EQ(axis.Total(), 0);
  // The empty axis has the single prefix 0, which is not above 0, so the answer is count plus 1.
  EXPECT_EQ(axis.FirstPrefixAbove(0), 1);
}
