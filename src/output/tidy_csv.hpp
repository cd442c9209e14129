#pragma once
// The tidy table of a result: one line for every direction, from-class, to-class and lag
// (in that order) under the header
//   direction,tolerance,from,to,lag,h,mean_distance,distance,pairs,from_pairs,p
// with LF line ends. direction is "omni" for the whole circle (its tolerance empty) or the
// azimuth; h the lag centre as the result files print it; mean_distance the lag's mean
// pair distance in cell widths and distance that times the cell size (both empty where the
// lag has no pair, distance also where the cell size is unknown); p empty where the
// from-class has no pairs. Real numbers in the shortest form that reads back to the same
// double.

#include <functional>
#include <optional>
#include <string_view>

#include "vesculan/transiograms.hpp"

namespace vesculan {

inline constexpr std::string_view kTidyCsvHeader =
    "direction,tolerance,from,to,lag,h,mean_distance,distance,pairs,from_pairs,p\n";

// Hands the table's bytes to sink in pieces of a few tens of kilobytes.
void writeTidyCsvTo(const Transiograms& result, std::optional<double> cellSize,
                    const std::function<void(std::string_view bytes)>& sink);

}  // namespace vesculan
