#pragma once
// The floating-point traps as the library meets them: it never enables them (the console
// program does, for its whole process), but runs with them and masks them around code that
// may raise exceptions harmlessly.

namespace vesculan::platform {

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
