#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fitting/transiogram_examples.hpp"
#include "vesculan/models.hpp"

namespace vesculan {
namespace {

// The curves written out once more, apart from the library's.
double curveOf(BasicModelKind kind, double h, double a) {
  switch (kind) {
    case BasicModelKind::exponential:
      return 1.0 - std::exp(-3.0 * h / a);
    case BasicModelKind::gaussian:
      return 1.0 - std::exp(-3.0 * h * h / (a * a));
    case BasicModelKind::spherical:
      return h < a ? 1.5 * h / a - 0.5 * std::pow(h / a, 3) : 1.0;
  }
  return NAN;
}

const std::vector<double> kProportions = {0.1, 0.2, 0.3, 0.4};
// The class closing each row: the largest proportion other than the row's own.
const std::vector<int> kClosing = {4, 4, 4, 3};
// Ranges per pair; the closing entries have none. Auto ranges are the shortest, so the
// closing entry stays in [0, 1].
const std::vector<std::vector<double>> kRanges = {
    {6, 9, 14, NAN}, {11, 5, 8, NAN}, {13, 10, 7, NAN}, {9, 12, NAN, 8}};

double exactModel(BasicModelKind kind, int from, int to, double h) {
  auto entry = [&](int j) {
    const double g = curveOf(kind, h, kRanges[from - 1][j - 1]);
    return j == from ? 1.0 - (1.0 - kProportions[from - 1]) * g : kProportions[j - 1] * g;
  };
  if (to != kClosing[from - 1]) return entry(to);
  double others = 0.0;
  for (int j = 1; j <= 4; ++j)
    if (j != to) others += entry(j);
  return 1.0 - others;
}

TEST(BasicModelsFit, RecoversTheRangesOfExactTransiograms) {
  for (const auto& [kind, name] : {std::pair{BasicModelKind::exponential, "exponential"},
                                   std::pair{BasicModelKind::spherical, "spherical"},
                                   std::pair{BasicModelKind::gaussian, "gaussian"}}) {
    SCOPED_TRACE(name);
    const TransiogramFitData data = examples::exactTransiograms(
        4, 40, kProportions, [kind](int from, int to, double h) { return exactModel(kind, from, to, h); });
    const BasicModels models = fitBasicModels(data, kind, FitOptions{});
    ASSERT_EQ(models.kind(), kind);
    for (int from = 1; from <= 4; ++from) {
      EXPECT_EQ(models.closingClass(from), kClosing[from - 1]);
      for (int to = 1; to <= 4; ++to) {
        const double expected = kRanges[from - 1][to - 1];
        if (std::isnan(expected)) {
          EXPECT_TRUE(std::isnan(models.range(from, to)));
        } else {
          EXPECT_NEAR(models.range(from, to), expected, 1e-6 * expected) << from << " to " << to;
        }
        EXPECT_FALSE(models.leavesUnitInterval(from, to));
        EXPECT_NEAR(models.probability(from, to, 2.3), exactModel(kind, from, to, 2.3), 1e-9);
      }
      for (int lag = 1; lag <= 100; ++lag) {
        double sum = 0.0;
        for (int to = 1; to <= 4; ++to) sum += models.probability(from, to, lag);
        EXPECT_NEAR(sum, 1.0, 1e-12) << "row " << from << " at lag " << lag;
      }
    }
    EXPECT_LT(models.error(), 1e-12);
  }
}

TEST(BasicModelsFit, ReportsAClosingEntryThatLeavesTheUnitInterval) {
  // Row 1 falls slowly towards itself and rises fast towards class 2, so 1 minus the
  // others, the entry towards class 3, turns negative at the first lags.
  const std::vector<double> proportions = {0.2, 0.3, 0.5};
  const TransiogramFitData data =
      examples::exactTransiograms(3, 40, proportions, [&](int from, int to, double h) {
        if (from != 1) return from == to ? 1.0 : 0.0;
        if (to == 1) return 1.0 - 0.8 * curveOf(BasicModelKind::exponential, h, 200);
        if (to == 2) return 0.3 * curveOf(BasicModelKind::exponential, h, 1);
        return 0.5 * curveOf(BasicModelKind::exponential, h, 200);
      });
  const BasicModels models = fitBasicModels(data, BasicModelKind::exponential, FitOptions{});
  ASSERT_EQ(models.closingClass(1), 3);
  EXPECT_TRUE(models.leavesUnitInterval(1, 3));
  EXPECT_LT(models.probability(1, 3, 1.0), 0.0);
  EXPECT_FALSE(models.leavesUnitInterval(1, 1));
  EXPECT_FALSE(models.leavesUnitInterval(1, 2));
}

TEST(BasicModelsFit, FlagsTheRangesThatStopAtABoundOfTheSearch) {
  // Row 1: towards itself flat at its proportion from the first lag (the shortest range
  // searched), towards class 2 still rising at the last lag (the longest); towards class 3
  // the row's closing entry. The other rows have ranges the data settle.
  const std::vector<double> proportions = {0.2, 0.3, 0.5};
  const auto linear = [](double h) { return std::min(1.0, h / 1e9); };
  const TransiogramFitData data =
      examples::exactTransiograms(3, 30, proportions, [&](int from, int to, double h) {
        const double g = curveOf(BasicModelKind::exponential, h, 8.0 + 3.0 * from + to);
        if (from == 1) {
          if (to == 1) return 0.2;
          if (to == 2) return 0.3 * linear(h);
          return 1.0 - 0.2 - 0.3 * linear(h);
        }
        return from == to ? 1.0 - (1.0 - proportions[from - 1]) * g : proportions[to - 1] * g;
      });
  const BasicModels models = fitBasicModels(data, BasicModelKind::exponential, FitOptions{});
  ASSERT_EQ(models.closingClass(1), 3);
  struct Case {
    int from, to;
    bool atBound;
  };
  for (const Case& pair : {Case{1, 1, true}, Case{1, 2, true}, Case{1, 3, false},
                           Case{2, 1, false}, Case{2, 2, false}, Case{3, 1, false},
                           Case{3, 3, false}}) {
    EXPECT_EQ(models.atBound(pair.from, pair.to), pair.atBound) << pair.from << " to " << pair.to;
  }
  // The flat entry at the shortest range searched, the rising one at the longest.
  EXPECT_LT(models.range(1, 1), data.meanDistance.front());
  EXPECT_GT(models.range(1, 2), data.meanDistance.back());
}

}  // namespace
}  // namespace vesculan

namespace vesculan {
namespace {

TEST(BasicModelNames, NameEachKindAndReadTheNameBack) {
  for (const BasicModelKind kind :
       {BasicModelKind::exponential, BasicModelKind::spherical, BasicModelKind::gaussian}) {
    EXPECT_EQ(basicModelKindNamed(basicModelName(kind)), kind) << basicModelName(kind);
  }
  EXPECT_STREQ(basicModelName(BasicModelKind::gaussian), "gaussian");
  EXPECT_EQ(basicModelKindNamed("markov"), std::nullopt);
  EXPECT_EQ(basicModelKindNamed("Spherical"), std::nullopt);
}

}  // namespace
}  // namespace vesculan
