#include "output/result_file_format.hpp"
#include "output/result_files.hpp"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/open_file_list.hpp"
#include "model/transiogram_tables.hpp"
#include "output_test_support.hpp"
#include "support/program_run.hpp"
#include "support/worked_example.hpp"

namespace vesculan {
namespace {

using testing::ScratchFolder;
using testing::splitLines;

// Fresh zero tables with the identity at lag 0 for the classes of the run.
std::unique_ptr<TransiogramTables> tablesFor(int32_t classCount) {
  auto tables = std::make_unique<TransiogramTables>();
  for (int32_t code = 1; code <= classCount; ++code) tables->lagZeroTable(code, code) = 1.0f;
  return tables;
}

class ResultFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(openFiles().size(), 0); }
  void TearDown() override { testing::closeEveryOpenFile(); }

  // Writes the result files in the scratch folder and ends as a run does; returns how many
  // files were left open for the end of the run.
  int write(const TransiogramTables& tables, int32_t lagWidth, int32_t lagCount,
            int32_t classCount) {
    testing::WorkingFolder working(folder.path());
    writeResultFiles(tables, lagWidth, lagCount, classCount);
    return testing::closeEveryOpenFile();
  }

  // The size that the line lengths of the files give.
  static uintmax_t expectedSize(int32_t number, int32_t lagCount, int32_t classCount) {
    const int32_t rows = number < 4 ? 8 : classCount - 24;
    const uintmax_t pairs = static_cast<uintmax_t>(rows * classCount);
    uintmax_t size = 0;
    if (number == 1) size += (53 + 2) + (18 + 2) + (1 + 8 * static_cast<uintmax_t>(classCount) + 2);
    size += 42 + 2;
    size += 10 * pairs + 4 + 2;
    size += static_cast<uintmax_t>(lagCount + 1) * (5 + 8 * pairs + 2);
    return size;
  }

  ScratchFolder folder;
};

TEST_F(ResultFilesTest, WritesTheTwoClassExampleByteForByte) {
  auto tables = tablesFor(2);
  tables->classProportion(1) = 0.25f;
  tables->classProportion(2) = 0.75f;
  const float probabilities[3][2][2] = {{{0.6f, 0.4f}, {2.0f / 15.0f, 13.0f / 15.0f}},
                                        {{0.5f, 0.5f}, {0.25f, 0.75f}},
                                        {{1.0f / 32.0f, 31.0f / 32.0f}, {0.0f, 1.0f}}};
  for (int32_t lag = 1; lag <= 3; ++lag) {
    for (int32_t from = 1; from <= 2; ++from) {
      for (int32_t to = 1; to <= 2; ++to) {
        tables->transitionProbability(from, to, lag) = probabilities[lag - 1][from - 1][to - 1];
      }
    }
  }
  EXPECT_EQ(write(*tables, 2, 3, 2), 1);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"VesculanOmni_1.txt"});
  EXPECT_EQ(folder.read("VesculanOmni_1.txt"), testing::kWorkedExampleResultFile);
}

TEST_F(ResultFilesTest, EightClassesWriteOnlyTheFirstFile) {
  auto tables = tablesFor(8);
  EXPECT_EQ(write(*tables, 1, 5, 8), 1);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"VesculanOmni_1.txt"});
  EXPECT_EQ(std::filesystem::file_size(folder / "VesculanOmni_1.txt"), expectedSize(1, 5, 8));
  const std::vector<std::string> lines = splitLines(folder.read("VesculanOmni_1.txt"));
  ASSERT_EQ(lines.size(), 5u + 5u + 1u);
  EXPECT_EQ(lines[4].substr(0, 15), "  h ;p( 1, 1); ");
  EXPECT_EQ(lines[4].substr(lines[4].size() - 9), "p( 8, 8);");
  EXPECT_EQ(lines[6].substr(0, 5), "   1;");
  EXPECT_EQ(lines[10].substr(0, 5), "   5;");
}

TEST_F(ResultFilesTest, NineClassesWriteTheSecondFileWithItsOwnRows) {
  auto tables = tablesFor(9);
  EXPECT_EQ(write(*tables, 3, 2, 9), 2);
  EXPECT_EQ(folder.entries(),
            (std::vector<std::string>{"VesculanOmni_1.txt", "VesculanOmni_2.txt"}));
  EXPECT_EQ(std::filesystem::file_size(folder / "VesculanOmni_1.txt"), expectedSize(1, 2, 9));
  EXPECT_EQ(std::filesystem::file_size(folder / "VesculanOmni_2.txt"), expectedSize(2, 2, 9));

  const std::vector<std::string> lines = splitLines(folder.read("VesculanOmni_2.txt"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], " Omni-directional Experiental Transiograms");
  EXPECT_EQ(lines[1].substr(0, 14), "  h ;p( 9, 1);");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 10), " p(16, 9);");
  EXPECT_EQ(lines[1].size(), 10u * 72u + 4u);
  // Lag 0: 1.0000 in the ninth field only, the pair (9, 9); rows 10 to 16 are zero.
  std::string lagZero = "   0;";
  for (int32_t field = 1; field <= 72; ++field) lagZero += field == 9 ? " 1.0000;" : "  .0000;";
  EXPECT_EQ(lines[2], lagZero);
  // Lag centres with width 3: 2, 5.
  EXPECT_EQ(lines[3].substr(0, 5), "   2;");
  EXPECT_EQ(lines[4].substr(0, 5), "   5;");
}

