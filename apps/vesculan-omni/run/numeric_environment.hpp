#pragma once
// The numeric environment of a run and the handler of its arithmetic faults.

#include "run/arithmetic_traps.hpp"

namespace vesculan {

// Round to nearest; traps for invalid operation, division by zero and overflow; the
// other exceptions masked; handleArithmeticFault installed for the traps.
void setUpNumericEnvironment() noexcept;

// Called from the trap, on the faulting thread: writes the arithmetic fault report to
// standard error, closes the open files (writing out their held bytes), ends a console line
// left open and ends the process with exit status 1. Async-signal-safe; never returns.
[[noreturn]] void handleArithmeticFault(ArithmeticFault fault) noexcept;

}  // namespace vesculan
