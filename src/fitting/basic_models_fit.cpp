// Fitting the basic models: one range per class pair, row by row. Each row's ranges are
// fitted together, as the closing entry of the row (1 minus the others) takes part in the
// misfit; a scan of each pair's own misfit over a grid of ranges gives the start.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "fitting/basic_model_curve.hpp"
#include "fitting/bounded_minimisation.hpp"
#include "fitting/fit_data.hpp"
#include "estimate/worker_pool.hpp"
#include "vesculan/threads.hpp"
#include "vesculan/models.hpp"

namespace vesculan {
namespace {

// Ranges are searched from the shortest fitted distance / kRangeSpan to the longest one
// x kRangeSpan, the start among kStartRangeCount ranges spaced evenly in log.
constexpr double kRangeSpan = 100.0;
constexpr int kStartRangeCount = 48;
// Rows are fitted on several threads from this many curve values per row on (K x lags).
constexpr double kCurveValuesPerThread = 2000.0;
// A closing entry beyond [0, 1] by less than this is rounding.
constexpr double kUnitIntervalTolerance = 1e-12;
// A log range this close to a bound of the search has stopped there.
constexpr double kBoundTolerance = 1e-6;

// The class of largest proportion other than from (the lowest on a tie); from itself when
// it is the only class.
int closingClassOf(int from, const std::vector<double>& proportions) {
  int closing = from;
  for (int other = 1; other <= static_cast<int>(proportions.size()); ++other)
    if (other != from && (closing == from || proportions[other - 1] > proportions[closing - 1]))
      closing = other;
  return closing;
}

// One row's model: the fitted entries ("slots") base + factor * g(h / range) and the
// closing entry 1 minus their sum.
class RowModel {
 public:
  RowModel(const FittedLags& lags, BasicModelKind kind, int from)
      : lags_(lags), kind_(kind), from_(from), closing_(closingClassOf(from, lags.proportions)) {
    for (int to = 1; to <= lags.classCount; ++to) {
      if (to == closing_) continue;
      classes_.push_back(to);
      bases_.push_back(to == from ? 1.0 : 0.0);
      factors_.push_back(to == from ? -(1.0 - lags.proportions[from - 1])
                                    : lags.proportions[to - 1]);
    }
  }

  int closing() const { return closing_; }
  int slotCount() const { return static_cast<int>(classes_.size()); }
  int slotClass(int slot) const { return classes_[slot]; }
  double entry(int slot, double h, double range) const {
    return bases_[slot] + factors_[slot] * basicCurve(kind_, h, range);
  }

  // One slot's own misfit at range, closing entry left aside.
  double slotMisfit(int slot, double range) const {
    double misfit = 0.0;
    for (int position = 0; position < lags_.lagCount(); ++position) {
      const double weight = lags_.weight(position, from_);
      if (weight == 0.0) continue;
      const double difference = entry(slot, lags_.distances[position], range) -
                                lags_.observed(position, from_, classes_[slot]);
      misfit += weight * difference * difference;
    }
    return misfit;
  }

  // The row's misfit at the log ranges, with its gradient when asked for.
  double misfit(const double* logRanges, double* gradient) const {
    const int slots = slotCount();
    std::vector<double> ranges(slots), residuals(slots), slopes(slots);
    for (int slot = 0; slot < slots; ++slot) ranges[slot] = std::exp(logRanges[slot]);
    if (gradient) std::fill(gradient, gradient + slots, 0.0);
    double total = 0.0;
    for (int position = 0; position < lags_.lagCount(); ++position) {
      const double weight = lags_.weight(position, from_);
      if (weight == 0.0) continue;
      const double h = lags_.distances[position];
      double closingEntry = 1.0;
      double squares = 0.0;
      for (int slot = 0; slot < slots; ++slot) {
        const CurvePoint point = basicCurvePoint(kind_, h, ranges[slot]);
        const double value = bases_[slot] + factors_[slot] * point.value;
        closingEntry -= value;
        residuals[slot] = value - lags_.observed(position, from_, classes_[slot]);
        squares += residuals[slot] * residuals[slot];
        slopes[slot] = factors_[slot] * point.rangeSlope * ranges[slot];
      }
      const double closingResidual = closingEntry - lags_.observed(position, from_, closing_);
      total += weight * (squares + closingResidual * closingResidual);
      if (gradient)
        for (int slot = 0; slot < slots; ++slot)
          gradient[slot] += 2.0 * weight * (residuals[slot] - closingResidual) * slopes[slot];
    }
    return total;
  }

