#include "estimate/fftw_resources.hpp"

#include <utility>

#include "model/failure_report.hpp"

namespace vesculan {

FftwArray::FftwArray(size_t doubleCount) : size_(doubleCount) {
  data_ = static_cast<double*>(fftw_malloc(sizeof(double) * (doubleCount == 0 ? 1 : doubleCount)));
  if (data_ == nullptr) throw makeFailureReport(Failure::outOfMemory, FailureOperation::none);
}

FftwArray::~FftwArray() {
  if (data_ != nullptr) fftw_free(data_);
}

FftwArray::FftwArray(FftwArray&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

FftwArray& FftwArray::operator=(FftwArray&& other) noexcept {
  if (this != &other) {
    if (data_ != nullptr) fftw_free(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

FftwPlan::FftwPlan(fftw_plan plan) : plan_(plan) {
  if (plan_ == nullptr) throw makeFailureReport(Failure::outOfMemory, FailureOperation::none);
}

FftwPlan::~FftwPlan() {
  if (plan_ != nullptr) {
    std::lock_guard<std::mutex> lock(fftwPlannerLock());
    fftw_destroy_plan(plan_);
  }
}

FftwPlan::FftwPlan(FftwPlan&& other) noexcept : plan_(std::exchange(other.plan_, nullptr)) {}

FftwPlan& FftwPlan::operator=(FftwPlan&& other) noexcept {
  if (this != &other) {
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

}  // namespace vesculan
