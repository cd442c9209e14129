/*
 * Counts, for every ordered pair of classes in an image, the cell pairs per lag in all directions,
 * by correlating class spectra. Preparation fixes the geometry, thread count, memory layout and
 * schedule; each round then loads class spectra into slots and correlates groups that share one
 * spectrum, and counts enter the results only after verification. A last correlation of all
 * classes taken together supplies the distances and must reproduce the sum of the class pairs at
 * each lag. A second entry point runs the transforms of the same schedule without counting.
 */
#include "estimate/folded_pair_engine.hpp"

#include <algorithm>
#include <memory>
#include <new>

#include "estimate/class_block_schedule.hpp"
#include "estimate/count_control.hpp"
#include "estimate/count_failures.hpp"
#include "estimate/folded_correlator.hpp"
#include "estimate/offset_lag_table.hpp"
#include "estimate/spectrum_layout.hpp"
#include "estimate/spectrum_store.hpp"
#include "estimate/transform_geometry.hpp"
#include "estimate/worker_pool.hpp"
#include "platform/floating_point.hpp"

namespace vesculan {
namespace {

// Spectra correlated together in one pass over a shared spectrum.
constexpr int32_t kPreferredGroupSize = 4;
// Grid work (folded points) per thread below which more threads cost more than they save.
constexpr int64_t kFoldedPointsPerThread = 4096;
// A forward transform costs about this many pair correlations (for the progress share).
constexpr double kLoadCostInPairs = 3.0;

// An engine serves one run: prepare appends to activeClasses_ and count moves the results out. It
// keeps references to the request, its image and the control, which must outlive it.
class FoldedPairEngine {
 public:
  FoldedPairEngine(const FoldedCountRequest& request, CountControl& control)
      : request_(request), image_(*request.image), control_(control) {}

  OmnidirectionalCounts count() {
    // Comes before prepare, so that an image with nothing to count still returns zero-filled
    // arrays of the right size, and because fixedBytes reads the sizes of these arrays.
    prepareResults();
    if (!prepare()) return std::move(results_);
    for (const ScheduleRound& round : rounds_) {
      // All loads of a round come before its groups, since correlateGroup looks up the slots that
      // loadClass records.
      for (const ClassLoad& load : round.loads) loadClass(load);
      for (const PairGroup& group : round.groups) correlateGroup(group);
    }
    // Has to be last: it overwrites slot 0 and compares against the finished class pair counts.
    correlateEveryClass();
    return std::move(results_);
  }

  void runTransformsOnly() {
    prepareResults();
    if (!prepare()) return;
    // No class is loaded in this mode, and transformOnly works on whatever the buffers hold, so
    // they are zeroed first.
    store_->clear(*pool_);
    correlator_->clear(*pool_);
    for (const ScheduleRound& round : rounds_) {
      for (const ClassLoad& load : round.loads) store_->transformInPlace(load.slot, *pool_, control_);
      for (const PairGroup& group : round.groups) {
        correlator_->transformOnly(static_cast<int32_t>(group.otherClasses.size()), *pool_, control_);
      }
    }
  }

 private:
  void prepareResults() {
    const size_t classes = static_cast<size_t>(image_.classCount);
    // A negative lag count is treated as 0 for the array sizes; prepare then returns false for any
    // count below 1.
    const size_t lags = static_cast<size_t>(std::max(request_.lagCount, 0));
    results_.classCount = image_.classCount;
    results_.lagCount = request_.lagCount;
    results_.pairs.assign(classes * classes * lags, 0);
    results_.distanceSums.assign(lags, 0.0);
    results_.lagPairs.assign(lags, 0);
  }

