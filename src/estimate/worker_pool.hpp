#pragma once
// A fixed set of threads that run one task together and wait for the next one.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vesculan {

class WorkerPool {
 public:
  // Starts threadCount - 1 threads; the caller of run() is worker 0. When the system refuses
  // a thread, the pool works with the threads it has.
  explicit WorkerPool(int32_t threadCount);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int32_t threadCount() const noexcept { return static_cast<int32_t>(threads_.size()) + 1; }

  // Calls task(worker) once on every worker, 0 to threadCount() - 1, and returns when all
  // calls have returned. The first exception a call throws is thrown again here.
  void run(const std::function<void(int32_t worker)>& task);

 private:
  void serve(int32_t worker);

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable taskPosted_;
  std::condition_variable taskFinished_;
  const std::function<void(int32_t)>* task_ = nullptr;
  uint64_t generation_ = 0;
  int32_t unfinished_ = 0;
  bool stopping_ = false;
  std::exception_ptr failure_;
};

}  // namespace vesculan
