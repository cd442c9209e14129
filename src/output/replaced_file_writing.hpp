#pragma once
// Writing a whole output file so that it replaces its target only when complete (through the
// platform's replacing file), with the system's refusals thrown as the catalogue's Errors.

#include <functional>
#include <string>
#include <string_view>

namespace vesculan {

using ByteSink = std::function<void(std::string_view bytes)>;

// Calls produce with a sink for the file's bytes, then puts the file in place of path. On any
// failure (also one thrown by produce) path is left as it was, no temporary file stays beside
// it, and the Error names path: OPEN when the file cannot be created, WRITE when its bytes or
// its renaming are refused.
void writeFileReplacing(const std::string& path, const std::function<void(const ByteSink&)>& produce);

}  // namespace vesculan
