// Someone else's program on the installed library: a grid made from cells in memory, its
// transiograms, the result files written from two threads at once, and a failure caught as
// a standard exception.

#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include <vesculan/vesculan.hpp>

namespace {

std::string shown(const std::optional<double>& probability) {
  if (!probability) return "none";
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", *probability);
  return text;
}

}  // namespace

int main(int argumentCount, char** arguments) {
  if (argumentCount < 3) return 2;
  // One column of three cells, classes 1, 2, 1 from north to south.
  const std::vector<int32_t> cells = {1, 2, 1};
  const vesculan::Grid grid = vesculan::Grid::fromCells(1, 3, 2, cells);
  const vesculan::Transiograms result = vesculan::estimate(grid, {.width = 1});
  std::printf("version %s\n", vesculan::libraryVersion());
  std::printf("lags %d classes %d\n", result.lagCount(), result.classCount());
  std::printf("pairs(1,2,1) %lld pairs(1,1,2) %lld fromPairs(2,2) %lld\n",
              static_cast<long long>(result.pairs(1, 2, 1)),
              static_cast<long long>(result.pairs(1, 1, 2)),
              static_cast<long long>(result.fromPairs(2, 2)));
  std::printf("p(1,2,1) %s p(1,1,2) %s p(2,1,2) %s\n", shown(result.probability(1, 2, 1)).c_str(),
              shown(result.probability(1, 1, 2)).c_str(),
              shown(result.probability(2, 1, 2)).c_str());
  std::printf("proportions %.4f %.4f\n", result.proportion(1), result.proportion(2));

  // Two threads, each with a grid of its own and a folder of its own.
  std::vector<std::string> failures(2);
  std::vector<std::thread> threads;
  for (int index = 0; index < 2; ++index) {
    threads.emplace_back([&, index] {
      try {
        const vesculan::Grid own = vesculan::readSampleText("1 3\n1 2\n1\n2\n1\n");
        vesculan::writeResultFiles(vesculan::estimate(own, {.width = 1}), arguments[1 + index]);
      } catch (const std::exception& caught) {
        failures[static_cast<size_t>(index)] = caught.what();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& failure : failures) {
    if (!failure.empty()) std::printf("failed: %s\n", failure.c_str());
  }

  try {
    (void)vesculan::readSampleText("2 2\n1 2\n1 NA\n", "broken.txt");
  } catch (const std::exception& caught) {
    const auto* error = dynamic_cast<const vesculan::Error*>(&caught);
    std::printf("refused: %d %s\n", error != nullptr ? vesculan::errorNumber(error->code()) : 0, caught.what());
  }
  return 0;
}
