// The library's result files equal the console program's for the same grid and width.

#include <string>

#include <gtest/gtest.h>

#include "support/program_run.hpp"
#include "vesculan/vesculan.hpp"

namespace vesculan::testing {
namespace {

TEST(LibraryResultFiles, EqualTheConsoleProgramsByteForByte) {
  const std::string soilMap =
      readFileBytes(std::string(VESCULAN_SOURCE_DIR) + "/examples/meuse_soil.txt");
  for (const int width : {1, 2, 7}) {
    ScratchFolder run;
    ScratchFolder library;
    run.write("sampledata.txt", soilMap);
    const ProgramResult result = runVesculanOmni(run.path(), std::to_string(width) + "\n");
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    writeResultFiles(estimate(readSampleText(soilMap), {.width = width}), library.path());
    ASSERT_EQ(library.entries(), std::vector<std::string>{"VesculanOmni_1.txt"});
    EXPECT_EQ(library.read("VesculanOmni_1.txt"), run.read("VesculanOmni_1.txt")) << width;
  }
}

}  // namespace
}  // namespace vesculan::testing
