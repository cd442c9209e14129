// The GSLIB grid files of vesculan: cells from the west, the south and the bottom, no data as
// the value the grid reader takes for none.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gslib_grid_writer.hpp"
#include "output_staging.hpp"
#include "support/program_run.hpp"

namespace vesculan::cli {
namespace {

TEST(VesculanGslibGrid, WritesTheCellsFromTheBottomSouthWestCornerAndNoDataAsTheReaderTakesIt) {
  testing::ScratchFolder folder;
  OutputPlan plan;
  plan.names = {"realizations.gslib"};
  OutputStaging staging((folder / "out").string(), plan);
  // Two layers (the top first) of two rows (the north first) of three columns.
  const std::vector<int32_t> codes = {1, 2, 3, 4, 5, 6,   // top: north row, south row
                                      7, 8, 0, 10, 11, 12};  // bottom
  writeGslibGrid(staging, "realizations.gslib",
                 {"title", {"code", "share"}, 2, 2, 3,
                  [&](std::string& line, size_t variable, size_t cell) {
                    if (variable == 0) appendClassCode(line, codes[cell]);
                    else appendShare(line, codes[cell] / 16.0);
                  }});
  staging.putInPlace({"realizations.gslib"});
  EXPECT_EQ(folder.read("out/realizations.gslib"),
            "title\n2\ncode\nshare\n"
            "10 0.625000\n11 0.687500\n12 0.750000\n"  // bottom, south
            "7 0.437500\n8 0.500000\n-999 0.000000\n"  // bottom, north
            "4 0.250000\n5 0.312500\n6 0.375000\n"     // top, south
            "1 0.062500\n2 0.125000\n3 0.187500\n");   // top, north
}

}  // namespace
}  // namespace vesculan::cli
