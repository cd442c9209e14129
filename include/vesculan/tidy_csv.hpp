#pragma once
// The results as one tidy table, for spreadsheets, R and pandas.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vesculan/transiograms.hpp"

namespace vesculan {

// The table's columns, in order, and its header line.
inline constexpr std::array<std::string_view, 11> kTidyCsvColumns = {
    "direction", "tolerance",     "from",     "to",         "lag", "h",
    "mean_distance", "distance", "pairs", "from_pairs", "p"};
inline constexpr std::string_view kTidyCsvHeader =
    "direction,tolerance,from,to,lag,h,mean_distance,distance,pairs,from_pairs,p\n";

// The direction column's text for a direction: "omni" for the whole circle, else the
// azimuth; for 3-D input "azimuth/dip" (30/0), "vertical" or "horizontal". The class table
// names directions by it too.
std::string tidyDirectionLabel(const Direction& direction);

// Writes file: the header line
//   direction,tolerance,from,to,lag,h,mean_distance,distance,pairs,from_pairs,p
// then one line for every direction, from-class, to-class and lag, in that order, LF line
// ends. direction is "omni" for the whole circle (tolerance empty) or the azimuth, for 3-D
// input "azimuth/dip" (30/0), "vertical" or "horizontal"; h the lag centre as the result files
// print it (lagCentreDistance for a width that is not whole); mean_distance the lag's
// meanDistance in the result's unit and distance that times cellSize (empty when the cell size
// is unknown; for a result in map units the mean distance itself, cellSize unused); p empty where there are
// no pairs, mean_distance and distance empty where the lag has no pair at all. Real numbers in
// the shortest form that reads back to the same double. The file replaces an existing one only
// when complete. Throws Error.
void writeTidyCsv(const Transiograms& result, const std::filesystem::path& file,
                  std::optional<double> cellSize = {});

// The same bytes handed to sink in pieces of a few tens of kilobytes.
void writeTidyCsvTo(const Transiograms& result, std::optional<double> cellSize,
                    const std::function<void(std::string_view bytes)>& sink);

// The counts a table holds, read back from its bytes, for classes 1..classCount: the
// directions in the order of their first line (sectors, and for 3-D input cones, vertical
// and horizontal, as their labels say), the lags up to the largest, the pair counts, and the
// distance sums as each lag's mean distance times its pairs. The table does not hold the
// width, its unit, the class cells or the valid cells (0 and empty here). Throws Error 6614
// at the line at fault (line 1: not the header; line 0: no line below the header).
TransiogramCounts readTidyCsv(std::string_view table, int classCount);

}  // namespace vesculan
