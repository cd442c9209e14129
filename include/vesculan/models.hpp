#pragma once
// Models fitted to experimental transiograms: a continuous-lag Markov chain (one rate matrix
// for all class pairs) and the basic models (one range per class pair).
//
// Lags h are in cell widths, rates per cell width. Classes are numbered 1..classCount. The
// fit minimises, over lags 1..maxLag and class pairs (i, j),
//   sum  fromPairs(i, lag) * (p_ij(lag) - model_ij(meanDistance(lag)))^2;
// lags where class i has no pairs take no part in row i. A failed fit throws vesculan::Error
// 6613 naming what is wrong (no lag with pairs, inconsistent data, bad options).
//
// This header includes nothing of the library's internals.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "vesculan/transiograms.hpp"

namespace vesculan {

// The experimental transiograms of one direction, as the fits take them.
struct TransiogramFitData {
  int classCount = 0;                // K, classes 1..K
  int lagCount = 0;                  // L, lags 1..L
  std::vector<double> probability;   // [from-1][to-1][lag-1]; NaN where fromPairs is 0
  std::vector<int64_t> fromPairs;    // [from-1][lag-1], the weights
  std::vector<double> meanDistance;  // [lag-1], in cell widths; NaN where the lag has no pair
  std::vector<double> proportions;   // [class-1]
};

enum class BasicModelKind { exponential, spherical, gaussian };

// The kinds' names: "exponential", "spherical", "gaussian"; and the kind of a name (empty for
// any other).
const char* basicModelName(BasicModelKind kind);
std::optional<BasicModelKind> basicModelKindNamed(std::string_view name);

struct FitOptions {
  // The direction of the transiograms to fit; TransiogramFitData holds one direction
  // already, so the TransiogramFitData overloads ignore it.
  int direction = 0;
  // The last lag that takes part (1..lagCount); all lags when empty.
  std::optional<int> maxLag;
  // Markov chain only: constrain the rates so that their stationary vector is the observed
  // proportions.
  bool fixProportions = false;
};

// T(h) = exp(R h), R with off-diagonal rates >= 0 and rows summing to 0.
class MarkovChainModel {
 public:
  // Made by fitMarkovChain: rates is R row by row (K x K), pairErrors the objective's
  // share per class pair, row by row.
  MarkovChainModel(int classCount, std::vector<double> rates, std::vector<double> pairErrors);

  int classCount() const { return classCount_; }
  double probability(int from, int to, double h) const;  // exp(R h)(from, to)
  std::vector<double> probabilities(double h) const;    // exp(R h), row by row
  double rate(int from, int to) const;                   // per cell width
  double meanLength(int k) const;                        // -1 / r_kk
  double embedded(int from, int to) const;  // r_ij / -r_ii (i != j), 0 on the diagonal
  double impliedProportion(int k) const;    // the stationary vector of R
  double error() const;                     // the weighted objective at the optimum
  double pairError(int from, int to) const;  // its share per class pair

 private:
  int classCount_;
  std::vector<double> rates_;
  std::vector<double> pairErrors_;
  std::vector<double> impliedProportions_;
};

// Per class pair, with p_j the proportion of class j and g the kind's curve of practical
// range a (g(a) = 0.95 for the exponential and the Gaussian, 1 for the spherical):
//   p_ii(h) = 1 - (1 - p_i) g(h / a_ii),  p_ij(h) = p_j g(h / a_ij).
// In each row, the entry towards the class of largest proportion other than i (the lowest
// such class on a tie) is 1 minus the others, so every row sums to 1; that entry has no
// range of its own.
class BasicModels {
 public:
  // Made by fitBasicModels; the vectors are row by row (K x K), closingClasses per row.
  BasicModels(BasicModelKind kind, int classCount, std::vector<double> proportions,
              std::vector<double> ranges, std::vector<int> closingClasses,
              std::vector<double> pairErrors, std::vector<char> leavingUnitInterval);

  BasicModelKind kind() const { return kind_; }
  int classCount() const { return classCount_; }
  double range(int from, int to) const;  // NaN for the row's closing entry
  int closingClass(int from) const;      // the class whose entry closes row `from`; 0 if none
  double proportion(int classCode) const;  // p_k, the class's proportion the models level off at
  double probability(int from, int to, double h) const;
  double error() const;
  double pairError(int from, int to) const;
  // Where the row closure makes the entry leave [0, 1] at one of the fitted lags.
  bool leavesUnitInterval(int from, int to) const;

 private:
  double curve(int from, int to, double h) const;

  BasicModelKind kind_;
  int classCount_;
  std::vector<double> proportions_;
  std::vector<double> ranges_;
  std::vector<int> closingClasses_;
  std::vector<double> pairErrors_;
  std::vector<char> leavingUnitInterval_;
};

MarkovChainModel fitMarkovChain(const TransiogramFitData& data, const FitOptions& options);
BasicModels fitBasicModels(const TransiogramFitData& data, BasicModelKind kind,
                           const FitOptions& options);

// The data of one direction of a result (options.direction, lags 1..options.maxLag), as the
// fits take them: probabilities (NaN without pairs), fromPairs as weights, mean distances,
// proportions. Throws Error for a direction or maximum lag the result does not hold.
TransiogramFitData fitDataOf(const Transiograms& result, const FitOptions& options);

// The fits of one direction of a result.
MarkovChainModel fitMarkovChain(const Transiograms& result, const FitOptions& options);
BasicModels fitBasicModels(const Transiograms& result, BasicModelKind kind,
                           const FitOptions& options);

}  // namespace vesculan