  // Everything before the first transform; false when there is nothing to count.
  bool prepare() {
    // Class codes start at 1 and index cellCounts directly. Classes without cells are left out of
    // the schedule, and their pair counts stay 0.
    for (int32_t code = 1; code <= image_.classCount; ++code) {
      if (image_.cellCounts[static_cast<size_t>(code)] > 0) activeClasses_.push_back(code);
    }
    if (activeClasses_.empty() || request_.lagCount < 1) return false;
    const int32_t maxColumnOffset =
        largestOffsetWithin(request_.lagCount, request_.lagWidth, image_.columns);
    const int32_t maxRowOffset = largestOffsetWithin(request_.lagCount, request_.lagWidth, image_.rows);
    geometry_ = makeTransformGeometry(image_.columns, image_.rows, maxColumnOffset, maxRowOffset);
    // The order of these steps matters: the thread count depends on the geometry, the layout on
    // both, and the schedule on the slot count and group size the layout chose.
    chooseThreadCount();
    chooseMemoryLayout();
    allocate();
    rounds_ = scheduleClassBlocks(static_cast<int32_t>(activeClasses_.size()), slotCount_, groupSize_);
    measureWork();
    return true;
  }

  void chooseThreadCount() {
    const int64_t foldedPoints = static_cast<int64_t>(geometry_.foldedRows) * geometry_.spectrumColumns;
    // The qualifier is needed because the member function of the same name hides the free one.
    threadCount_ = vesculan::chooseThreadCount(request_.threadCount, foldedPoints, kFoldedPointsPerThread);
  }

  // Bytes besides the spectra and the correlation buffers.
  size_t fixedBytes() const {
    // Columns are rounded up to whole chunks: were a chunk 8 columns wide, 33 columns would be
    // charged as 40.
    const size_t lagTableBytes =
        static_cast<size_t>((geometry_.spectrumColumns + kLagChunkColumns - 1) / kLagChunkColumns) *
        kLagChunkColumns * static_cast<size_t>(geometry_.foldedRows) * sizeof(uint16_t);
    const size_t resultBytes = results_.pairs.size() * sizeof(int64_t) +
                               results_.lagPairs.size() * (sizeof(int64_t) + sizeof(double));
    const size_t imageBytes = image_.classes.size();
    return lagTableBytes + resultBytes + imageBytes +
           SpectrumStore::byteCount(geometry_, 0, threadCount_) +
           FoldedCorrelator::byteCount(geometry_, 0, threadCount_);
  }

  // The default budget is for the spectra and the correlation buffers, the rest on top.
  size_t budget() const {
    // A budget of 0 selects the default. An explicit budget is passed on as given, with nothing
    // added for the fixed part.
    return request_.memoryBudgetBytes != 0 ? request_.memoryBudgetBytes
                                           : kDefaultCountBudgetBytes + fixedBytes();
  }

  void chooseMemoryLayout() {
    // The layout is chosen from the cost of one spectrum and of one correlation buffer, each asked
    // for with 0 workers so that per-thread memory, already part of fixedBytes, is not charged
    // twice.
    const SpectrumLayout layout = chooseSpectrumLayout(
        static_cast<int32_t>(activeClasses_.size()), kPreferredGroupSize,
        SpectrumStore::byteCount(geometry_, 1, 0), FoldedCorrelator::byteCount(geometry_, 1, 0),
        fixedBytes(), budget());
    slotCount_ = layout.slotCount;
    groupSize_ = layout.groupSize;
  }

  void allocate() {
    try {
      // The pool is made first because its actual thread count, read back on the next line, sizes
      // the per-worker arrays; a worker's number indexes them directly.
      pool_ = std::make_unique<WorkerPool>(threadCount_);
      threadCount_ = pool_->threadCount();
      store_ = std::make_unique<SpectrumStore>(geometry_, slotCount_, threadCount_);
      lags_ = std::make_unique<OffsetLagTable>(image_.columns, image_.rows, request_.lagWidth,
                                               request_.lagCount, geometry_.paddedColumns,
                                               geometry_.paddedRows, geometry_.spectrumColumns,
                                               geometry_.foldedRows, pool_.get());
      // The correlator keeps a reference to the lag table, so the table has to exist before it.
      correlator_ = std::make_unique<FoldedCorrelator>(geometry_, groupSize_, threadCount_, *lags_);
    } catch (const std::bad_alloc&) {
      failOutOfMemory();
    }
  }

