/*
 * Provokes floating-point faults in forked children and compares what the parent reads from a
 * pipe, and the exit status, with the report built for that failure. The fork is needed because a
 * trapped fault ends the process. Underflow and inexact results must pass without a report.
 */
#include <cfloat>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "model/failure_report.hpp"
#include "run/failure_report_layout.hpp"
#include "run/numeric_environment.hpp"

namespace vesculan {
namespace {

struct TrapOutcome {
  std::string standardError;
  // Stays -1 if the child is killed by a signal, so that cannot be mistaken for a normal exit.
  int exitStatus = -1;
};

// Runs computation in a child process with the run's numeric environment and collects what
// the trap wrote to standard error and the exit status.
template <typename Computation>
TrapOutcome runTrapped(Computation computation) {
  int pipeEnds[2];
  EXPECT_EQ(::pipe(pipeEnds), 0);
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeEnds[1], 2);
    ::close(pipeEnds[0]);
    // Called only in the child, so the test process keeps its own floating-point settings.
    setUpNumericEnvironment();
    computation();
    ::_exit(0);  // the trap did not fire
  }
  ::close(pipeEnds[1]);
  TrapOutcome outcome;
  char buffer[256];
  ssize_t got;
  // The loop ends when no write end is open any more, which is why the parent closes its own copy
  // first.
  while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
    outcome.standardError.append(buffer, static_cast<size_t>(got));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  return outcome;
}

std::string expectedReport(Failure failure) {
  return failureReportText(makeFailureReport(failure, ErrorOperation::math));
}

// Volatile operands keep the compiler from working out the faulting expressions in advance or
// dropping them.
volatile double zero = 0.0;
volatile double largest = DBL_MAX;
volatile double sink = 0.0;

TEST(ArithmeticFaultTrap, EachTrappedFaultEndsTheRunWithItsReport) {
  struct Case {
    void (*computation)();
    Failure failure;
  };
  const Case cases[] = {
      {[] { sink = zero / zero; }, Failure::invalidOperationFault},
      {[] { sink = 1.0 / zero; }, Failure::divisionByZeroFault},
      {[] { sink = largest * 4.0; }, Failure::overflowFault},
  };
  for (const Case& c : cases) {
    const TrapOutcome outcome = runTrapped(c.computation);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.standardError, expectedReport(c.failure));
  }
}

TEST(ArithmeticFaultTrap, MaskedExceptionsGiveDefaultResults) {
  const TrapOutcome outcome = runTrapped([] {
    volatile double tiny = DBL_MIN;
    // About 2.2e-308 / 1e300 is far below the smallest subnormal and becomes zero.
    sink = tiny / 1e300;  // underflow, inexact: masked
    sink = 1.0 / 3.0;
  });
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.standardError, "");
}

}  // namespace
}  // namespace vesculan
