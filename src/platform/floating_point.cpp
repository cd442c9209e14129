/*
 * Queries, masks and restores the floating-point traps of the calling thread.
 */
#include "platform/floating_point.hpp"

#include <cfenv>

namespace vesculan::platform {
namespace {

constexpr int kTrappedExceptions = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

}  // namespace

bool arithmeticTrapsEnabled() noexcept { return (fegetexcept() & kTrappedExceptions) != 0; }

ArithmeticTrapsSuspended::ArithmeticTrapsSuspended() noexcept : savedTraps_(fegetexcept()) {
  fedisableexcept(FE_ALL_EXCEPT);
}

ArithmeticTrapsSuspended::~ArithmeticTrapsSuspended() {
  // Flags raised while masked are cleared first, since re-enabling traps over a pending flag could
  // fire one.
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(savedTraps_);
}

}  // namespace vesculan::platform
