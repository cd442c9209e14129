// The console program's own rules around the count: a grid whose diagonal falls short of
// half the width has no lag, and its result file ends with the lag-0 line.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/program_run.hpp"

namespace vesculan::testing {
namespace {

TEST(RunSequence, AGridShorterThanHalfAWidthGivesTheLagZeroLineAlone) {
  struct Case {
    const char* grid;
    const char* typed;
    const char* widthLine;
    const char* proportions;
  };
  const Case cases[] = {
      {"1 1\n1 1\n1\n", "1\n", " Tolerance width (data pairs into one lag)          1\r\n",
       "  1.0000;\r\n"},
      {"2 1\n1 2\n1 2\n", "3\n", " Tolerance width (data pairs into one lag)          3\r\n",
       "   .5000;  .5000;\r\n"},
      {"1 2\n1 2\n2\n-9999\n", "100\n",
       " Tolerance width (data pairs into one lag)        100\r\n", "   .0000; 1.0000;\r\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    folder.write("sampledata.txt", c.grid);
    const ProgramResult result = runVesculanOmni(folder.path(), c.typed);
    EXPECT_EQ(result.exitStatus, 0) << c.grid;
    EXPECT_EQ(result.standardError, "") << c.grid;
    const std::string file = folder.read("VesculanOmni_1.txt");
    const std::string head = std::string(c.widthLine) + " Class proportions\r\n" + c.proportions +
                             " Omni-directional Experiental Transiograms\r\n";
    EXPECT_EQ(file.substr(0, head.size()), head) << c.grid;
    // The header line and the lag-0 line, nothing after them.
    const size_t header = file.find("\r\n", head.size());
    ASSERT_NE(header, std::string::npos);
    const size_t lagZero = file.find("\r\n", header + 2);
    ASSERT_NE(lagZero, std::string::npos);
    EXPECT_EQ(file.substr(header + 2, 5), "   0;") << c.grid;
    EXPECT_EQ(lagZero + 2, file.size()) << c.grid;
  }
}

}  // namespace
}  // namespace vesculan::testing
