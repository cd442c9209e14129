#pragma once
// VesculanOmni as a library: categorical grids in, exact experimental transiograms out.
//
//   vesculan::Grid grid = vesculan::readSampleFile("soil.txt");
//   vesculan::Transiograms result = vesculan::estimate(grid, {.width = 2});
//   std::optional<double> p = result.probability(1, 2, 1);   // from 1 to 2 at lag 1
//
// Every failure is thrown as vesculan::Error (but for the file steps of files.hpp, which
// return the system's reason). Nothing here prints or ends the process, and the library
// holds no mutable global state: threads may use it at once.

#include "vesculan/class_summary.hpp"
#include "vesculan/error.hpp"
#include "vesculan/files.hpp"
#include "vesculan/figure.hpp"
#include "vesculan/grid.hpp"
#include "vesculan/lag_map.hpp"
#include "vesculan/layered_grid.hpp"
#include "vesculan/models.hpp"
#include "vesculan/open_files.hpp"
#include "vesculan/points.hpp"
#include "vesculan/result_files.hpp"
#include "vesculan/simulation.hpp"
#include "vesculan/spatial_markov_model.hpp"
#include "vesculan/threads.hpp"
#include "vesculan/tidy_csv.hpp"
#include "vesculan/transiograms.hpp"
#include "vesculan/utf8.hpp"
#include "vesculan/version.hpp"
