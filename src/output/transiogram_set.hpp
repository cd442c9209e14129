#pragma once
// The transiograms of one run as the result files show them (vesculan::ResultFileSet, public
// in vesculan/result_files.hpp), by the name the figure's internals know it.

#include "vesculan/result_files.hpp"

namespace vesculan::plot {

using TransiogramSet = vesculan::ResultFileSet;

}  // namespace vesculan::plot
