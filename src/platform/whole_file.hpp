#pragma once
// A whole file read under the name the library's older users know it by (vesculan/files.hpp).

#include <cstddef>
#include <string>

#include "vesculan/files.hpp"

namespace vesculan::platform {

using vesculan::WholeFileContent;
using vesculan::WholeFileOutcome;

inline WholeFileContent readWholeRegularFile(const std::string& path, size_t maxBytes) {
  return readWholeFile(path, maxBytes);
}

}  // namespace vesculan::platform
