/*
 * Checks the set of result files written for a transiogram result: how many there are, which rows
 * each one holds, their exact text and which results are refused. Most tests fill a
 * TransiogramCounts by hand, have TransiogramsBuilder turn it into a result, write that into a
 * scratch folder and read the files back. Writing can leave files open in a list, and their last
 * bytes arrive only at closing, so the list is emptied before the contents are compared. The
 * lag-centre formula is tested apart from the files, down to its 32-bit wrapping.
 */
#include "output/result_file_format.hpp"
#include "output/result_files.hpp"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/failure_report.hpp"
#include "model/transiograms_builder.hpp"
#include "output_test_support.hpp"
#include "support/program_run.hpp"
#include "support/worked_example.hpp"
#include "vesculan/open_files.hpp"
#include "vesculan/result_files.hpp"

namespace vesculan {
namespace {

using testing::ScratchFolder;
using testing::splitLines;

// Counts of a result with no pair at all: every lag line shows zeros.
TransiogramCounts emptyCounts(int32_t classCount, int32_t lagWidth, int32_t lagCount) {
  TransiogramCounts counts;
  counts.classCount = classCount;
  counts.lagCount = lagCount;
  counts.width = lagWidth;
  // One default Direction is the form the files accept; a test below puts {90, 45} here and
  // expects a refusal.
  counts.directions = {Direction{}};
  const size_t classes = static_cast<size_t>(classCount);
  // One entry for each from class, to class and lag: 2 classes and 3 lags give 12. With no lags
  // the array is empty.
  counts.pairs.assign(classes * classes * static_cast<size_t>(lagCount), 0);
  counts.distanceSums.assign(static_cast<size_t>(lagCount), 0.0);
  counts.lagPairs.assign(static_cast<size_t>(lagCount), 0);
  // One cell per class keeps the cells in step with validCells, which is their sum.
  counts.classCells.assign(classes, 1);
  counts.validCells = classCount;
  return counts;
}

// Classes and lags count from 1, and the lag varies fastest. With 2 classes and 3 lags, from 2, to
// 1 and lag 3 give (1 * 2 + 0) * 3 + 2 = 8. Nothing is range-checked, and distanceSums and
// lagPairs stay as they were.
void setPairs(TransiogramCounts& counts, int32_t from, int32_t to, int32_t lag, int64_t pairs) {
  const size_t classes = static_cast<size_t>(counts.classCount);
  counts.pairs[(static_cast<size_t>(from - 1) * classes + static_cast<size_t>(to - 1)) *
                   static_cast<size_t>(counts.lagCount) +
               static_cast<size_t>(lag - 1)] = pairs;
}

class ResultFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(testing::openFiles().size(), 0); }
  void TearDown() override { testing::closeEveryOpenFile(); }

  // Writes the result files in the scratch folder and ends as a run does; returns how many
  // files were left open for the end of the run.
  int write(TransiogramCounts counts) {
    const Transiograms result = TransiogramsBuilder::build(std::move(counts));
    // writeResultFileSet is given no folder, so the working folder is switched to the scratch
    // folder for the rest of this function.
    testing::WorkingFolder working(folder.path());
    writeResultFileSet(result, testing::openFiles());
    // Closing hands over what still waits in the writers, so the files are complete once this
    // function has returned.
    return testing::closeEveryOpenFile();
  }

  ScratchFolder folder;
};

TEST_F(ResultFilesTest, WritesTheTwoClassExampleByteForByte) {
  TransiogramCounts counts = emptyCounts(2, 2, 3);
  counts.classCells = {1, 3};  // proportions 0.25 and 0.75
  counts.validCells = 4;
  // Pairs giving 0.6 and 0.4, 2/15 and 13/15 at lag 1; 0.5, 0.5, 0.25 and 0.75 at lag 2;
  // 1/32, 31/32, 0 and 1 at lag 3.
  const int64_t pairs[3][2][2] = {{{3, 2}, {2, 13}}, {{1, 1}, {1, 3}}, {{1, 31}, {0, 1}}};
  // Each probability is a pair count divided by the sum of its from row: at lag 1, 3 / (3 + 2) =
  // 0.6 and 2 / (2 + 13) = 2/15. The 1/32 of lag 3 is 0.03125, an exact tie when rounded to four
  // decimals.
  for (int32_t lag = 1; lag <= 3; ++lag) {
    for (int32_t from = 1; from <= 2; ++from) {
      for (int32_t to = 1; to <= 2; ++to) setPairs(counts, from, to, lag, pairs[lag - 1][from - 1][to - 1]);
    }
  }
  EXPECT_EQ(write(std::move(counts)), 1);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"VesculanOmni_1.txt"});
  EXPECT_EQ(folder.read("VesculanOmni_1.txt"), testing::kWorkedExampleResultFile);
}

