#pragma once
// The arithmetic-fault traps of the console program: the process's one SIGFPE handler and
// the function it hands the fault to. Process-wide by nature, so they belong to the console
// program's run-time part; the library only runs with them enabled.

namespace vesculan {

enum class ArithmeticFault { invalidOperation, divisionByZero, overflow };

using ArithmeticFaultHandler = void (*)(ArithmeticFault fault) noexcept;

// Rounding to nearest, traps on invalid operation, division by zero and overflow (the other
// exceptions masked), and handler called, on the faulting thread, when a trap fires. The
// handler must not return.
void enableArithmeticTraps(ArithmeticFaultHandler handler) noexcept;

}  // namespace vesculan
