#pragma once
// What a program prints on standard output: all of it, or a failure of the run.

#include <string_view>

namespace vesculan::cli {

// Writes text to standard output in full; throws CliFailure ("cannot write to standard
// output") when the output refuses it (a full disk, a closed pipe), so that the program does
// not end as if its output had reached the user.
void writeStandardOutput(std::string_view text);

}  // namespace vesculan::cli
