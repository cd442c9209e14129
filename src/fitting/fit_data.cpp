/*
 * Turns the transiogram arrays, in which the lag varies fastest, into arrays grouped by lag, so
 * that a fit can walk lag by lag through FittedLags. checkSizes runs first, since the indexing in
 * selectFittedLags relies on the sizes it has compared. Each lag is then scanned for pairs,
 * dropped if it has none, and otherwise validated and appended, so positions in the result can
 * differ from lag numbers.
 */
#include "fitting/fit_data.hpp"

#include <cmath>
#include <string>

#include "fitting/fit_refusal.hpp"

namespace vesculan {
namespace {

void checkSizes(const TransiogramFitData& data) {
  if (data.classCount < 1) refuseFit("the class count must be at least 1");
  if (data.lagCount < 0) refuseFit("the lag count must not be negative");
  const size_t classes = static_cast<size_t>(data.classCount);
  const size_t lags = static_cast<size_t>(data.lagCount);
  if (data.probability.size() != classes * classes * lags)
    refuseFit("the probabilities must hold classCount x classCount x lagCount values");
  if (data.fromPairs.size() != classes * lags)
    refuseFit("the pair counts must hold classCount x lagCount values");
  if (data.meanDistance.size() != lags)
    refuseFit("the mean distances must hold lagCount values");
  if (data.proportions.size() != classes)
    refuseFit("the proportions must hold classCount values");
  // The negated test also refuses NaN, for which both comparisons are false.
  for (double proportion : data.proportions)
    if (!(proportion >= 0.0 && proportion <= 1.0))
      refuseFit("every class proportion must lie in 0 to 1");
}

}  // namespace

FittedLags selectFittedLags(const TransiogramFitData& data, const FitOptions& options) {
  checkSizes(data);
  // Without maxLag every lag is considered. A lagCount of 0 then skips the loop and ends in the
  // refusal for having nothing to fit.
  const int lastLag = options.maxLag.value_or(data.lagCount);
  if (options.maxLag && (lastLag < 1 || lastLag > data.lagCount))
    refuseFit("maxLag " + std::to_string(lastLag) + " is outside the lags 1 to " +
              std::to_string(data.lagCount));
  const int classes = data.classCount;
  FittedLags fitted;
  fitted.classCount = classes;
  fitted.proportions = data.proportions;
  for (int lag = 1; lag <= lastLag; ++lag) {
    bool lagHasPairs = false;
    // This pass looks at every class before the lag can be skipped, so a negative count is refused
    // even where no class has pairs.
    for (int from = 1; from <= classes; ++from) {
      const int64_t pairs = data.fromPairs[static_cast<size_t>(from - 1) * data.lagCount + lag - 1];
      if (pairs < 0) refuseFit("a pair count is negative at lag " + std::to_string(lag));
      lagHasPairs = lagHasPairs || pairs > 0;
    }
    if (!lagHasPairs) continue;
    const double distance = data.meanDistance[lag - 1];
    // Checked only for lags that have pairs; an empty lag may carry any mean distance, NaN
    // included.
    if (!(distance > 0.0) || !std::isfinite(distance))
      refuseFit("lag " + std::to_string(lag) + " has pairs but no positive mean distance");
    fitted.lags.push_back(lag);
    fitted.distances.push_back(distance);
    for (int from = 1; from <= classes; ++from) {
      // With 10 lags, class 2 at lag 4 is read from 1 * 10 + 3 = 13.
      const int64_t pairs = data.fromPairs[static_cast<size_t>(from - 1) * data.lagCount + lag - 1];
      fitted.weights.push_back(static_cast<double>(pairs));
      for (int to = 1; to <= classes; ++to) {
        // With 3 classes and 10 lags, the entry from 2 to 3 at lag 4 is read from (1 * 3 + 2) * 10
        // + 3 = 53.
        const double p = data.probability[(static_cast<size_t>(from - 1) * classes + (to - 1)) *
                                              data.lagCount + lag - 1];
        if (pairs > 0 && !(p >= 0.0 && p <= 1.0))
          refuseFit("the probability from class " + std::to_string(from) + " to class " +
                    std::to_string(to) + " at lag " + std::to_string(lag) +
                    " is not in 0 to 1 although the class has pairs there");
        // A class without pairs at this lag may have NaN as its probability. Storing 0 keeps that
        // out of the sums, where the weight of 0 alone would not, as 0 * NaN is NaN.
        fitted.probability.push_back(pairs > 0 ? p : 0.0);
      }
    }
  }
  if (fitted.lags.empty())
    refuseFit("no lag from 1 to " + std::to_string(lastLag) +
              " has any pair of cells, so there is nothing to fit");
  return fitted;
}

}  // namespace vesculan
