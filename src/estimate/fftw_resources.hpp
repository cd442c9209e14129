#pragma once
// Owning handles for FFTW's aligned arrays and plans, and the library's one-time setup.
// A refused allocation becomes the out-of-memory failure.

#include <fftw3.h>

#include <cstddef>
#include <mutex>

namespace vesculan {

// An array of doubles from fftw_malloc (aligned for the library's vector code).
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
  double* data_ = nullptr;
  size_t size_ = 0;
};

// A plan, destroyed with its handle.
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

// Sets the library up for threads once per process and returns the lock that every caller
// holds while it plans (the planner and its thread setting are shared by the process).
std::mutex& fftwPlannerLock();

}  // namespace vesculan
