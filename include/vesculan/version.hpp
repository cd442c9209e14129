#pragma once

namespace vesculan {

// The library's version, "major.minor.patch".
const char* libraryVersion() noexcept;

}  // namespace vesculan
