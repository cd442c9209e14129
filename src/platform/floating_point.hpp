#pragma once
// The floating-point environment: rounding, traps and the trap's signal handler.

namespace vesculan::platform {

enum class ArithmeticFault { invalidOperation, divisionByZero, overflow };

using ArithmeticFaultHandler = void (*)(ArithmeticFault fault) noexcept;

// Rounding to nearest, traps on invalid operation, division by zero and overflow (the other
// exceptions masked), and handler called, on the faulting thread, when a trap fires. The
// handler must not return. Process-wide: built into the console program's run-time library
// (arithmetic_trap_installation.cpp), not into the core library.
void enableArithmeticTraps(ArithmeticFaultHandler handler) noexcept;

// Whether the traps are enabled on this thread now.
bool arithmeticTrapsEnabled() noexcept;

// Masks every trap for its lifetime and restores the environment afterwards; for code that
// may raise floating-point exceptions harmlessly (FFT libraries, their threads).
class ArithmeticTrapsSuspended {
 public:
  ArithmeticTrapsSuspended() noexcept;
  ~ArithmeticTrapsSuspended();
  ArithmeticTrapsSuspended(const ArithmeticTrapsSuspended&) = delete;
  ArithmeticTrapsSuspended& operator=(const ArithmeticTrapsSuspended&) = delete;

 private:
  int savedTraps_;
};

}  // namespace vesculan::platform
