#pragma once
// The run's grid and tables: single fixed-capacity tables that exist, zero-filled, for the
// whole run.

#include "model/sample_grid.hpp"
#include "model/transiogram_tables.hpp"

namespace vesculan {

SampleGrid& runGrid() noexcept;
TransiogramTables& runTables() noexcept;

}  // namespace vesculan
