#pragma once
// Raw byte I/O on file descriptors. The only place besides file_open that calls read,
// write and close.

#include <cstddef>
#include <sys/types.h>

namespace vesculan::platform {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// One read of at most capacity bytes (retried on EINTR). Returns the byte count, 0 at the
// end of the data, or -1 with the system's reason in *error.
ssize_t readBlock(int descriptor, char* buffer, size_t capacity, int* error) noexcept;

// Writes all bytes (retrying short writes and EINTR). Returns 0, or the system's reason.
// Async-signal-safe.
int writeAll(int descriptor, const char* bytes, size_t count) noexcept;

// Writes the bytes of first and then those of second, all of them, in as few system calls as
// the system allows (one gathered write when it takes everything). Returns 0, or the
// system's reason. Async-signal-safe.
int writeAllGathered(int descriptor, const char* first, size_t firstCount, const char* second,
                     size_t secondCount) noexcept;

// Writes and ignores the outcome (console lines, reports). Async-signal-safe.
void writeIgnoringResult(int descriptor, const char* bytes, size_t count) noexcept;

// Closes; returns 0 or the system's reason. Async-signal-safe.
int closeDescriptor(int descriptor) noexcept;

}  // namespace vesculan::platform
