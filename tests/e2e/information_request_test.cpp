// --help and --version answer and touch no file; other arguments change nothing.

#include <string>

#include <gtest/gtest.h>

#include "run/information_request.hpp"
#include "support/program_run.hpp"

namespace vesculan::testing {
namespace {

TEST(InformationRequest, HelpAndVersionPrintAndTouchNoFile) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;
  };
  const Case cases[] = {
      {{"--help"}, usageText()},
      {{"--version"}, "vesculan-omni 1.0.0\n"},
      {{"anything", "--version"}, "vesculan-omni 1.0.0\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    const ProgramResult result = runVesculanOmni(folder.path(), "", c.arguments);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, c.expected);
    EXPECT_EQ(result.standardError, "");
    EXPECT_TRUE(folder.entries().empty()) << "no sampledata.txt may be left behind";
  }
  EXPECT_NE(std::string(usageText()).find("sampledata.txt"), std::string::npos);
}

TEST(InformationRequest, OtherArgumentsAreIgnored) {
  ScratchFolder folder;
  folder.write("sampledata.txt", "2 1\n1 2\n1 2\n");
  const ProgramResult result = runVesculanOmni(folder.path(), "1\n", {"-h", "extra"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardError, "");
  EXPECT_TRUE(folder.exists("VesculanOmni_1.txt"));
}

}  // namespace
}  // namespace vesculan::testing
