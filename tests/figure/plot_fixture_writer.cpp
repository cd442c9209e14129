// Writes the result files of a made-up run for the browser test:
//   plot_fixture_writer FOLDER CLASSES WIDTH LAGS
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "figure/result_file_fixture.hpp"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: plot_fixture_writer FOLDER CLASSES WIDTH LAGS\n");
    return 2;
  }
  try {
    const auto run = vesculan::plot::testing::makeSmoothRun(
        std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    vesculan::plot::testing::writeFixtureFiles(run, argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "plot_fixture_writer: %s\n", error.what());
    return 1;
  }
  return 0;
}