// Which files a class count writes, and their sizes (the sum of their line lengths, line
// ends included, worked out once by hand from the line-length table).
TEST_F(ResultFilesTest, ClassCountsChooseTheFilesAndTheirSizes) {
  struct Case {
    int32_t classCount, lagWidth, lagCount;
    std::vector<uintmax_t> sizes;  // of files 1, 2, ...
    int filesLeftOpen;
  };
  // Files 1 to 3 hold eight from rows each, and file 4 the rows from 25 on. File 4 for 25 classes
  // and 1 lag has 25 pairs: a title of 44 bytes, a header of 256 and two lag lines of 207 make
  // 714. File 2 for 9 classes still has all eight rows, 72 pairs: 44 + 726 + 3 * 583 = 2519.
  const Case cases[] = {
      {8, 1, 5, {3946}, 1},
      {9, 3, 2, {2669, 2519}, 2},
      {25, 1, 1, {5542, 5264, 5264, 714}, 3},  // file 4 is closed already
      {35, 2, 3, {12196, 11838, 11838, 16248}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classCount);
    // Files of the previous case would otherwise be counted in the comparison of names below.
    for (const std::string& name : folder.entries()) std::filesystem::remove(folder / name);
    EXPECT_EQ(write(emptyCounts(c.classCount, c.lagWidth, c.lagCount)), c.filesLeftOpen);
    std::vector<std::string> names;
    for (size_t number = 1; number <= c.sizes.size(); ++number) {
      names.push_back(result_file_format::fileName(static_cast<int32_t>(number)));
      EXPECT_EQ(std::filesystem::file_size(folder / names.back()), c.sizes[number - 1]) << number;
    }
    // Comparing the whole folder also catches a file beyond the expected ones.
    EXPECT_EQ(folder.entries(), names);
  }
}

TEST_F(ResultFilesTest, EachFileShowsItsOwnRows) {
  TransiogramCounts counts = emptyCounts(25, 3, 2);
  // These pairs put known values into files 3 and 4. Row 25 splits evenly into 1 / 2 and 1 / 2,
  // and row 17 into 1 / 8 and 7 / 8. They are set for lag 1 only, so lag 2 shows rows without
  // pairs.
  setPairs(counts, 25, 25, 1, 1);
  setPairs(counts, 25, 24, 1, 1);
  setPairs(counts, 17, 1, 1, 1);
  setPairs(counts, 17, 2, 1, 7);
  EXPECT_EQ(write(std::move(counts)), 3);

  const std::vector<std::string> second = splitLines(folder.read("VesculanOmni_2.txt"));
  // Title, header, lag 0 and the two lags; only file 1 has further lines before its title.
  ASSERT_EQ(second.size(), 5u);
  EXPECT_EQ(second[0], " Omni-directional Experiental Transiograms");
  EXPECT_EQ(second[1].substr(0, 14), "  h ;p( 9, 1);");
  EXPECT_EQ(second[1].substr(second[1].size() - 10), " p(16,25);");
  // Lag 0: the identity of the file's own rows, pairs (9, 9) to (16, 16).
  std::string lagZero = "   0;";
  for (int32_t from = 9; from <= 16; ++from) {
    for (int32_t to = 1; to <= 25; ++to) lagZero += from == to ? " 1.0000;" : "  .0000;";
  }
  EXPECT_EQ(second[2], lagZero);
  // Lag centres with width 3: 2, 5.
  EXPECT_EQ(second[3].substr(0, 5), "   2;");
  EXPECT_EQ(second[4].substr(0, 5), "   5;");

  // In a lag line, 5 characters come before the first field and each field takes 8. The 17th field
  // thus starts at 5 + 16 * 8 = 133, and its number one place later, after the blank.
  const std::vector<std::string> third = splitLines(folder.read("VesculanOmni_3.txt"));
  EXPECT_EQ(third[1].substr(0, 14), "  h ;p(17, 1);");
  // The first 1.0000 of file 3's lag-0 line is the pair (17, 17), its 17th field.
  EXPECT_EQ(third[2].find("1.0000"), 5u + 16u * 8u + 1u);
  EXPECT_EQ(third[3].substr(0, 21), "   2;  .1250;  .8750;");

  const std::vector<std::string> fourth = splitLines(folder.read("VesculanOmni_4.txt"));
  ASSERT_EQ(fourth.size(), 5u);
  std::string header = "  h ;";
  // With 25 classes file 4 has the single row 25. The first entry follows the semicolon directly,
  // later ones have a blank before them, and class numbers are padded to two places.
  for (int32_t to = 1; to <= 25; ++to) {
    header +=
        std::string(to > 1 ? " " : "") + "p(25," + (to < 10 ? " " : "") + std::to_string(to) + ");";
  }
  EXPECT_EQ(fourth[1], header);
  // The last 16 characters are the last two fields, the pairs (25, 24) and (25, 25).
  EXPECT_EQ(fourth[3].substr(fourth[3].size() - 16), "  .5000;  .5000;");
  EXPECT_EQ(fourth[4].substr(fourth[4].size() - 16), "  .0000;  .0000;") << "no pairs: zeros";
}

