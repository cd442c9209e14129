#pragma once
// Reading a regular file whole, with a limit on its size.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vesculan::platform {

enum class WholeFileOutcome { read, cannotOpen, cannotRead, isFolder, notRegularFile, tooLarge };

struct WholeFileContent {
  std::string bytes;
  WholeFileOutcome outcome = WholeFileOutcome::read;
  int error = 0;          // the system's reason for cannotOpen and cannotRead, else 0
  uint64_t statedSize = 0;  // the size the file had when opened
};

// The bytes of the regular file at path, when it holds at most maxBytes (also when it grows
// while it is read). Never throws but for want of memory.
WholeFileContent readWholeRegularFile(const std::string& path, size_t maxBytes);

}  // namespace vesculan::platform
