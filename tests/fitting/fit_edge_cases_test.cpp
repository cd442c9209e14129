// Data the fits must take although parts are missing, and the data they refuse; for both
// kinds of model.

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fitting/transiogram_examples.hpp"
#include "vesculan/models.hpp"

namespace vesculan {
namespace {

const Eigen::MatrixXd& threeClassRates() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid and
  // every test compares against the same rates.
  static const Eigen::MatrixXd rates =
      examples::rateMatrixOf({5, 12, 25}, {{0, 0.6, 0.4}, {0.5, 0, 0.5}, {0.3, 0.7, 0}});
  return rates;
}

// Checks what must hold however well the models fit: finite values, and rows that sum to one at
// distances including 0.5, between whole lags. It returns void because ASSERT_TRUE needs that; a
// failed assertion leaves this helper, while the calling test continues.
void expectFiniteRowsSummingToOne(const MarkovChainModel& markov, const BasicModels& basic) {
  const int classes = markov.classCount();
  for (double h : {0.5, 1.0, 3.0, 20.0}) {
    for (int from = 1; from <= classes; ++from) {
      double markovSum = 0.0, basicSum = 0.0;
      for (int to = 1; to <= classes; ++to) {
        const double markovValue = markov.probability(from, to, h);
        const double basicValue = basic.probability(from, to, h);
        ASSERT_TRUE(std::isfinite(markovValue) && std::isfinite(basicValue)) << from << " " << to;
        markovSum += markovValue;
        basicSum += basicValue;
      }
      EXPECT_NEAR(markovSum, 1.0, 1e-12);
      EXPECT_NEAR(basicSum, 1.0, 1e-12);
    }
  }
  EXPECT_TRUE(std::isfinite(markov.error()) && std::isfinite(basic.error()));
}

TEST(FitEdgeCases, ClassesWithoutPairsAtSomeLags) {
  // The data follow the chain exactly, so the lags that remain, 6 to 40 for class 2 and 1 to 11
  // for class 3, must still give back its rates within 1e-6.
  TransiogramFitData data = examples::markovTransiograms(threeClassRates(), 40);
  examples::removePairs(data, 2, 1, 5);    // the first lags
  examples::removePairs(data, 3, 12, 40);  // the last lags
  const MarkovChainModel markov = fitMarkovChain(data, FitOptions{});
  for (int from = 1; from <= 3; ++from)
    for (int to = 1; to <= 3; ++to)
      EXPECT_NEAR(markov.rate(from, to), threeClassRates()(from - 1, to - 1), 1e-6);
  // The basic models are another family of curves than the chain behind the data, so there are no
  // known ranges to compare; only the general rules are checked.
  const BasicModels basic = fitBasicModels(data, BasicModelKind::exponential, FitOptions{});
  expectFiniteRowsSummingToOne(markov, basic);
}

TEST(FitEdgeCases, ClassPresentInOneCellOnly) {
  // A 60 x 60 map of three classes with one cell of a fourth: its row has one pair or two
  // per lag, never towards itself.
  const int side = 60;
  std::vector<int> map = examples::markovRowMap(threeClassRates(), side, side, 11);
  // Row 30 and column 20 counted from zero, index 1820; the cell has neighbours on every side.
  map[30 * side + 20] = 4;
  const TransiogramFitData data = examples::eastTransiograms(map, side, side, 4, 20);
  // Pair counts lie class by class, 20 lags each, so index 60 is class 4 at lag 1. A single pair
  // confirms that the map holds the rare class just once before the fits are judged.
  ASSERT_EQ(data.fromPairs[3 * 20 + 0], 1);
  const MarkovChainModel markov = fitMarkovChain(data, FitOptions{});
  EXPECT_LT(markov.meanLength(4), 1.0);  // class 4 is gone by the next cell
  for (const BasicModelKind kind :
       {BasicModelKind::exponential, BasicModelKind::spherical, BasicModelKind::gaussian}) {
    const BasicModels basic = fitBasicModels(data, kind, FitOptions{});
    expectFiniteRowsSummingToOne(markov, basic);
    EXPECT_LT(basic.probability(4, 4, 1.0), 0.05);
  }
}

// With one class there is nothing to change into: the rate is zero, the row's own entry has to be
// its closing one, and both fits match the constant 1 without error. Hence the exact comparisons.
TEST(FitEdgeCases, OneClassOnly) {
  const TransiogramFitData data =
      examples::exactTransiograms(1, 5, {1.0}, [](int, int, double) { return 1.0; });
  const MarkovChainModel markov = fitMarkovChain(data, FitOptions{});
  EXPECT_EQ(markov.rate(1, 1), 0.0);
  EXPECT_EQ(markov.impliedProportion(1), 1.0);
  const BasicModels basic = fitBasicModels(data, BasicModelKind::gaussian, FitOptions{});
  EXPECT_EQ(basic.closingClass(1), 1);
  expectFiniteRowsSummingToOne(markov, basic);
  EXPECT_EQ(markov.error() + basic.error(), 0.0);
}

TEST(FitEdgeCases, RefusesDataItCannotFit) {
  struct Refusal {
    std::string name;
    TransiogramFitData data;
    FitOptions options;
    std::string message;
  };
  // Each case below damages a copy of this accepted data, or its options, in one respect, so the
  // expected message can be tied to that cause.
  const TransiogramFitData good = examples::markovTransiograms(threeClassRates(), 10);
  TransiogramFitData noPairs = good;
  for (int from = 1; from <= 3; ++from) examples::removePairs(noPairs, from, 1, 10);
  // The distances go as well, since a lag without pairs has none to average.
  noPairs.meanDistance.assign(10, std::nan(""));
  TransiogramFitData noPairsUpToMaxLag = good;
  // Lags 5 to 10 keep their pairs, so it is the maxLag of 4 that leaves nothing to fit.
  for (int from = 1; from <= 3; ++from) examples::removePairs(noPairsUpToMaxLag, from, 1, 4);
  TransiogramFitData shortDistances = good;
  shortDistances.meanDistance.pop_back();
  TransiogramFitData lostDistance = good;
  // Index 3 is lag 4, the lag named in the expected message; its pairs are still there.
  lostDistance.meanDistance[3] = std::nan("");
  FitOptions upToFour;
  upToFour.maxLag = 4;
  FitOptions beyondTheLags;
  beyondTheLags.maxLag = 11;
  const std::vector<Refusal> refusals = {
      {"no lag has pairs", noPairs, {}, "no lag from 1 to 10 has any pair"},
      {"no lag up to maxLag has pairs", noPairsUpToMaxLag, upToFour, "no lag from 1 to 4 has any pair"},
      {"maxLag beyond the lags", good, beyondTheLags, "maxLag 11 is outside the lags 1 to 10"},
      {"sizes disagree", shortDistances, {}, "the mean distances must hold lagCount values"},
      {"a lag with pairs has no distance", lostDistance, {}, "lag 4 has pairs but no positive mean distance"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    // Both kinds of model run on every case and must refuse it with the same words.
    for (int model = 0; model < 2; ++model) {
      try {
        if (model == 0)
          fitMarkovChain(refusal.data, refusal.options);
        else
          fitBasicModels(refusal.data, BasicModelKind::spherical, refusal.options);
        ADD_FAILURE() << "not refused";
      } catch (const std::runtime_error& error) {
        // A substring is enough, so the message may carry more around it. An exception not derived
        // from std::runtime_error would escape the catch and fail the test.
        EXPECT_NE(std::string(error.what()).find(refusal.message), std::string::npos) << error.what();
      }
    }
  }
}

}  // namespace
}  // namespace vesculan
