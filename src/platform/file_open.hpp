#pragma once
// Opening files the way the program does: read-write, then read-only, then write-only.
// Failures come back as the catalogue's open failure for the system's reason.

#include "model/failure_report.hpp"

namespace vesculan::platform {

enum class OpenedMode { readWrite, readOnly, writeOnly };

struct OpenedFile {
  int descriptor = -1;
  OpenedMode mode = OpenedMode::readWrite;
  bool existedBefore = false;  // an existing file was opened unchanged
  bool isRegularFile = true;
};

// Opens name; a missing file is created empty (exclusively: a file that appears in between
// is the file-exists failure). A folder is refused as access denied. Throws FailureReport
// (operation OPEN, the given name) when every way fails.
OpenedFile openWithFallbacks(const char* name);

// Cuts an opened file to zero length when it is a regular file that is not empty; anything
// else (a device such as /dev/null, an empty file) is left as it is. Returns 0 or the
// system's reason.
int cutToZeroLength(int descriptor) noexcept;

}  // namespace vesculan::platform