TEST_F(ResultFilesTest, TwentyFiveClassesWriteAllFourFilesAndCloseTheLast) {
  auto tables = tablesFor(25);
  tables->transitionProbability(25, 25, 1) = 0.5f;
  tables->transitionProbability(17, 1, 1) = 0.125f;
  EXPECT_EQ(write(*tables, 1, 1, 25), 3);  // file 4 was closed already
  for (int32_t number = 1; number <= 4; ++number) {
    EXPECT_EQ(std::filesystem::file_size(folder / result_file_format::fileName(number)),
              expectedSize(number, 1, 25))
        << number;
  }
  const std::vector<std::string> third = splitLines(folder.read("VesculanOmni_3.txt"));
  EXPECT_EQ(third[1].substr(0, 14), "  h ;p(17, 1);");
  // The first 1.0000 of file 3's lag-0 line is the pair (17, 17), its 17th field.
  EXPECT_EQ(third[2].find("1.0000"), 5u + 16u * 8u + 1u);
  const std::vector<std::string> fourth = splitLines(folder.read("VesculanOmni_4.txt"));
  ASSERT_EQ(fourth.size(), 4u);
  std::string header = "  h ;";
  for (int32_t to = 1; to <= 25; ++to) {
    header +=
        std::string(to > 1 ? " " : "") + "p(25," + (to < 10 ? " " : "") + std::to_string(to) + ");";
  }
  EXPECT_EQ(fourth[1], header);
  std::string lagZero = "   0;";
  for (int32_t field = 1; field <= 25; ++field) lagZero += field == 25 ? " 1.0000;" : "  .0000;";
  EXPECT_EQ(fourth[2], lagZero);
  EXPECT_EQ(fourth[3].substr(fourth[3].size() - 16), "  .0000;  .5000;");
}

TEST_F(ResultFilesTest, ThirtyFiveClassesGiveTheLongestLines) {
  auto tables = tablesFor(35);
  EXPECT_EQ(write(*tables, 2, 3, 35), 3);
  for (int32_t number = 1; number <= 4; ++number) {
    EXPECT_EQ(std::filesystem::file_size(folder / result_file_format::fileName(number)),
              expectedSize(number, 3, 35))
        << number;
  }
  const std::vector<std::string> fourth = splitLines(folder.read("VesculanOmni_4.txt"));
  ASSERT_EQ(fourth.size(), 6u);
  EXPECT_EQ(fourth[1].size(), 3854u);
  for (size_t line = 2; line < fourth.size(); ++line) EXPECT_EQ(fourth[line].size(), 3085u);
  EXPECT_EQ(fourth[1].substr(fourth[1].size() - 10), " p(35,35);");
  EXPECT_EQ(fourth[5].substr(0, 5), "   5;");
}

TEST_F(ResultFilesTest, AFileNotWrittenThisRunIsLeftAlone) {
  folder.write("VesculanOmni_1.txt", std::string(100000, 'o'));
  folder.write("VesculanOmni_2.txt", "old second file");
  folder.write("VesculanOmni_3.txt", "left by a run with 20 classes");
  auto tables = tablesFor(9);
  EXPECT_EQ(write(*tables, 1, 2, 9), 2);
  EXPECT_EQ(std::filesystem::file_size(folder / "VesculanOmni_1.txt"), expectedSize(1, 2, 9));
  EXPECT_EQ(std::filesystem::file_size(folder / "VesculanOmni_2.txt"), expectedSize(2, 2, 9));
  EXPECT_EQ(folder.read("VesculanOmni_3.txt"), "left by a run with 20 classes");
  EXPECT_FALSE(folder.exists("VesculanOmni_4.txt"));
}

TEST_F(ResultFilesTest, WithoutLagsEachFileEndsWithItsLagZeroLine) {
  auto tables = tablesFor(1);
  tables->classProportion(1) = 1.0f;
  EXPECT_EQ(write(*tables, 5, 0, 1), 1);
  const std::vector<std::string> lines = splitLines(folder.read("VesculanOmni_1.txt"));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], " Tolerance width (data pairs into one lag)          5");
  EXPECT_EQ(lines[2], "  1.0000;");
  EXPECT_EQ(lines[4],
            "  h ;p( 1, 1); p( 2, 1); p( 3, 1); p( 4, 1); p( 5, 1); p( 6, 1); p( 7, 1); p( 8, 1);");
  EXPECT_EQ(lines[5], "   0; 1.0000;  .0000;  .0000;  .0000;  .0000;  .0000;  .0000;  .0000;");
}

TEST_F(ResultFilesTest, LagCentresBeyondThreeDigitsShowAsterisks) {
  auto tables = tablesFor(1);
  EXPECT_EQ(write(*tables, 1, 1001, 1), 1);
  const std::vector<std::string> lines = splitLines(folder.read("VesculanOmni_1.txt"));
  ASSERT_EQ(lines.size(), 6u + 1001u);
  EXPECT_EQ(lines[6].substr(0, 5), "   1;");
  EXPECT_EQ(lines[6 + 998].substr(0, 5), " 999;");
  EXPECT_EQ(lines[6 + 999].substr(0, 5), " ***;");
  EXPECT_EQ(lines[6 + 1000].substr(0, 5), " ***;");
}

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
  EXPECT_EQ(result_file_format::lagCentre(2, INT32_MIN), 0x40000000);
}

TEST_F(ResultFilesTest, RefusesCountsBeyondTheTables) {
  auto tables = tablesFor(1);
  testing::WorkingFolder working(folder.path());
  EXPECT_THROW(writeResultFiles(*tables, 1, 1, kMaxClasses + 1), std::invalid_argument);
  EXPECT_THROW(writeResultFiles(*tables, 1, kMaxLags + 1, 1), std::invalid_argument);
  EXPECT_TRUE(folder.entries().empty());
}

}  // namespace
}  // namespace vesculan
