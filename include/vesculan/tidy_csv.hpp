#pragma once
// The results as one tidy table, for spreadsheets, R and pandas.

#include <filesystem>
#include <optional>

#include "vesculan/transiograms.hpp"

namespace vesculan {

// Writes file: the header line
//   direction,tolerance,from,to,lag,h,mean_distance,distance,pairs,from_pairs,p
// then one line for every direction, from-class, to-class and lag, in that order, LF line
// ends. direction is "omni" for the whole circle (tolerance empty) or the azimuth; h the lag
// centre as the result files print it; mean_distance the lag's meanDistance in cell widths and
// distance that times cellSize (empty when the cell size is unknown); p empty where there are
// no pairs, mean_distance and distance empty where the lag has no pair at all. Real numbers in
// the shortest form that reads back to the same double. The file replaces an existing one only
// when complete. Throws Error.
void writeTidyCsv(const Transiograms& result, const std::filesystem::path& file,
                  std::optional<double> cellSize = {});

}  // namespace vesculan
