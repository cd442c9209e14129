#pragma once
// The plot tool's file access: reading a result file whole, and putting the figure in place
// so that a failure never leaves a partial one behind.

#include <cstddef>
#include <string>
#include <string_view>

namespace vesculan::plot {

// The largest file taken as a result file. A run's largest file (35 classes, 3000 lags)
// holds under 10 MB; anything far beyond that is not one.
inline constexpr size_t kMaxResultFileBytes = size_t{64} << 20;

// The whole content of the regular file at path. Throws PlotError naming the path when it
// cannot be opened or read, is not a regular file, or is larger than kMaxResultFileBytes.
std::string readWholeFile(const std::string& path);

// Writes bytes to a new temporary file in the folder of path, then renames it to path,
// replacing a file of that name. On any failure the temporary file is removed, path is left
// as it was, and a PlotError naming path is thrown.
void writeFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace vesculan::plot
