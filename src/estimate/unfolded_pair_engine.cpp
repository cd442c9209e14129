/*
 * Counts the cell pairs of all occupied classes in one pass over a schedule. Preparation picks the
 * grid, thread count and memory layout, allocates, and splits the class pairs into rounds; each
 * round first brings class spectra into slots and then correlates groups of pairs that share one
 * class. A pair's tally is verified before its sums go into the binning, and the same sums
 * accumulate on the side. If the binning wants totals over all classes, a last correlation of the
 * combined image is compared with those accumulated sums, so it has to follow the final round.
 */
#include "estimate/unfolded_pair_engine.hpp"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "estimate/class_block_schedule.hpp"
#include "estimate/count_control.hpp"
#include "estimate/count_failures.hpp"
#include "estimate/spectrum_layout.hpp"
#include "estimate/spectrum_store.hpp"
#include "estimate/transform_geometry.hpp"
#include "estimate/unfolded_binning.hpp"
#include "estimate/unfolded_correlator.hpp"
#include "estimate/worker_pool.hpp"
#include "platform/floating_point.hpp"

namespace vesculan {
namespace {

constexpr int32_t kPreferredGroupSize = 4;
constexpr int64_t kPointsPerThread = 16384;
// A forward transform costs about this many unfolded pair correlations.
constexpr double kLoadCostInPairs = 0.75;

// The schedule speaks of class indices, which are positions in activeClasses_; the image and the
// binning take class codes, so every crossing goes through activeClasses_. The request, image,
// binning and control are held by reference and must outlive the engine.
class UnfoldedPairEngine {
 public:
  UnfoldedPairEngine(const UnfoldedCountRequest& request, UnfoldedBinning& binning,
                     CountControl& control)
      : request_(request), image_(*request.image), binning_(binning), control_(control) {}

  // Loads precede groups within a round because correlateGroup looks up its slots in what
  // loadClass recorded. With no occupied class the binning receives nothing.
  void count() {
    if (!prepare()) return;
    for (const ScheduleRound& round : rounds_) {
      for (const ClassLoad& load : round.loads) loadClass(load);
      for (const PairGroup& group : round.groups) correlateGroup(group);
    }
    if (binning_.countsEveryClass()) correlateEveryClass();
  }

 private:
  // Gives false when no class from 1 up has a cell. The order matters: the geometry sets the byte
  // counts, these set the layout, and the layout sets the allocation and the schedule.
  bool prepare() {
    for (int32_t code = 1; code <= image_.classCount; ++code) {
      if (image_.cellCounts[static_cast<size_t>(code)] > 0) activeClasses_.push_back(code);
    }
    if (activeClasses_.empty()) return false;
    geometry_ = makeTransformGeometry(image_.columns, image_.rows, binning_.maxColumnOffset(),
                                      binning_.maxRowOffset());
    // Points of one half spectrum; the cast comes before the product so that it is formed in 64
    // bits.
    const int64_t points = static_cast<int64_t>(geometry_.paddedRows) * geometry_.spectrumColumns;
    threadCount_ = chooseThreadCount(request_.threadCount, points, kPointsPerThread);
    // Bytes needed whatever the layout: asking for zero slots and a group size of zero leaves only
    // the shares that grow with neither.
    const size_t fixedBytes = request_.resultBytes + image_.classes.size() +
                              UnfoldedOffsetTable::byteCount(geometry_) +
                              SpectrumStore::byteCount(geometry_, 0, threadCount_) +
                              UnfoldedCorrelator::byteCount(geometry_, 0, threadCount_, binning_.binCount());
    // What one more pair in a group costs: the size for a group of one less that for a group of
    // zero.
    const size_t bufferBytes =
        UnfoldedCorrelator::byteCount(geometry_, 1, threadCount_, binning_.binCount()) -
        UnfoldedCorrelator::byteCount(geometry_, 0, threadCount_, binning_.binCount());
    layout_ = chooseSpectrumLayout(static_cast<int32_t>(activeClasses_.size()), kPreferredGroupSize,
                                   SpectrumStore::byteCount(geometry_, 1, 0), bufferBytes,
                                   fixedBytes, request_.memoryBudgetBytes);
    allocate();
    rounds_ = scheduleClassBlocks(static_cast<int32_t>(activeClasses_.size()), layout_.slotCount,
                                  layout_.groupSize);
    measureWork();
    return true;
  }

