#pragma once
// A map read for counting: its grid and what is known of its classes and cells.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli_failure.hpp"
#include "command_line.hpp"
#include "vesculan/grid.hpp"

namespace vesculan::cli {

struct ClassDescription {
  int code = 0;                     // 1..classCount
  std::optional<double> value;      // the value the input gives the class
  std::optional<std::string> name;  // its category name
};

struct LoadedMap {
  Grid grid;
  std::vector<ClassDescription> classes;  // one for every code 1..classCount, in order
  std::optional<double> cellSize;         // the side of a cell in unit
  std::optional<std::string> unit;
  std::string format;  // "sample" or the raster format's short name
};

// Reads INPUT as the command line says (the format guessed from its first value unless
// given): "-" is standard input, and standard input, a FIFO or a device is read once,
// whole, its format guessed from the bytes read. Throws CliFailure with a report that names
// the file and, where it helps, the line and column.
LoadedMap loadMap(const TransiogramsArguments& arguments);

// The report for an INPUT that cannot be found: error is the errno of looking it up (0 for
// a name that does not exist); a loop of symbolic links is said to be one.
CliFailure inputNotFound(const std::string& path, int error);

// Whether the file's first value reads as an integer, as a sample file's does.
bool looksLikeSampleFile(const std::string& path);
// The same for the first bytes of a file.
bool looksLikeSampleText(std::string_view start);

}  // namespace vesculan::cli
