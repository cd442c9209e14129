// The fits' data taken from a result of the library.

#include <cmath>
#include <limits>
#include <string>

#include "fitting/fit_refusal.hpp"
#include "vesculan/models.hpp"

namespace vesculan {

// Copies one direction of a result into the flat arrays the fits read, after checking the
// direction and the lag limit. Directions count from 0, classes and lags from 1.
TransiogramFitData fitDataOf(const Transiograms& result, const FitOptions& options) {
  if (options.direction < 0 || options.direction >= result.directionCount()) {
    refuseFit("no direction " + std::to_string(options.direction) + ": the result holds " +
              std::to_string(result.directionCount()));
  }
  // Without a limit all lags are taken. The check below then also refuses a result that holds no
  // lags, and it runs before lagCount sizes any array.
  const int lagCount = options.maxLag ? *options.maxLag : result.lagCount();
  if (lagCount < 1 || lagCount > result.lagCount()) {
    refuseFit("a maximum lag of " + std::to_string(lagCount) + ": the result holds lags 1 to " +
              std::to_string(result.lagCount()));
  }
  const int classes = result.classCount();
  const int direction = options.direction;
  TransiogramFitData data;
  data.classCount = classes;
  data.lagCount = lagCount;
  data.probability.resize(static_cast<size_t>(classes) * classes * lagCount);
  data.fromPairs.resize(static_cast<size_t>(classes) * lagCount);
  data.meanDistance.resize(static_cast<size_t>(lagCount));
  data.proportions.resize(static_cast<size_t>(classes));
  for (int from = 1; from <= classes; ++from) {
    data.proportions[static_cast<size_t>(from - 1)] = result.proportion(from);
    for (int lag = 1; lag <= lagCount; ++lag) {
      // Lags run fastest within a class: with 10 lags, class 2 at lag 4 is element 13.
      data.fromPairs[static_cast<size_t>(from - 1) * lagCount + (lag - 1)] =
          result.fromPairs(from, lag, direction);
      for (int to = 1; to <= classes; ++to) {
        const std::optional<double> probability = result.probability(from, to, lag, direction);
        // Ordered by from, then to, then lag: with 3 classes and 10 lags, the pair 2 to 3 at lag 4
        // is element (1 * 3 + 2) * 10 + 3 = 53. A missing probability becomes NaN, which keeps it
        // distinct from an observed 0.
        data.probability[(static_cast<size_t>(from - 1) * classes + (to - 1)) * lagCount +
                         (lag - 1)] =
            probability ? *probability : std::numeric_limits<double>::quiet_NaN();
      }
    }
  }
  for (int lag = 1; lag <= lagCount; ++lag) {
    data.meanDistance[static_cast<size_t>(lag - 1)] = result.meanDistance(lag, direction);
  }
  return data;
}

MarkovChainModel fitMarkovChain(const Transiograms& result, const FitOptions& options) {
  // The options are used twice: fitDataOf reads the direction and maximum lag, and the fit
  // receives the whole set again.
  return fitMarkovChain(fitDataOf(result, options), options);
}

BasicModels fitBasicModels(const Transiograms& result, BasicModelKind kind,
                           const FitOptions& options) {
  return fitBasicModels(fitDataOf(result, options), kind, options);
}

}  // namespace vesculan
