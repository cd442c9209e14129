/*
 * Turns each way a pair count can fail into one thrown failure, so that the counting code names
 * the case and the wording stays here.
 */
#include "estimate/count_failures.hpp"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "model/failure_report.hpp"

namespace vesculan {
namespace {

// Gives the exact count beside a rounded size in binary units: 1610612736 becomes "1610612736
// bytes (1.50 GiB)".
std::string bytesText(std::size_t bytes) {
  char text[96];
  std::snprintf(text, sizeof text, "%zu bytes (%.2f GiB)", bytes,
                static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0));
  return text;
}

}  // namespace

void failCancelled() { throw makeError(Failure::countCancelled, "the pair count was cancelled"); }

// The literal job name selects the three-argument overload, so this does not call itself.
void failBeyondBudget(std::size_t neededBytes, std::size_t budgetBytes) {
  failBeyondBudget("the pair count", neededBytes, budgetBytes);
}

void failBeyondBudget(const std::string& job, std::size_t neededBytes, std::size_t budgetBytes) {
  throw makeError(Failure::beyondMemoryBudget, job + " needs at least " + bytesText(neededBytes) +
                                                   ", beyond its memory budget of " +
                                                   bytesText(budgetBytes));
}

// Passes no message, so no text is put together here when memory has already run out.
void failOutOfMemory() { throw makeFailureReport(Failure::outOfMemory, ErrorOperation::none); }

void failVerification() {
  throw makeFailureReport(Failure::countVerificationFailed, ErrorOperation::none);
}

}  // namespace vesculan
