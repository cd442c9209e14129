// vesculan on INPUT that can be read only once: a FIFO, a pipe as /dev/stdin, and "-" for
// standard input, each a sample file or a raster. Every run is bounded by timeout(1), so a
// program that opens its input twice fails here (the second open waits for a writer that
// never comes) instead of hanging the suite.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "raster_fixture.hpp"
#include "support/program_run.hpp"

namespace vesculan::import::testing {
namespace {

using vesculan::testing::ProgramResult;
using vesculan::testing::runProgram;
using vesculan::testing::runShellScript;
using vesculan::testing::ScratchFolder;

// 6 x 4 cells of classes 1 to 3, with a no-data cell.
constexpr const char* kSampleFile =
    "6 4\n1 3\n1 1 2 2 3 3\n1 2 2 3 3 1\n2 2 3 0 1 1\n3 3 1 1 2 2\n";

RasterPlan smallLandCover() {
  RasterPlan plan;
  plan.columns = 9;
  plan.rows = 7;
  plan.type = GDT_Byte;
  for (int cell = 0; cell < plan.columns * plan.rows; ++cell) {
    plan.values.push_back(cell % 5 == 4 ? 255 : 10.0 * (1 + (cell * 7 / 3) % 3));
  }
  plan.noData = 255;
  plan.geoTransform = std::array<double, 6>{1000, 30, 0, 5000, 0, -30};
  return plan;
}

// The command line of a run counting input into out, bounded in time.
std::string boundedRun(const std::string& input, const std::string& out) {
  return "timeout 30 '" + std::string(VESCULAN_BINARY) + "' transiograms " + input +
         " --directions 0,90 --output " + out + " --quiet >/dev/null";
}

struct StreamCase {
  const char* name;
  std::string script;  // counts MAP into streamed/
};

const StreamCase kFifo = {
    "a FIFO", "mkfifo map.fifo\n(cat MAP > map.fifo) </dev/null >/dev/null 2>&1 &\n" +
                  boundedRun("map.fifo", "streamed") +
                  "\nstatus=$?\nkill $! 2>/dev/null\nexit $status\n"};
const StreamCase kPipeAsDevice = {"a pipe as /dev/stdin",
                                  "cat MAP | " + boundedRun("/dev/stdin", "streamed") + "\n"};
const StreamCase kPipe = {"- for a pipe", "cat MAP | " + boundedRun("-", "streamed") + "\n"};
const StreamCase kRedirectedFile = {"- for a file", boundedRun("-", "streamed") + " < MAP\n"};

// Each way of streaming map gives the table of the file itself.
void expectStreamedAsTheFile(const ScratchFolder& folder, const std::string& map,
                             std::initializer_list<const StreamCase*> cases) {
  const ProgramResult direct = runShellScript(boundedRun(map, "direct"), folder.path(), "");
  ASSERT_EQ(direct.exitStatus, 0) << direct.standardError;
  for (const StreamCase* c : cases) {
    SCOPED_TRACE(c->name);
    std::string script = "rm -rf streamed map.fifo\n" + c->script;
    for (size_t at = script.find("MAP"); at != std::string::npos; at = script.find("MAP")) {
      script.replace(at, 3, map);
    }
    const ProgramResult streamed = runShellScript(script, folder.path(), "");
    ASSERT_EQ(streamed.exitStatus, 0) << streamed.standardError;
    EXPECT_EQ(streamed.standardError, "");
    EXPECT_EQ(folder.read("streamed/transiograms.csv"), folder.read("direct/transiograms.csv"));
    if (c->name[0] == '-') {
      EXPECT_NE(folder.read("streamed/transiograms.svg").find("Transiograms of standard input"),
                std::string::npos);
    }
  }
}

TEST(VesculanStreamedInput, ReadsASampleFileFromAFifoAPipeOrStandardInputOnce) {
  ScratchFolder folder;
  folder.write("map.txt", kSampleFile);
  expectStreamedAsTheFile(folder, "map.txt", {&kFifo, &kPipeAsDevice, &kPipe, &kRedirectedFile});
}

TEST(VesculanStreamedInput, ReadsARasterFromAFifoOrStandardInputOnce) {
  ScratchFolder folder;
  writeRaster(folder / "map.tif", smallLandCover());
  expectStreamedAsTheFile(folder, "map.tif", {&kFifo, &kPipe});
}

TEST(VesculanStreamedInput, NamesWhatIsWrongWithAStream) {
  const std::string kCutShort =
      "vesculan: -: the file ends before all the cells its first line announces; check its "
      "columns and rows\n";
  struct Case {
    std::string input;  // on standard input
    std::vector<std::string> options;
    std::string error;
  };
  const Case cases[] = {
      {"6 4\n1 3\n1 1 x\n", {}, "vesculan: -:3:5: 'x' is not an integer class code\n"},
      {"6 4\n1 3\n1 1\n", {}, kCutShort},
      {"not a raster\n", {},
       "vesculan: cannot read raster '-': not in a raster format GDAL can read; give --format "
       "sample if it is a sample file\n"},
      {"", {"--format", "sample"}, kCutShort},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    std::vector<std::string> arguments = {"transiograms", "-", "--output", "out"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramResult result = runProgram(VESCULAN_BINARY, arguments, folder.path(), c.input);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, c.error);
  }
}

}  // namespace
}  // namespace vesculan::import::testing