 private:
  const FittedLags& lags_;
  BasicModelKind kind_;
  int from_;
  int closing_;
  std::vector<int> classes_;
  std::vector<double> bases_;
  std::vector<double> factors_;
};

struct RangeSearch {
  double lowestLog;
  double highestLog;
};

// The best of the start grid for one slot; the middle of the grid where all are equal.
double startLogRange(const RowModel& row, int slot, const RangeSearch& search) {
  const double step = (search.highestLog - search.lowestLog) / (kStartRangeCount - 1);
  double bestLog = 0.5 * (search.lowestLog + search.highestLog);
  double bestMisfit = row.slotMisfit(slot, std::exp(bestLog));
  for (int index = 0; index < kStartRangeCount; ++index) {
    const double logRange = search.lowestLog + index * step;
    const double misfit = row.slotMisfit(slot, std::exp(logRange));
    if (misfit < bestMisfit) {
      bestMisfit = misfit;
      bestLog = logRange;
    }
  }
  return bestLog;
}

std::vector<double> fitRowLogRanges(const RowModel& row, const RangeSearch& search) {
  const int slots = row.slotCount();
  std::vector<double> start(slots);
  for (int slot = 0; slot < slots; ++slot) start[slot] = startLogRange(row, slot, search);
  if (slots == 0) return start;
  // The minimiser's stopping tests are absolute in parts; measured against the misfit of
  // the start they hold for data of any weight.
  const double startMisfit = row.misfit(start.data(), nullptr);
  if (startMisfit == 0.0) return start;
  BoundedProblem problem;
  problem.variableCount = slots;
  problem.lower.assign(slots, search.lowestLog);
  problem.upper.assign(slots, search.highestLog);
  problem.objective = [&row, slots, startMisfit](const double* x, double* gradient) {
    const double misfit = row.misfit(x, gradient);
    if (gradient)
      for (int slot = 0; slot < slots; ++slot) gradient[slot] /= startMisfit;
    return misfit / startMisfit;
  };
  return minimiseWithinBounds(problem, std::move(start));
}

}  // namespace

BasicModels fitBasicModels(const TransiogramFitData& data, BasicModelKind kind,
                           const FitOptions& options) {
  const FittedLags lags = selectFittedLags(data, options);
  const int classes = lags.classCount;
  const auto [shortest, longest] = std::minmax_element(lags.distances.begin(), lags.distances.end());
  const RangeSearch search{std::log(*shortest / kRangeSpan), std::log(*longest * kRangeSpan)};
  const size_t cells = static_cast<size_t>(classes) * classes;
  std::vector<double> ranges(cells, std::numeric_limits<double>::quiet_NaN());
  std::vector<int> closingClasses(classes);
  std::vector<double> pairErrors(cells, 0.0);
  std::vector<char> leaving(cells, 0);
  std::vector<char> atBound(cells, 0);
  const double rowSize = static_cast<double>(classes) * lags.lagCount();
  const int threads = rowSize < kCurveValuesPerThread
                          ? 1
                          : std::min(classes, static_cast<int>(usableCoreCount()));
  WorkerPool pool(threads);
  pool.run([&](int32_t worker) {
    for (int from = 1 + worker; from <= classes; from += threads) {
      const RowModel row(lags, kind, from);
      const std::vector<double> logRanges = fitRowLogRanges(row, search);
      closingClasses[from - 1] = row.closing();
      double* rowRanges = ranges.data() + static_cast<size_t>(from - 1) * classes;
      char* rowAtBound = atBound.data() + static_cast<size_t>(from - 1) * classes;
      for (int slot = 0; slot < row.slotCount(); ++slot) {
        rowRanges[row.slotClass(slot) - 1] = std::exp(logRanges[slot]);
        rowAtBound[row.slotClass(slot) - 1] =
            logRanges[slot] <= search.lowestLog + kBoundTolerance ||
            logRanges[slot] >= search.highestLog - kBoundTolerance;
      }
    }
  });
  BasicModels models(kind, classes, lags.proportions, ranges, closingClasses, pairErrors, leaving);
  for (int from = 1; from <= classes; ++from) {
    const int closing = closingClasses[from - 1];
    for (int position = 0; position < lags.lagCount(); ++position) {
      const double h = lags.distances[position];
      const double weight = lags.weight(position, from);
      for (int to = 1; to <= classes; ++to) {
        const double value = models.probability(from, to, h);
        const double difference = value - lags.observed(position, from, to);
        pairErrors[static_cast<size_t>(from - 1) * classes + to - 1] += weight * difference * difference;
        if (to == closing && (value < -kUnitIntervalTolerance || value > 1.0 + kUnitIntervalTolerance))
          leaving[static_cast<size_t>(from - 1) * classes + to - 1] = 1;
      }
    }
  }
  return BasicModels(kind, classes, lags.proportions, std::move(ranges), std::move(closingClasses),
                     std::move(pairErrors), std::move(leaving), std::move(atBound));
}

}  // namespace vesculan