  // The pool comes first because it may hold fewer threads than asked; threadCount_ is read back
  // before the store and the correlator are sized by it. The table needs the pool to be built, and
  // the correlator needs the table.
  void allocate() {
    try {
      pool_ = std::make_unique<WorkerPool>(threadCount_);
      threadCount_ = pool_->threadCount();
      store_ = std::make_unique<SpectrumStore>(geometry_, layout_.slotCount, threadCount_);
      table_ = std::make_unique<UnfoldedOffsetTable>(geometry_, binning_, *pool_, control_);
      correlator_ = std::make_unique<UnfoldedCorrelator>(geometry_, layout_.groupSize, threadCount_,
                                                         binning_.binCount(), *table_);
    } catch (const std::bad_alloc&) {
      failOutOfMemory();
    }
  }

  // Work is measured in pair correlations. Three classes loaded once each, their six pairs and the
  // every-class step give 0.75 * 3 + 6 + 1.75 = 10. A class loaded again in a later round counts
  // again, as loadClass reports it each time.
  void measureWork() {
    double total = binning_.countsEveryClass() ? kLoadCostInPairs + 1.0 : 0.0;
    for (const ScheduleRound& round : rounds_) {
      total += kLoadCostInPairs * static_cast<double>(round.loads.size());
      for (const PairGroup& group : round.groups) total += static_cast<double>(group.otherClasses.size());
    }
    control_.setTotalWork(total);
    slotOfClass_.assign(activeClasses_.size(), -1);
    // Bins are numbered from 1, hence the extra entry; entry 0 stays unused.
    everyClassSums_.assign(static_cast<size_t>(binning_.binCount()) + 1, 0);
  }

  int64_t cellsOf(int32_t classIndex) const {
    return image_.cellCounts[static_cast<size_t>(activeClasses_[static_cast<size_t>(classIndex)])];
  }

  // The entry of a class that held this slot before is not cleared, so slotOfClass_ may be read
  // only for classes the schedule has loaded at that point.
  void loadClass(const ClassLoad& load) {
    store_->transformClass(load.slot, image_, activeClasses_[static_cast<size_t>(load.classIndex)],
                           *pool_, control_);
    slotOfClass_[static_cast<size_t>(load.classIndex)] = load.slot;
    control_.addDoneWork(kLoadCostInPairs);
  }

  // Classes of 3 and 5 cells must total 15 with 0 at offset (0, 0); the class of 3 with itself
  // must total 9 with 3 there. Comparing doubles with == suits whole numbers, which a double holds
  // exactly up to 2^53.
  static void verify(const UnfoldedTally& tally, int64_t firstCells, int64_t secondCells,
                     bool sameClass) {
    const bool agree = tally.exact != 0 && tally.unreached == 0.0 &&
                       tally.total == static_cast<double>(firstCells) * static_cast<double>(secondCells) &&
                       tally.zeroOffset == static_cast<double>(sameClass ? firstCells : 0);
    if (!agree) failVerification();
  }

  void correlateGroup(const PairGroup& group) {
    std::vector<int32_t> otherSlots;
    std::vector<double> bounds;
    for (const int32_t other : group.otherClasses) {
      otherSlots.push_back(slotOfClass_[static_cast<size_t>(other)]);
      // At one offset a cell has at most one partner, so no count exceeds the smaller class.
      bounds.push_back(static_cast<double>(std::min(cellsOf(group.sharedClass), cellsOf(other))));
    }
    correlator_->correlate(*store_, slotOfClass_[static_cast<size_t>(group.sharedClass)], otherSlots,
                           bounds, false, *pool_, control_);
    const int32_t firstCode = activeClasses_[static_cast<size_t>(group.sharedClass)];
    for (size_t pair = 0; pair < group.otherClasses.size(); ++pair) {
      const int32_t other = group.otherClasses[pair];
      const UnfoldedTally& tally = correlator_->tally(static_cast<int32_t>(pair));
      verify(tally, cellsOf(group.sharedClass), cellsOf(other), other == group.sharedClass);
      const int32_t secondCode = activeClasses_[static_cast<size_t>(other)];
      addCounts(tally.forward, firstCode, secondCode);
      // A class with itself already has each pair in both orders in forward, at o and at -o;
      // adding mirrored would double it.
      if (secondCode != firstCode) addCounts(tally.mirrored, secondCode, firstCode);
    }
    control_.addDoneWork(static_cast<double>(group.otherClasses.size()));
  }