TEST_F(ResultFilesTest, AFileNotWrittenThisRunIsLeftAlone) {
  folder.write("VesculanOmni_1.txt", std::string(100000, 'o'));
  folder.write("VesculanOmni_2.txt", "old second file");
  folder.write("VesculanOmni_3.txt", "left by a run with 20 classes");
  // Nine classes need two files. The first must lose all its 100000 old bytes, and the third,
  // though its name belongs to the set, must not be touched.
  EXPECT_EQ(write(emptyCounts(9, 1, 2)), 2);
  EXPECT_EQ(std::filesystem::file_size(folder / "VesculanOmni_1.txt"), 2669u);
  EXPECT_EQ(std::filesystem::file_size(folder / "VesculanOmni_2.txt"), 2519u);
  EXPECT_EQ(folder.read("VesculanOmni_3.txt"), "left by a run with 20 classes");
  EXPECT_FALSE(folder.exists("VesculanOmni_4.txt"));
}

TEST_F(ResultFilesTest, WithoutLagsEachFileEndsWithItsLagZeroLine) {
  EXPECT_EQ(write(emptyCounts(1, 5, 0)), 1);
  const std::vector<std::string> lines = splitLines(folder.read("VesculanOmni_1.txt"));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], " Tolerance width (data pairs into one lag)          5");
  EXPECT_EQ(lines[2], "  1.0000;");
  // With one class the file still has the eight rows of a full file, each with the single to class
  // 1. In the lag-0 line only (1, 1) lies on the diagonal, so the other seven fields are zero.
  EXPECT_EQ(lines[4],
            "  h ;p( 1, 1); p( 2, 1); p( 3, 1); p( 4, 1); p( 5, 1); p( 6, 1); p( 7, 1); p( 8, 1);");
  EXPECT_EQ(lines[5], "   0; 1.0000;  .0000;  .0000;  .0000;  .0000;  .0000;  .0000;  .0000;");
}

TEST_F(ResultFilesTest, LagCentresBeyondThreeDigitsShowAsterisks) {
  EXPECT_EQ(write(emptyCounts(1, 1, 1001)), 1);
  const std::vector<std::string> lines = splitLines(folder.read("VesculanOmni_1.txt"));
  // File 1 has six lines before lag 1, so lag n stands at index 5 + n. With width 1 the centre
  // equals the lag, and lag 1000 is the first that does not fit the three places.
  ASSERT_EQ(lines.size(), 6u + 1001u);
  EXPECT_EQ(lines[6].substr(0, 5), "   1;");
  EXPECT_EQ(lines[6 + 998].substr(0, 5), " 999;");
  EXPECT_EQ(lines[6 + 999].substr(0, 5), " ***;");
  EXPECT_EQ(lines[6 + 1000].substr(0, 5), " ***;");
}

// The half is an integer division: lag 2 of width 2 gives 4 - 1 = 3, lag 3 of width 3 gives 9 - 1
// = 8. For width -3 the half is -1, so lag 1 gives -3 + 1 = -2.
TEST(LagCentre, IsTheLagTimesTheWidthLessHalfTheWidth) {
  EXPECT_EQ(result_file_format::lagCentre(1, 1), 1);
  EXPECT_EQ(result_file_format::lagCentre(7, 1), 7);
  EXPECT_EQ(result_file_format::lagCentre(1, 2), 1);
  EXPECT_EQ(result_file_format::lagCentre(2, 2), 3);
  EXPECT_EQ(result_file_format::lagCentre(63, 2), 125);
  EXPECT_EQ(result_file_format::lagCentre(1, 3), 2);
  EXPECT_EQ(result_file_format::lagCentre(3, 3), 8);
  EXPECT_EQ(result_file_format::lagCentre(1, -3), -2);  // the division truncates toward zero
  EXPECT_EQ(result_file_format::lagCentre(3000, 100), 299950);
  // Beyond 32 bits the arithmetic wraps, as 32-bit arithmetic does (and without undefined
  // behaviour here).
  EXPECT_EQ(result_file_format::lagCentre(3000, INT32_MAX),
            static_cast<int32_t>(static_cast<uint32_t>(3000u * static_cast<uint32_t>(INT32_MAX) -
                                                       static_cast<uint32_t>(INT32_MAX / 2))));
  // 2 * INT32_MIN wraps to 0, and taking away half of INT32_MIN adds 2^30, which is 0x40000000.
  EXPECT_EQ(result_file_format::lagCentre(2, INT32_MIN), 0x40000000);
}