  void measureWork() {
    // Must match what loadClass, correlateGroup and correlateEveryClass report as done. Two loads
    // and three pairs give 4 + 2 * 3 + 3 = 13, reached as 6 + 3 from the rounds and 3 + 1 from the
    // final step.
    double total = kLoadCostInPairs + 1.0;  // the correlation of every class with itself
    for (const ScheduleRound& round : rounds_) {
      total += kLoadCostInPairs * static_cast<double>(round.loads.size());
      for (const PairGroup& group : round.groups) total += static_cast<double>(group.otherClasses.size());
    }
    control_.setTotalWork(total);
    slotOfClass_.assign(activeClasses_.size(), -1);
  }

  // Takes an index into activeClasses_, as the schedule uses, not a class code: if class 2 of 3 is
  // empty, index 1 means code 3.
  int64_t cellsOf(int32_t classIndex) const {
    return image_.cellCounts[static_cast<size_t>(activeClasses_[static_cast<size_t>(classIndex)])];
  }

  void loadClass(const ClassLoad& load) {
    store_->transformClass(load.slot, image_, activeClasses_[static_cast<size_t>(load.classIndex)],
                           *pool_, control_);
    // The entry of a class that held this slot before is not cleared, so a group may name only
    // classes whose spectra are still resident.
    slotOfClass_[static_cast<size_t>(load.classIndex)] = load.slot;
    control_.addDoneWork(kLoadCostInPairs);
  }

  // Correlates the shared class with each other class of the group and adds the verified
  // counts to both (x, y) and (y, x).
  void correlateGroup(const PairGroup& group) {
    std::vector<int32_t> otherSlots;
    std::vector<double> bounds;
    for (const int32_t other : group.otherClasses) {
      otherSlots.push_back(slotOfClass_[static_cast<size_t>(other)]);
      // At a given offset each cell has at most one partner, so the smaller class limits the
      // count, and a folded value sums up to four offsets: classes of 3 and 5 cells allow at most
      // 12.
      bounds.push_back(4.0 * static_cast<double>(std::min(cellsOf(group.sharedClass), cellsOf(other))));
    }
    correlator_->correlate(*store_, slotOfClass_[static_cast<size_t>(group.sharedClass)],
                           otherSlots, bounds, false, *pool_, control_);
    const int32_t firstCode = activeClasses_[static_cast<size_t>(group.sharedClass)];
    for (size_t pair = 0; pair < group.otherClasses.size(); ++pair) {
      const int32_t other = group.otherClasses[pair];
      const FoldedCountTally& tally = correlator_->tally(static_cast<int32_t>(pair));
      // Runs before any count of this pair is added, so a failed check throws without the pair
      // having touched the results.
      verifyFoldedTally(tally, correlator_->zeroOffset(static_cast<int32_t>(pair)),
                        cellsOf(group.sharedClass), cellsOf(other), other == group.sharedClass);
      const int32_t secondCode = activeClasses_[static_cast<size_t>(other)];
      addCounts(tally, firstCode, secondCode);
      // Folding sums an offset with its opposite, so (y, x) has the same counts as (x, y). A class
      // with itself is added once, or its counts would double.
      if (secondCode != firstCode) addCounts(tally, secondCode, firstCode);
    }
    control_.addDoneWork(static_cast<double>(group.otherClasses.size()));
  }

  void addCounts(const FoldedCountTally& tally, int32_t from, int32_t to) {
    const size_t lags = static_cast<size_t>(results_.lagCount);
    // The pairs array is ordered by from, then to, then lag. With 3 classes and 10 lags, from 2 to
    // 3 starts at (1 * 3 + 2) * 10 = 50.
    int64_t* counts = results_.pairs.data() +
                      (static_cast<size_t>(from - 1) * image_.classCount + (to - 1)) * lags;
    // Bin 0 and the outside bin are skipped, and lags above largestLag() are left as they are.
    for (int32_t lag = 1; lag <= lags_->largestLag(); ++lag) counts[lag - 1] += tally.binCount(lag);
  }

