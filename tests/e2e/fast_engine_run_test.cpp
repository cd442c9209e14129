// A run large enough to count with the FFT engine writes the same result files as the plain
// pair loop does.

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "estimate/pair_counting.hpp"
#include "estimate/reference_pair_counter.hpp"
#include "estimate/transiogram_estimation.hpp"
#include "estimate/transition_probabilities.hpp"
#include "support/program_run.hpp"
#include "vesculan/vesculan.hpp"

namespace vesculan::testing {
namespace {

// Patches of classes 1..classCount along each row, with some no-data cells and codes above
// the class count.
std::string patchyGrid(int columns, int rows, int classCount, unsigned seed) {
  std::mt19937 random(seed);
  std::string text = std::to_string(columns) + " " + std::to_string(rows) + "\n1 " +
                     std::to_string(classCount) + "\n";
  for (int row = 0; row < rows; ++row) {
    int code = 1;
    for (int column = 0; column < columns; ++column) {
      if (random() % 5 == 0) code = 1 + static_cast<int>(random() % (classCount + 1));
      const unsigned draw = random() % 20;
      text += draw == 0 ? "-9999" : draw == 1 ? "0" : std::to_string(code);
      text += column + 1 < columns ? " " : "\n";
    }
  }
  return text;
}

// The result files as the plain loop gives them, written into folder.
void writeWithReferenceCounts(const std::string& gridText, int32_t lagWidth,
                              const ScratchFolder& folder) {
  auto grid = makeSampleGrid();
  auto tables = makeTransiogramTables();
  readSampleGridText(*grid, gridText);
  TransiogramEstimate estimate;
  estimate.lagWidth = lagWidth;
  estimate.classCount = grid->classCount;
  estimate.lagCount = prepareLagCount(*grid, lagWidth);
  clearTransiogramTables(estimate.classCount, estimate.lagCount, *tables);
  countPairs(*grid, lagWidth, *tables);
  computeTransitionProbabilities(estimate.classCount, estimate.lagCount, *tables);
  fillLagZeroTable(estimate.classCount, *tables);
  computeClassProportions(*grid, estimate.classCount, *tables);
  writeResultFilesInto(folder.path().string(), *tables, estimate);
}

TEST(FastEngineRun, ResultFilesEqualThoseOfThePlainPairLoop) {
  struct Case {
    int columns, rows, classCount, width;
  };
  const Case cases[] = {{61, 43, 11, 1}, {37, 80, 4, 3}, {200, 16, 26, 2}};
  for (const Case& c : cases) {
    const std::string gridText = patchyGrid(c.columns, c.rows, c.classCount, 17u + c.columns);
    {
      auto grid = makeSampleGrid();
      readSampleGridText(*grid, gridText);
      ASSERT_EQ(choosePairCounter(*grid, c.classCount), PairCounterChoice::correlationEngine)
          << c.columns << " x " << c.rows << " must take the engine";
    }
    ScratchFolder run;
    ScratchFolder reference;
    run.write("sampledata.txt", gridText);
    const ProgramResult result = runVesculanOmni(run.path(), std::to_string(c.width) + "\n");
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    writeWithReferenceCounts(gridText, c.width, reference);
    const std::vector<std::string> written = reference.entries();
    EXPECT_EQ(run.entries().size(), written.size() + 1);  // and sampledata.txt
    for (const std::string& name : written) {
      EXPECT_EQ(run.read(name), reference.read(name)) << name << ", " << c.columns << " x " << c.rows;
    }
  }
}

}  // namespace
}  // namespace vesculan::testing
