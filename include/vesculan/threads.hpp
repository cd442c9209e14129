#pragma once
// The threads the library's counts and fits use when a caller leaves the choice to it.

namespace vesculan {

// The processor cores this process may run on (its affinity mask; at least 1): what a
// thread count of 0 stands for.
int usableCoreCount() noexcept;

}  // namespace vesculan
