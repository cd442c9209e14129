/*
 * Checks that ExactSum gives the same double for every order of its terms and that whole sums can
 * be added to each other.
 */
#include "estimate/exact_sum.hpp"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace vesculan {
namespace {

// In doubles, 2^53 + 1 + 1 is 2^53 or 2^53 + 2 by the order of the additions.
TEST(ExactSum, IsTheSameInEveryOrderAndRoundedOnlyAtTheEnd) {
  std::vector<double> terms = {9007199254740992.0, 1.0, 1.0, 1.5, 2.25, 0.0, 1.0 + 0x1p-52};
  const double exact = 9007199254740992.0 + 6.0;  // 2^53 + 6.75 + 2^-52, rounded
  // next_permutation reaches every order only from the sorted one; with 1.0 present twice that
  // makes 7! / 2 = 2520 orders.
  std::sort(terms.begin(), terms.end());
  do {
    ExactSum sum;
    for (const double term : terms) sum.add(term);
    ASSERT_EQ(sum.value(), exact);
  } while (std::next_permutation(terms.begin(), terms.end()));

  ExactSum small;
  small.add(1.0 + 0x1p-52);
  small.add(1.5);
  ExactSum both;
  both.add(small);
  both.add(small);
  EXPECT_EQ(both.value(), 5.0 + 0x1p-51);
}

}  // namespace
}  // namespace vesculan
