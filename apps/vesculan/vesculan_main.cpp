// vesculan: transiograms of categorical maps from the command line.

#include <string>
#include <vector>

#include "vesculan_run.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return vesculan::cli::runVesculan(arguments);
}
