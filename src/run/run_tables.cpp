#include "run/run_tables.hpp"

namespace vesculan {
namespace {

// Static storage: zero-filled before the first line is printed, never re-created.
SampleGrid theGrid;
TransiogramTables theTables;

}  // namespace

SampleGrid& runGrid() noexcept { return theGrid; }
TransiogramTables& runTables() noexcept { return theTables; }

}  // namespace vesculan
