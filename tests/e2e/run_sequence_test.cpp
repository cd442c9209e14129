// Whole runs of the console program in scratch folders: standard output, standard error,
// exit status and every file left behind, byte for byte.

#include <string>

#include <gtest/gtest.h>

#include "console_texts.hpp"
#include "support/program_run.hpp"

namespace vesculan::testing {
namespace {


std::string repeated(const std::string& text, int times) {
  std::string result;
  for (int index = 0; index < times; ++index) result += text;
  return result;
}


// A grid of columns x rows cells, all of code 1, classes 1 to 1.
std::string uniformGrid(int columns, int rows, int code = 1) {
  std::string text = std::to_string(columns) + " " + std::to_string(rows) + "\n1 1\n";
  for (int row = 0; row < rows; ++row) text += std::to_string(columns) + "*" + std::to_string(code) + "\n";
  return text;
}

TEST(ConsoleRun, ColumnOfOneTwoOneGivesTheWorkedResultFile) {
  ScratchFolder folder;
  folder.write("sampledata.txt", "1 3\r\n1 2\r\n1\r\n2\r\n1\r\n");
  const ProgramResult result = runVesculanOmni(folder.path(), "1\n");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.standardOutput, kNormalConsole);

  const std::string zeros = repeated("  .0000;", 12);
  const std::string expected =
      " Tolerance width (data pairs into one lag)          1\r\n"
      " Class proportions\r\n"
      "   .6667;  .3333;\r\n"
      " Omni-directional Experiental Transiograms\r\n"
      "  h ;p( 1, 1); p( 1, 2); p( 2, 1); p( 2, 2); p( 3, 1); p( 3, 2); p( 4, 1); p( 4, 2);"
      " p( 5, 1); p( 5, 2); p( 6, 1); p( 6, 2); p( 7, 1); p( 7, 2); p( 8, 1); p( 8, 2);\r\n"
      "   0; 1.0000;  .0000;  .0000; 1.0000;" + zeros + "\r\n"
      "   1;  .0000; 1.0000; 1.0000;  .0000;" + zeros + "\r\n"
      "   2; 1.0000;  .0000;  .0000;  .0000;" + zeros + "\r\n";
  EXPECT_EQ(folder.read("VesculanOmni_1.txt"), expected);
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"VesculanOmni_1.txt", "sampledata.txt"}));
  EXPECT_EQ(folder.read("sampledata.txt"), "1 3\r\n1 2\r\n1\r\n2\r\n1\r\n");  // never written
}

// One row of the codes 1 to classCount.
std::string oneRowOfEveryClass(int classCount) {
  std::string text = std::to_string(classCount) + " 1\n1 " + std::to_string(classCount) + "\n";
  for (int code = 1; code <= classCount; ++code) text += std::to_string(code) + " ";
  return text + "\n";
}

TEST(ConsoleRun, TheClassCountChoosesTheFilesAndTheirSizes) {
  struct Case {
    int classCount;
    std::vector<size_t> sizes;  // of files 1, 2, ...
  };
  // A row of K cells at width 1 has K - 1 lags. Lines: width 55, "Class proportions" 20,
  // proportions 8K + 3, title 44, header 10P + 6, lag 0 and each lag 8P + 7, with P pairs.
  const Case cases[] = {
      {2, {55 + 20 + 19 + 44 + 166 + 2 * 135}},
      {8, {55 + 20 + 67 + 44 + 646 + 8 * 519}},
      {9, {55 + 20 + 75 + 44 + 726 + 9 * 583, 44 + 726 + 9 * 583}},
      {25, {55 + 20 + 203 + 44 + 2006 + 25 * 1607, 44 + 2006 + 25 * 1607,
            44 + 2006 + 25 * 1607, 44 + 256 + 25 * 207}},
      {35, {55 + 20 + 283 + 44 + 2806 + 35 * 2247, 44 + 2806 + 35 * 2247,
            44 + 2806 + 35 * 2247, 44 + 3856 + 35 * 3087}},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    folder.write("sampledata.txt", oneRowOfEveryClass(c.classCount));
    const ProgramResult result = runVesculanOmni(folder.path(), "1\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(folder.entries().size(), c.sizes.size() + 1) << c.classCount << " classes";
    for (size_t index = 0; index < c.sizes.size(); ++index) {
      const std::string name = "VesculanOmni_" + std::to_string(index + 1) + ".txt";
      EXPECT_EQ(folder.read(name).size(), c.sizes[index]) << name << ", " << c.classCount;
    }
  }
}

TEST(ConsoleRun, AResultFileThisRunDoesNotWriteIsLeftAlone) {
  ScratchFolder folder;
  folder.write("sampledata.txt", oneRowOfEveryClass(9));
  folder.write("VesculanOmni_1.txt", std::string(10000, 'x'));
  folder.write("VesculanOmni_3.txt", "from a run with 20 classes\n");
  const ProgramResult result = runVesculanOmni(folder.path(), "1\n");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(folder.read("VesculanOmni_1.txt").size(), 6167u);  // replaced as a whole
  EXPECT_EQ(folder.read("VesculanOmni_1.txt").find("xx"), std::string::npos);
  EXPECT_EQ(folder.read("VesculanOmni_2.txt").substr(0, 58),
            " Omni-directional Experiental Transiograms\r\n  h ;p( 9, 1);");
  EXPECT_EQ(folder.read("VesculanOmni_3.txt"), "from a run with 20 classes\n");
  EXPECT_FALSE(folder.exists("VesculanOmni_4.txt"));
}

TEST(ConsoleRun, MissingSampleFileIsCreatedEmptyAndEndsWithEndOfFile) {
  ScratchFolder folder;
  const ProgramResult result = runVesculanOmni(folder.path(), "2\n");
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput, kReadLine + "\r\n");
  EXPECT_EQ(result.standardError,
            "\r\nrun-time error F6501: READ(sampledata.txt)\r\n"
            "- end of file or of the typed input met while reading\r\n");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"sampledata.txt"});
  EXPECT_EQ(folder.read("sampledata.txt"), "");
}

