// A run large enough to count with the FFT engine writes the same result files as the plain
// pair loop does.

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "estimate/lag_binning.hpp"
#include "estimate/pair_counter_choice.hpp"
#include "model/transiograms_builder.hpp"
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

// The result files as a plain pair loop gives them, written into folder.
void writeWithReferenceCounts(const std::string& gridText, int32_t lagWidth,
                              const ScratchFolder& folder) {
  const Grid grid = readSampleText(gridText);
  const int lagCount = computeLagCount(grid.columns(), grid.rows(), lagWidth);
  TransiogramCounts counts;
  counts.classCount = grid.classCount();
  counts.lagCount = lagCount;
  counts.width = lagWidth;
  counts.directions = {Direction{}};
  const size_t classes = static_cast<size_t>(grid.classCount());
  counts.pairs.assign(classes * classes * static_cast<size_t>(lagCount), 0);
  counts.distanceSums.assign(static_cast<size_t>(lagCount), 0.0);
  counts.lagPairs.assign(static_cast<size_t>(lagCount), 0);
  counts.classCells.assign(classes, 0);
  counts.validCells = grid.validCellCount();
  auto counted = [&](int32_t code) { return code >= 1 && code <= grid.classCount(); };
  for (int row1 = 1; row1 <= grid.rows(); ++row1) {
    for (int column1 = 1; column1 <= grid.columns(); ++column1) {
      const int32_t code1 = grid.code(column1, row1);
      if (!counted(code1)) continue;
      ++counts.classCells[static_cast<size_t>(code1 - 1)];
      for (int row2 = 1; row2 <= grid.rows(); ++row2) {
        for (int column2 = 1; column2 <= grid.columns(); ++column2) {
          const int32_t code2 = grid.code(column2, row2);
          if (!counted(code2) || (row1 == row2 && column1 == column2)) continue;
          const int lag = lagIndex(cellDistance(column2 - column1, row2 - row1), lagWidth);
          if (lag < 1 || lag > lagCount) continue;
          ++counts.pairs[((static_cast<size_t>(code1 - 1) * classes + (code2 - 1)) *
                          static_cast<size_t>(lagCount)) + static_cast<size_t>(lag - 1)];
        }
      }
    }
  }
  writeResultFiles(TransiogramsBuilder::build(std::move(counts)), folder.path());
}

TEST(FastEngineRun, ResultFilesEqualThoseOfThePlainPairLoop) {
  struct Case {
    int columns, rows, classCount, width;
  };
  const Case cases[] = {{61, 43, 11, 1}, {37, 80, 4, 3}, {200, 40, 26, 2}};
  for (const Case& c : cases) {
    const std::string gridText = patchyGrid(c.columns, c.rows, c.classCount, 17u + c.columns);
    {
      const Grid grid = readSampleText(gridText);
      PairCountJob job;
      job.grid = &grid;
      job.lagWidth = c.width;
      job.lagCount = computeLagCount(grid.columns(), grid.rows(), c.width);
      ASSERT_EQ(choosePairCounter(job), PairCounterKind::correlationEngine)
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