TEST_F(ResultFilesTest, RefusesResultsBeyondTheFiles) {
  struct Case {
    TransiogramCounts counts;
    const char* what;
  };
  TransiogramCounts directional = emptyCounts(2, 1, 2);
  directional.directions = {Direction{90, 45}};
  // The number of lags must equal the map's, so with mapLagCount 3 both 2 and 4 lags are refused.
  TransiogramCounts fewerLags = emptyCounts(2, 1, 2);
  fewerLags.mapLagCount = 3;
  TransiogramCounts moreLags = emptyCounts(2, 1, 4);
  moreLags.mapLagCount = 3;
  Case cases[] = {{emptyCounts(36, 1, 1), "36 classes"},
                  {emptyCounts(1, 1, 3001), "3001 lags"},
                  {std::move(directional), "a direction"},
                  {std::move(fewerLags), "fewer lags than the map's"},
                  {std::move(moreLags), "more lags than the map's"}};
  // The reference is not const because the counts are moved out of the case into the builder.
  for (Case& c : cases) {
    const Transiograms result = TransiogramsBuilder::build(std::move(c.counts));
    try {
      writeResultFiles(result, folder.path());
      ADD_FAILURE() << c.what << " written";
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), ErrorCode::beyondResultFiles) << c.what;
    }
  }
  // Checked once for all the cases: a refusal has to come before the first file is created.
  EXPECT_TRUE(folder.entries().empty());
}

TEST_F(ResultFilesTest, TakeEveryLagOfTheMapAndNameHowToCountIt) {
  const std::vector<int32_t> cells = {1, 2, 1, 2, 2, 1, 1, 1, 2, 1, 2, 2};
  const Grid grid = Grid::fromCells(4, 3, 2, cells);
  try {
    // The default maximum lag covers only part of this 4 by 3 map, so the result has fewer lags
    // than the files require. The message has to name the setting that counts them all.
    writeResultFiles(estimate(grid, {.width = 1, .maxLag = defaultMaxLag(grid, 1)}),
                     folder.path());
    FAIL() << "written with the default lags";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::beyondResultFiles);
    EXPECT_NE(std::string(error.what()).find("max_lag=\"all\""), std::string::npos)
        << error.what();
  }
  EXPECT_TRUE(folder.entries().empty());
  // Without maxLag the estimate takes every lag, and the same grid is then accepted.
  writeResultFiles(estimate(grid, {.width = 1}), folder.path());
  EXPECT_EQ(folder.entries().size(), 1u);
}

TEST_F(ResultFilesTest, TheLibraryRefusesAFolderThatDoesNotExist) {
  const Transiograms result = TransiogramsBuilder::build(emptyCounts(2, 1, 1));
  try {
    writeResultFiles(result, folder / "missing");
    FAIL() << "written into a missing folder";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::openNotFound);
    EXPECT_EQ(error.operation(), ErrorOperation::open);
  }
}

TEST_F(ResultFilesTest, ThePublicWritingCanLeaveItsFilesOpenInTheCallersList) {
  struct Case {
    int32_t classCount;
    int32_t leftOpen;
  };
  for (const Case c : {Case{2, 1}, Case{9, 2}, Case{17, 3}, Case{25, 3}}) {
    const Transiograms result = TransiogramsBuilder::build(emptyCounts(c.classCount, 2, 3));
    testing::ScratchFolder closedHere;
    // This overload closes its files itself, so they can serve as the reference for those written
    // through the caller's list.
    writeResultFiles(result, closedHere.path());
    testing::ScratchFolder leftOpen;
    OpenFileList openFiles;
    writeResultFiles(result, openFiles, leftOpen.path());
    // The fourth file of 25 classes is closed during the writing, so the list holds three there,
    // as it does for 17 classes.
    EXPECT_EQ(openFiles.size(), c.leftOpen) << c.classCount;
    while (OpenFile* file = openFiles.takeFirst()) file->closeFile();
    ASSERT_EQ(leftOpen.entries(), closedHere.entries()) << c.classCount;
    for (const std::string& name : closedHere.entries()) {
      EXPECT_EQ(leftOpen.read(name), closedHere.read(name)) << name;
    }
  }
}

TEST_F(ResultFilesTest, ThePublicWritingStopsAtAFullList) {
  const Transiograms result = TransiogramsBuilder::build(emptyCounts(9, 1, 1));
  // Nine classes need two files, but the list has one place, so the opening of file 2 fails while
  // file 1 is still open.
  OpenFileList openFiles(1);
  try {
    writeResultFiles(result, openFiles, folder.path());
    FAIL() << "a second file past a list of one";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::openNoFreePlace);
  }
  EXPECT_EQ(openFiles.size(), 1) << "file 1 stays for the caller to close";
  while (OpenFile* file = openFiles.takeFirst()) file->closeFile();
}

}  // namespace
}  // namespace vesculan
