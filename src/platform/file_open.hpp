#pragma once
// Opening files the way the console program does: read-write, then read-only, then
// write-only. Failures come back as the system's reason (errno).

namespace vesculan::platform {

enum class OpenedMode { readWrite, readOnly, writeOnly };

struct OpenedFile {
  int descriptor = -1;
  OpenedMode mode = OpenedMode::readWrite;
  bool existedBefore = false;  // an existing file was opened unchanged
  bool isRegularFile = true;
  int error = 0;  // the system's reason when every way failed (descriptor -1)
};

// Opens name; a missing file is created empty (exclusively: a file that appears in between
// is EEXIST). A folder is refused as EISDIR.
OpenedFile openWithFallbacks(const char* name) noexcept;

// Opens an existing file for reading only; a folder is refused as EISDIR. Returns the
// descriptor, or -1 with the system's reason in *error.
int openForReading(const char* name, int* error) noexcept;

// Cuts an opened file to zero length when it is a regular file that is not empty; anything
// else (a device such as /dev/null, an empty file) is left as it is. Returns 0 or the
// system's reason.
int cutToZeroLength(int descriptor) noexcept;

}  // namespace vesculan::platform
