#include "run/arithmetic_traps.hpp"

#include <cfenv>
#include <csignal>
#include <cstring>

namespace vesculan {
namespace {

constexpr int kTrappedExceptions = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// The handler given at start-up; set once before the traps are enabled.
ArithmeticFaultHandler installedHandler = nullptr;

void onFloatingPointSignal(int, siginfo_t* info, void*) {
  ArithmeticFault fault = ArithmeticFault::invalidOperation;
  switch (info->si_code) {
    case FPE_FLTDIV:
    case FPE_INTDIV:
      fault = ArithmeticFault::divisionByZero;
      break;
    case FPE_FLTOVF:
      fault = ArithmeticFault::overflow;
      break;
    default:
      fault = ArithmeticFault::invalidOperation;
      break;
  }
  if (installedHandler != nullptr) installedHandler(fault);
  // A handler that returns would resume the faulting instruction: end here instead.
  signal(SIGFPE, SIG_DFL);
  raise(SIGFPE);
}

}  // namespace

void enableArithmeticTraps(ArithmeticFaultHandler handler) noexcept {
  installedHandler = handler;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = onFloatingPointSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);

  fesetround(FE_TONEAREST);
  feclearexcept(FE_ALL_EXCEPT);
  fedisableexcept(FE_ALL_EXCEPT);
  feenableexcept(kTrappedExceptions);
}

}  // namespace vesculan
