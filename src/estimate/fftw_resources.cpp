/*
 * Ties FFTW memory and plans to the lifetime of C++ objects and turns a null result into an
 * exception. Arrays remember which allocator they came from, and plans are created and destroyed
 * under one process-wide lock, whose first use also sets up the library's threading.
 */
#include "estimate/fftw_resources.hpp"

#include <algorithm>
#include <utility>

#include "model/failure_report.hpp"
#include "platform/large_memory.hpp"

namespace vesculan {

namespace {

constexpr size_t kHugePageArrayBytes = size_t{1} << 20;  // arrays from this size on

}  // namespace

FftwArray::FftwArray(size_t doubleCount) : size_(doubleCount) {
  // An empty array still asks for one double, so a null pointer can only mean refusal; size()
  // stays 0.
  const size_t bytes = sizeof(double) * (doubleCount == 0 ? 1 : doubleCount);
  if (bytes >= kHugePageArrayBytes) {
    data_ = static_cast<double*>(platform::obtainLargeMemory(bytes));
    // Decides which function frees the memory later; the two allocators must not be mixed.
    hugePages_ = data_ != nullptr;
  } else {
    data_ = static_cast<double*>(fftw_malloc(bytes));
  }
  if (data_ == nullptr) throw makeFailureReport(Failure::outOfMemory, ErrorOperation::none);
}

void FftwArray::release() noexcept {
  if (data_ == nullptr) return;
  if (hugePages_) {
    platform::releaseLargeMemory(data_);
  } else {
    fftw_free(data_);
  }
  data_ = nullptr;
}

FftwArray::~FftwArray() { release(); }

FftwArray::FftwArray(FftwArray&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      hugePages_(std::exchange(other.hugePages_, false)) {}

FftwArray& FftwArray::operator=(FftwArray&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    hugePages_ = std::exchange(other.hugePages_, false);
  }
  return *this;
}

FftwPlan::FftwPlan(fftw_plan plan) : plan_(plan) {
  if (plan_ == nullptr) throw makeFailureReport(Failure::outOfMemory, ErrorOperation::none);
}

FftwPlan::~FftwPlan() {
  // An empty or moved-from handle takes no lock, so it may die while the lock is held.
  if (plan_ != nullptr) {
    std::lock_guard<std::mutex> lock(fftwPlannerLock());
    fftw_destroy_plan(plan_);
  }
}

FftwPlan::FftwPlan(FftwPlan&& other) noexcept : plan_(std::exchange(other.plan_, nullptr)) {}

FftwPlan& FftwPlan::operator=(FftwPlan&& other) noexcept {
  if (this != &other) {
    // The old plan dies with discarded, under the lock. Assigning to an empty handle takes no
    // lock, which lets planColumnChunks assign while its caller holds it.
    FftwPlan discarded(std::move(*this));
    plan_ = std::exchange(other.plan_, nullptr);
  }
  return *this;
}

std::mutex& fftwPlannerLock() {
  static std::mutex lock;
  static std::once_flag setUp;
  std::call_once(setUp, [] {
    fftw_init_threads();
    fftw_make_planner_thread_safe();
  });
  return lock;
}

ColumnChunkPlans planColumnChunks(int length, int chunkColumns, int totalColumns,
                                  fftw_complex* scratch, int sign) {
  ColumnChunkPlans plans;
  auto planFor = [&](int columns) {
    return FftwPlan(fftw_plan_many_dft(1, &length, columns, scratch, nullptr, 1, length, scratch,
                                       nullptr, 1, length, sign, FFTW_ESTIMATE));
  };
  plans.full = planFor(std::min(chunkColumns, totalColumns));
  const int lastChunk = totalColumns % chunkColumns;
  // 100 columns in chunks of 32 give plans for 32 and 4. With 20 columns, full already covers all
  // 20 and last stays empty.
  if (lastChunk != 0 && totalColumns > chunkColumns) plans.last = planFor(lastChunk);
  return plans;
}

}  // namespace vesculan
