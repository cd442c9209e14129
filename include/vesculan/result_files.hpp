#pragma once
// The console program's result files, from the library's results.

#include <filesystem>

#include "vesculan/transiograms.hpp"

namespace vesculan {

// The console program's limits, and so the most the result files show: class codes 1..35,
// lags 1..3000.
inline constexpr int kResultFileMaxClasses = 35;
inline constexpr int kResultFileMaxLags = 3000;

// "VesculanOmni_1.txt" .. into folder, as the console program writes them for the same grid
// and width: file 1 always, files 2, 3 and 4 from 9, 17 and 25 classes on; an existing file
// is replaced as a whole, and what reached a file stays on a failure. Omnidirectional results
// of at most 35 classes and 3000 lags only; the first direction must be the whole circle, and
// the lags every lag of the map (result.mapLagCount(), where known: a result counted without
// maxLag). Throws Error (not found when the folder does not exist; beyond the result files
// for a result they cannot show).
void writeResultFiles(const Transiograms& result, const std::filesystem::path& folder);

}  // namespace vesculan
