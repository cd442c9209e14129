#pragma once
// The sample file vesculan-omni reads: line 1 the column and row counts, line 2 the class
// range "1 K", then one line per grid row from the top row down, the codes separated by
// single blanks. Lines end with a line feed.

#include "byte_sink.hpp"
#include "classified_grid.hpp"

namespace vesculan::import {

void writeSampleFile(const ClassifiedGrid& grid, ByteSink& sink);

}  // namespace vesculan::import
