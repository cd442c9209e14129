// vesculan-omni-import: turns one band of a GIS raster into the sample file of vesculan-omni.

#include <csignal>
#include <string>
#include <vector>

#include "import_run.hpp"

int main(int argumentCount, char** argumentValues) {
  // A write beyond the file-size limit then fails with EFBIG instead of ending the process,
  // so the temporary files are still removed.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string> arguments(argumentValues + 1, argumentValues + argumentCount);
  return vesculan::import::runImport(arguments);
}
