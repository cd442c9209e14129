#pragma once
// Part of a result: some of its directions and its first lags. One count serves both the
// figure's lags and directions and the result files' own omnidirectional lags.

#include <vector>

#include "vesculan/transiograms.hpp"

namespace vesculan::cli {

Transiograms sliceResult(const Transiograms& result, const std::vector<int>& directions,
                         int lagCount);

}  // namespace vesculan::cli
