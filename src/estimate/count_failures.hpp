#pragma once
// The failures of a pair count, each thrown through one function.

#include <cstddef>
#include <string>

namespace vesculan {

// The progress callback asked to stop (6607).
[[noreturn]] void failCancelled();
// The job needs more memory than its budget allows, even with the fewest class spectra
// resident (6608); names both figures.
[[noreturn]] void failBeyondBudget(std::size_t neededBytes, std::size_t budgetBytes);
// The same for what the job is ("the lag map of 255 classes and offsets up to 30").
[[noreturn]] void failBeyondBudget(const std::string& job, std::size_t neededBytes,
                                   std::size_t budgetBytes);
// The system refused memory.
[[noreturn]] void failOutOfMemory();
// A count failed its exactness check (6606).
[[noreturn]] void failVerification();

}  // namespace vesculan
