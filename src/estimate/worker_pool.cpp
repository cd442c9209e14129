/*
 * Hands one task at a time to waiting threads by setting a pointer and raising a generation number
 * under the mutex. The caller works too, then waits until the count of unfinished threads reaches
 * zero, so calls to run() must not overlap.
 */
#include "estimate/worker_pool.hpp"

#include <system_error>

namespace vesculan {

WorkerPool::WorkerPool(int32_t threadCount) {
  for (int32_t worker = 1; worker < threadCount; ++worker) {
    try {
      threads_.emplace_back([this, worker] { serve(worker); });
    } catch (const std::system_error&) {
      break;  // fewer threads: slower, same result
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so that a thread about to wait cannot miss it.
    stopping_ = true;
  }
  taskPosted_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::run(const std::function<void(int32_t worker)>& task) {
  if (threads_.empty()) {
    task(0);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    task_ = &task;
    unfinished_ = static_cast<int32_t>(threads_.size());
    failure_ = nullptr;
    ++generation_;
  }
  taskPosted_.notify_all();
  std::exception_ptr ownFailure;
  try {
    task(0);
  } catch (...) {
    // Held back until the other threads finish, since they still use the caller's task.
    ownFailure = std::current_exception();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  taskFinished_.wait(lock, [this] { return unfinished_ == 0; });
  task_ = nullptr;
  if (ownFailure) std::rethrow_exception(ownFailure);
  if (failure_) std::rethrow_exception(failure_);
}

void WorkerPool::serve(int32_t worker) {
  uint64_t seenGeneration = 0;
  for (;;) {
    const std::function<void(int32_t)>* task = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The generation keeps a quick thread from running the same task twice.
      taskPosted_.wait(lock, [&] { return stopping_ || generation_ != seenGeneration; });
      if (stopping_) return;
      seenGeneration = generation_;
      task = task_;
    }
    std::exception_ptr failure;
    try {
      (*task)(worker);
    } catch (...) {
      failure = std::current_exception();
    }
    bool last = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (failure && !failure_) failure_ = failure;
      last = --unfinished_ == 0;
    }
    if (last) taskFinished_.notify_one();
  }
}

}  // namespace vesculan
