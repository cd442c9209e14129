/*
 * Writes text to standard output and turns a refused write into a CliFailure for the caller.
 */
#include "standard_output.hpp"

#include <unistd.h>

#include "cli_failure.hpp"
#include "vesculan/files.hpp"

namespace vesculan::cli {

void writeStandardOutput(std::string_view text) {
  if (writeAllBytes(STDOUT_FILENO, text) != 0) {
    throw CliFailure("cannot write to standard output");
  }
}

}  // namespace vesculan::cli