  // The image of every class with itself: the pairs of all class pairs per lag, with their
  // distances, which must agree with the class pairs' counts.
  void correlateEveryClass() {
    // The class spectra are no longer needed once the rounds are done, so slot 0 can be reused
    // without asking for more memory.
    const int32_t slot = 0;
    store_->transformClass(slot, image_, kAnyClass, *pool_, control_);
    control_.addDoneWork(kLoadCostInPairs);
    int64_t cells = 0;
    for (const int32_t code : activeClasses_) cells += image_.cellCounts[static_cast<size_t>(code)];
    const int32_t slots[] = {slot};
    // The bound of correlateGroup with all cells on both sides.
    const double bounds[] = {4.0 * static_cast<double>(cells)};
    correlator_->correlate(*store_, slot, slots, bounds, true, *pool_, control_);
    const FoldedCountTally& tally = correlator_->tally(0);
    verifyFoldedTally(tally, correlator_->zeroOffset(0), cells, cells, true);
    const size_t lags = static_cast<size_t>(results_.lagCount);
    const size_t classPairs = static_cast<size_t>(image_.classCount) * image_.classCount;
    for (int32_t lag = 1; lag <= lags_->largestLag(); ++lag) {
      int64_t classPairSum = 0;
      // Each ordered pair of cells belongs to one ordered pair of classes, so these integers must
      // agree exactly. This would reveal a class pair that was skipped or added twice, which
      // checking each tally alone cannot show.
      for (size_t pair = 0; pair < classPairs; ++pair) classPairSum += results_.pairs[pair * lags + (lag - 1)];
      if (classPairSum != tally.binCount(lag)) failVerification();
      results_.lagPairs[static_cast<size_t>(lag - 1)] = tally.binCount(lag);
      results_.distanceSums[static_cast<size_t>(lag - 1)] = tally.distanceSum(lag);
    }
    control_.addDoneWork(1.0);
  }

  const FoldedCountRequest& request_;
  const ClassImage& image_;
  CountControl& control_;
  OmnidirectionalCounts results_;
  std::vector<int32_t> activeClasses_;  // codes with at least one cell
  TransformGeometry geometry_;
  int32_t threadCount_ = 1;
  int32_t slotCount_ = 1;
  int32_t groupSize_ = 1;
  std::vector<ScheduleRound> rounds_;
  std::vector<int32_t> slotOfClass_;
  // Declared ahead of correlator_, which refers to it, so that it is destroyed later.
  std::unique_ptr<OffsetLagTable> lags_;
  std::unique_ptr<SpectrumStore> store_;
  std::unique_ptr<FoldedCorrelator> correlator_;
  // Last: the threads end before the arrays they work on are freed.
  std::unique_ptr<WorkerPool> pool_;
};

}  // namespace

OmnidirectionalCounts countFoldedPairs(const FoldedCountRequest& request, CountControl& control) {
  // FFTW's arithmetic may raise harmless exceptions; the workers are made here and inherit
  // the suspended environment.
  platform::ArithmeticTrapsSuspended trapsSuspended;
  // Also covers allocations outside allocate, such as the result arrays and the schedule, so
  // running out of memory is reported the same way at any stage.
  try {
    FoldedPairEngine engine(request, control);
    return engine.count();
  } catch (const std::bad_alloc&) {
    failOutOfMemory();
  }
}

// Prepares exactly as a real count does, so the transforms have the same sizes and schedule; the
// final correlation of all classes together is not run.
void runFoldedTransformsOnly(const FoldedCountRequest& request, CountControl& control) {
  platform::ArithmeticTrapsSuspended trapsSuspended;
  FoldedPairEngine engine(request, control);
  engine.runTransformsOnly();
}

}  // namespace vesculan