  // Expects verified sums, which are whole, so the cast drops no fraction.
  void addCounts(const std::vector<double>& sums, int32_t from, int32_t to) {
    for (int32_t bin = 1; bin <= binning_.binCount(); ++bin) {
      const int64_t count = static_cast<int64_t>(sums[static_cast<size_t>(bin)]);
      if (count == 0) continue;
      binning_.addPairs(from, to, static_cast<uint32_t>(bin), count);
      everyClassSums_[static_cast<size_t>(bin)] += count;
    }
  }

  // The image of every class with itself: each bin's pairs of all class pairs, with their
  // distances; they must agree with the class pairs' sums.
  void correlateEveryClass() {
    // Slot 0 may be overwritten because no group is left that reads it.
    const int32_t slot = 0;
    store_->transformClass(slot, image_, kAnyClass, *pool_, control_);
    control_.addDoneWork(kLoadCostInPairs);
    int64_t cells = 0;
    // Classes of 3 and 5 cells give 8 cells and a total of 64, which is 9 + 15 + 15 + 25 over the
    // ordered class pairs.
    for (int32_t index = 0; index < static_cast<int32_t>(activeClasses_.size()); ++index) cells += cellsOf(index);
    const int32_t slots[] = {slot};
    const double bounds[] = {static_cast<double>(cells)};
    correlator_->correlate(*store_, slot, slots, bounds, true, *pool_, control_);
    const UnfoldedTally& tally = correlator_->tally(0);
    verify(tally, cells, cells, true);
    for (int32_t bin = 1; bin <= binning_.binCount(); ++bin) {
      const int64_t count = static_cast<int64_t>(tally.forward[static_cast<size_t>(bin)]);
      // Compared before empty bins are skipped, so that a bin empty here but filled by the class
      // pairs also fails.
      if (count != everyClassSums_[static_cast<size_t>(bin)]) failVerification();
      if (count == 0) continue;
      binning_.addEveryClassPairs(static_cast<uint32_t>(bin), count,
                                  tally.distances[static_cast<size_t>(bin)]);
    }
    control_.addDoneWork(1.0);
  }

  const UnfoldedCountRequest& request_;
  const ClassImage& image_;
  UnfoldedBinning& binning_;
  CountControl& control_;
  std::vector<int32_t> activeClasses_;
  TransformGeometry geometry_;
  int32_t threadCount_ = 1;
  SpectrumLayout layout_;
  std::vector<ScheduleRound> rounds_;
  // [class index]: the slot last loaded, -1 before the first load.
  std::vector<int32_t> slotOfClass_;
  std::vector<int64_t> everyClassSums_;  // [bin]: the class pairs' counts, summed
  std::unique_ptr<SpectrumStore> store_;
  std::unique_ptr<UnfoldedOffsetTable> table_;
  // Declared after table_, to which it keeps a reference, so it is destroyed first.
  std::unique_ptr<UnfoldedCorrelator> correlator_;
  // Last: the threads end before the arrays they work on are freed.
  std::unique_ptr<WorkerPool> pool_;
};

}  // namespace

void countUnfoldedPairs(const UnfoldedCountRequest& request, UnfoldedBinning& binning,
                        CountControl& control) {
  // Declared ahead of the engine, so it stays in force until the engine is destroyed.
  platform::ArithmeticTrapsSuspended trapsSuspended;
  try {
    UnfoldedPairEngine engine(request, binning, control);
    engine.count();
  } catch (const std::bad_alloc&) {
    // Covers the allocations outside allocate(), such as the lists built for each group.
    failOutOfMemory();
  }
}

}  // namespace vesculan
