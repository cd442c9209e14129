#pragma once
// The console program's standard output and standard error, written byte for byte. A failed
// write changes nothing: the console and the reports carry on as if it had been taken.

#include <cerrno>
#include <string_view>

#include "vesculan/files.hpp"

namespace vesculan {

inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Writes all bytes and ignores the outcome; errno stays as it was. Async-signal-safe.
inline void writeIgnoringFailure(int descriptor, std::string_view bytes) noexcept {
  const int saved = errno;
  (void)writeAllBytes(descriptor, bytes);
  errno = saved;
}

}  // namespace vesculan
