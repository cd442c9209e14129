#include "interrupt_request.hpp"

#include <signal.h>

#include <atomic>

#include "cli_failure.hpp"

namespace vesculan::platform {
namespace {

// The one thing a signal handler may safely do here: set a lock-free flag.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void recordInterrupt(int) { interrupted.store(true, std::memory_order_relaxed); }

}  // namespace

void installInterruptHandler() noexcept {
  struct sigaction action {};
  action.sa_handler = recordInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

bool interruptRequested() noexcept { return interrupted.load(std::memory_order_relaxed); }

}  // namespace vesculan::platform

namespace vesculan::cli {

void stopIfInterrupted() {
  if (platform::interruptRequested()) throw Interrupted();
}

}  // namespace vesculan::cli