TEST(ConsoleRun, FaultsAndRefusalsEndTheRunWithoutResultFiles) {
  struct Case {
    std::string grid;
    std::string typed;
    std::string console;
    std::string report;
  };
  const std::string beforePrompt = kReadLine + "\r\n";
  const std::string afterPrompt = kUpToPrompt + "\r\n";
  const std::string widthRefusal =
      "\r\nrun-time error F6604\r\n- the tolerance width is out of range: it must be 1 to 100\r\n";
  const Case cases[] = {
      // Arithmetic faults: width 0, 0 / 0, a grid without valid cells.
      {uniformGrid(100, 80), "0\n", afterPrompt,
       "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n"},
      {uniformGrid(1, 1), "0\n", afterPrompt,
       "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n"},
      {"2 2\n1 3\n0 -9999\n-9999 0\n", "1\n", afterPrompt + "Calculate TRANSIOGRAMS\r\n",
       "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n"},
      // A typed line of only a comma or a slash leaves the width at 0.
      {uniformGrid(3, 3), ",\n", afterPrompt,
       "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n"},
      {uniformGrid(3, 3), "/\n", afterPrompt,
       "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n"},
      // An unreadable width, reported against the console; same digits as M6101.
      {uniformGrid(2, 2), "abc\n", afterPrompt,
       "\r\nrun-time error F6101: READ(CON)\r\n"
       "- a character that is not allowed in an integer\r\n"},
      // Widths and lag counts beyond the tables, refused before counting.
      {uniformGrid(3, 3), "101\n", afterPrompt, widthRefusal},
      {uniformGrid(3, 3), "-1\n", afterPrompt, widthRefusal},
      // 3000 x 100: 3000.63 cell widths corner to corner, 3001 lags at width 1.
      {uniformGrid(3000, 100), "1\n", afterPrompt,
       "\r\nrun-time error F6605\r\n"
       "- too many lags for this grid and width: at most 3000 (choose a larger width)\r\n"},
      // Grids beyond the tables, refused before the prompt.
      {"3001 2\n1 2\n", "1\n", beforePrompt,
       "\r\nrun-time error F6601: READ(sampledata.txt)\r\n"
       "- the grid size is out of range: columns and rows must each be 1 to 3000\r\n"},
      {"2 2\n1 36\n", "1\n", beforePrompt,
       "\r\nrun-time error F6602: READ(sampledata.txt)\r\n"
       "- the class range is out of range: last - first + 1 must be 1 to 35\r\n"},
      {"2 1\n1 2\n1 36\n", "1\n", beforePrompt,
       "\r\nrun-time error F6603: READ(sampledata.txt)\r\n"
       "- a cell code is out of range: codes must be 1 to 35, or 0 or -9999 for no data\r\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    folder.write("sampledata.txt", c.grid);
    const ProgramResult result = runVesculanOmni(folder.path(), c.typed);
    EXPECT_EQ(result.exitStatus, 1) << c.typed;
    EXPECT_EQ(result.standardOutput, c.console) << c.report;
    EXPECT_EQ(result.standardError, c.report);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"sampledata.txt"});
  }
}

TEST(ConsoleRun, WidthsAtTheLimitsAreAccepted) {
  for (const char* typed : {"1\n", "100\n"}) {
    ScratchFolder folder;
    folder.write("sampledata.txt", "2 1\n1 2\n1 2\n");
    const ProgramResult result = runVesculanOmni(folder.path(), typed);
    EXPECT_EQ(result.exitStatus, 0) << typed;
    EXPECT_EQ(result.standardError, "");
    EXPECT_TRUE(folder.exists("VesculanOmni_1.txt"));
  }
}

}  // namespace
}  // namespace vesculan::testing
