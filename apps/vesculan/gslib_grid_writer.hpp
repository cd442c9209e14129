#pragma once
// GSLIB grid files as vesculan writes them: a title line, the number of variables, one name
// per line, then one line per cell with the variables' values separated by blanks. The
// cells run x fastest from the west, then y from the south, then z from the bottom: the
// order 'vesculan transiograms --grid NX,NY,NZ' reads back.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "output_staging.hpp"

namespace vesculan::cli {

// The no-data value of the class codes written: the one GSLIB files use, which the grid
// reader takes as no data.
inline constexpr int kGslibNoData = -999;

struct GslibGrid {
  std::string title;
  std::vector<std::string> names;  // one per variable
  int layers = 0;                  // the library's order: the top layer, the north row first
  int rows = 0;
  int columns = 0;
  // The text of variable v at a cell of the library's order (layer * rows + row) * columns +
  // column.
  std::function<void(std::string& line, size_t variable, size_t cell)> appendValue;
};

// Writes the grid into the staged output name, streamed, stopped by Ctrl-C on the way
// (Interrupted). Throws CliFailure naming the target.
void writeGslibGrid(OutputStaging& staging, const std::string& name, const GslibGrid& grid);

// The text of a class code, 0 (no data) as kGslibNoData.
void appendClassCode(std::string& line, int32_t code);
// A share as a real number of six decimals.
void appendShare(std::string& line, double share);

}  // namespace vesculan::cli
