#pragma once
// Owning handles for FFTW's aligned arrays and plans, and the library's one-time setup.
// A refused allocation becomes the out-of-memory failure.

#include <fftw3.h>

#include <cstddef>
#include <mutex>

namespace vesculan {

// An array of doubles aligned for the library's vector code: from fftw_malloc, or for
// large arrays on 2 MiB boundaries with the system advised to back them with huge pages
// (fewer page faults when first touched and fewer address-translation misses when the
// transforms walk down columns). Either alignment is a multiple of every alignment the
// library's plans depend on.
class FftwArray {
 public:
  FftwArray() = default;
  // Throws the out-of-memory failure when the memory is refused.
  explicit FftwArray(size_t doubleCount);
  ~FftwArray();
  FftwArray(FftwArray&& other) noexcept;
  FftwArray& operator=(FftwArray&& other) noexcept;
  FftwArray(const FftwArray&) = delete;
  FftwArray& operator=(const FftwArray&) = delete;

  double* data() const noexcept { return data_; }
  size_t size() const noexcept { return size_; }
  fftw_complex* complexData() const noexcept { return reinterpret_cast<fftw_complex*>(data_); }

 private:
  void release() noexcept;

  double* data_ = nullptr;
  size_t size_ = 0;
  bool hugePages_ = false;
};

// A plan, destroyed with its handle. Destroying a plan takes fftwPlannerLock(): a plan must
// not die while its owner holds that lock.
class FftwPlan {
 public:
  FftwPlan() = default;
  // Takes a plan from the planner; a null plan is the out-of-memory failure.
  explicit FftwPlan(fftw_plan plan);
  ~FftwPlan();
  FftwPlan(FftwPlan&& other) noexcept;
  FftwPlan& operator=(FftwPlan&& other) noexcept;
  FftwPlan(const FftwPlan&) = delete;
  FftwPlan& operator=(const FftwPlan&) = delete;

  fftw_plan get() const noexcept { return plan_; }

 private:
  fftw_plan plan_ = nullptr;
};

// The plans of a column pass over gathered scratch: complex transforms of length points down
// chunkColumns columns side by side (each column length values apart), in direction sign
// (FFTW_FORWARD or FFTW_BACKWARD), for full chunks of chunkColumns columns out of
// totalColumns, and for the narrower last chunk when there is one (an empty plan otherwise).
// The caller holds fftwPlannerLock().
struct ColumnChunkPlans {
  FftwPlan full;
  FftwPlan last;
};
ColumnChunkPlans planColumnChunks(int length, int chunkColumns, int totalColumns,
                                  fftw_complex* scratch, int sign);

// Sets the library up for threads once per process and returns the lock that every caller
// holds while it plans (the planner and its thread setting are shared by the process).
std::mutex& fftwPlannerLock();

}  // namespace vesculan
