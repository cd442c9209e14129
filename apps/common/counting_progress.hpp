#pragma once
// A count with the progress line on standard error (unless quiet) and Ctrl-C as its
// cancellation: the progress callback the library calls returns false once an interrupt
// arrived, and the cancelled count comes back as Interrupted. The progress line shows after a
// second; the tests may change that and hold the count (count_test_settings.hpp).

#include <functional>

namespace vesculan::cli {

using ProgressCallback = std::function<bool(double doneShare)>;

// Runs count with a progress callback to hand to the library. Rethrows the library's Error
// but for a cancelled count, which becomes Interrupted.
void runWithProgress(bool quiet, const std::function<void(const ProgressCallback&)>& count);

}  // namespace vesculan::cli
