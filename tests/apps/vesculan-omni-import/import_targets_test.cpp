// The places the built tool writes to that are no regular file: a device node is written, not
// replaced by a file.

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "import_tool_run.hpp"
#include "raster_fixture.hpp"

namespace vesculan::import {
namespace {

using testing::RasterPlan;
using testing::runImportTool;
using testing::writeRaster;
using vesculan::testing::ProgramResult;
using vesculan::testing::ScratchFolder;

TEST(ImportToolTargets, ADeviceNodeStaysADevice) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a device node";
  ScratchFolder folder;
  RasterPlan plan;
  plan.columns = 3;
  plan.rows = 2;
  plan.type = GDT_Byte;
  plan.values = {1, 2, 1, 2, 2, 1};
  writeRaster(folder / "one.tif", plan);
  // The null device's numbers: whatever is written goes nowhere.
  for (const char* name : {"n", "n.legend.csv"}) {
    ASSERT_EQ(::mknod((folder / name).c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0)
        << std::strerror(errno);
  }
  const ProgramResult result = runImportTool(folder.path(), {"one.tif", "--output", "n"});
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  for (const char* name : {"n", "n.legend.csv"}) {
    struct stat status {};
    ASSERT_EQ(::stat((folder / name).c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode)) << name;
  }
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"n", "n.legend.csv", "one.tif"}));
}

}  // namespace
}  // namespace vesculan::import
