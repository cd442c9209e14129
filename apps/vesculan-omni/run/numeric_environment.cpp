/*
 * Arms the arithmetic traps and, when one fires, writes a prebuilt report, puts the shared run
 * state (files, console line) in order and leaves the process without returning to the faulting
 * code.
 */
#include "run/numeric_environment.hpp"

#include <unistd.h>

#include "run/pending_typed_input.hpp"
#include "run/run_state.hpp"
#include "run/standard_streams.hpp"

namespace vesculan {
namespace {

// The complete reports, fixed at build time so that the handler only writes bytes.
constexpr char kInvalidReport[] =
    "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n";
constexpr char kDivisionReport[] =
    "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n";
constexpr char kOverflowReport[] =
    "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n";

void handleTrap(ArithmeticFault fault) noexcept { handleArithmeticFault(fault); }

}  // namespace

void setUpNumericEnvironment() noexcept { enableArithmeticTraps(handleTrap); }

void handleArithmeticFault(ArithmeticFault fault) noexcept {
  const char* report = kInvalidReport;
  // The array's closing zero byte is not part of the report, hence the 1 taken off.
  size_t length = sizeof kInvalidReport - 1;
  if (fault == ArithmeticFault::divisionByZero) {
    report = kDivisionReport;
    length = sizeof kDivisionReport - 1;
  } else if (fault == ArithmeticFault::overflow) {
    report = kOverflowReport;
    length = sizeof kOverflowReport - 1;
  }
  writeIgnoringFailure(kStandardError, {report, length});
  if (!runEnding) {
    // Set before the closing starts, so that a second fault raised while files are being closed
    // skips this block and goes on to the exit.
    runEnding = true;
    while (OpenFile* file = runOpenFiles().takeFirst()) file->closeFileAfterFault();
    runConsoleLine().writePendingConsoleLineEnd();
  }
  discardPendingTypedInput();
  ::_exit(1);
}

}  // namespace vesculan
