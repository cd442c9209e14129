#pragma once
// How many lags vesculan reports when --max-lag is not given: the largest lag whose centre
// (as the tables print it: lag * width - width / 2) lies at most half the distance between
// the first and the last cell centre along the grid's shorter side (along its longer side
// for a grid of one row or one column), and at least 1. Beyond it a lag's pairs can only
// come from the map's edges: a pair that long fits across the shorter side only near its
// ends.

namespace vesculan::cli {

int defaultMaxLag(int columns, int rows, int width);

}  // namespace vesculan::cli
