#pragma once
// vesculan transiograms: reads the map, counts, writes the outputs into the output folder
// together, and prints the summary.

#include "command_line.hpp"

namespace vesculan::cli {

// Throws CliFailure (Interrupted after Ctrl-C).
void runTransiogramsCommand(const TransiogramsArguments& arguments);

// The output folder: --output, or INPUT's name with ".transiograms" appended.
std::string outputFolderFor(const TransiogramsArguments& arguments);

}  // namespace vesculan::cli
