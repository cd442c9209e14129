// The pieces of vesculan that decide something on their own: the command line, the place
// of a value at fault in a sample file, and the bytes a stream may give.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cli_failure.hpp"
#include "command_line.hpp"
#include "sample_value_locator.hpp"
#include "streamed_input.hpp"

namespace vesculan::cli {
namespace {

CommandLine parse(std::vector<std::string> arguments) { return parseCommandLine(arguments); }

// Most values follow as the next argument, but --max-lag=40 uses the equals sign, so both forms
// are covered. The last part checks what is left when options are not given.
TEST(VesculanCommandLine, TakesEveryOptionOfTransiograms) {
  const CommandLine line = parse({"transiograms", "map.tif",        "--width",   "3",
                                  "--max-lag=40", "--directions",   "0,45.5",    "--tolerance",
                                  "10",           "--lag-map",      "12",        "--output",
                                  "out",          "--legacy-files", "--band",    "2",
                                  "--window",     "0,5,100,200",    "--nodata",  "-1",
                                  "--format",     "raster",         "--classes", "1,3",
                                  "--y-range",    "column",         "--threads", "4",
                                  "--quiet"});
  ASSERT_EQ(line.command, Command::transiograms);
  const TransiogramsArguments& parsed = line.transiograms;
  EXPECT_EQ(parsed.input, "map.tif");
  EXPECT_EQ(parsed.width, 3);
  EXPECT_EQ(parsed.maxLag, 40);
  EXPECT_EQ(parsed.azimuths, (std::vector<double>{0, 45.5}));
  EXPECT_EQ(parsed.tolerance, 10);
  EXPECT_EQ(parsed.lagMapOffset, 12);
  EXPECT_EQ(parsed.output, "out");
  EXPECT_TRUE(parsed.legacyFiles);
  EXPECT_EQ(parsed.band, 2);
  ASSERT_TRUE(parsed.window);
  // Row and height are the second and fourth numbers of 0,5,100,200, so a mix-up in the order of
  // the four would show here.
  EXPECT_EQ(parsed.window->row, 5);
  EXPECT_EQ(parsed.window->height, 200);
  EXPECT_EQ(parsed.noData, -1);
  // nan is accepted as a no-data value, whereas inf and none are among the refusals below. The
  // check needs isnan because NaN equals nothing, itself included.
  const std::vector<std::string> notANumber = {"transiograms", "a.tif", "--nodata", "nan"};
  ASSERT_TRUE(parseCommandLine(notANumber).transiograms.noData);
  EXPECT_TRUE(std::isnan(*parseCommandLine(notANumber).transiograms.noData));
  EXPECT_EQ(parsed.format, InputFormat::raster);
  EXPECT_EQ(parsed.figure.classes, (std::vector<int>{1, 3}));
  EXPECT_EQ(parsed.figure.yRange, YRange::column);
  EXPECT_EQ(parsed.threads, 4);
  EXPECT_TRUE(parsed.quiet);

  const CommandLine defaults = parse({"transiograms", "soil.txt", "--directions", "90"});
  EXPECT_EQ(defaults.transiograms.tolerance, 22.5);
  EXPECT_EQ(defaults.transiograms.width, 1);
  // A longest lag that is not given stays empty and is not replaced by a number at this stage.
  EXPECT_FALSE(defaults.transiograms.maxLag);
  EXPECT_EQ(defaults.transiograms.format, InputFormat::guessed);
}

// Covers surplus, missing and repeated arguments, values out of range or of the wrong kind, a
// value given to a switch, and an option that belongs to another command. All must end in the same
// kind of failure.
TEST(VesculanCommandLine, RefusesWhatItCannotUnderstand) {
  const std::vector<std::vector<std::string>> cases = {
      {"transiograms", "a", "b"},
      {"transiograms", "a", "--width"},
      {"transiograms", "a", "--width", "2", "--width", "3"},
      {"transiograms", "a", "--width", "101"},
      {"transiograms", "a", "--width", "1.5"},
      {"transiograms", "a", "--max-lag", "0"},
      {"transiograms", "a", "--directions", "0,,90"},
      {"transiograms", "a", "--directions", "0", "--tolerance", "0"},
      {"transiograms", "a", "--directions", "0", "--tolerance", "91"},
      {"transiograms", "a", "--window", "0,0,10"},
      {"transiograms", "a", "--window", "0,-1,10,10"},
      {"transiograms", "a", "--window", "0,0,0,10"},
      {"transiograms", "a", "--format", "tiff"},
      {"transiograms", "a", "--classes", "0,1"},
      {"transiograms", "a", "--quiet=yes"},
      {"transiograms", "a", "--nodata", "none"},
      {"transiograms", "a", "--nodata", "inf"},
      {"transiograms", "-"},  // standard input has no folder to write beside
      {"plot"},
      {"plot", "dir", "--width", "2"},
      {"--verbose"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    EXPECT_THROW(parseCommandLine(arguments), UsageFailure) << arguments.back();
  }
}

// Lines and columns count from 1, and the column is that of the value's first character. A tab
// counts as one column: in the row 0,-9999, tab, space, 3 the 3 stands at column 11.
TEST(VesculanValueLocator, FindsTheValueAtFaultTheWayTheReaderTakesValues) {
  struct Case {
    std::string text;
    int64_t line, column;
    std::string value;
    ValueOffence offence;
  };
  const Case cases[] = {
      {"2 2\n1 3\n1 2.5\n1 1\n", 3, 3, "2.5", ValueOffence::notAnInteger},
      {"2 2\n1 3\n1 2\n1 4\n", 4, 3, "4", ValueOffence::codeOutsideClassRange},
      {"2 2\n1 3\n1 -2\n1 1\n", 3, 3, "-2", ValueOffence::codeOutsideClassRange},
      // The rest of a line after a request's last value is passed over.
      {"2 2 junk\n1 3\n1 2 junk\n1 x\n", 4, 3, "x", ValueOffence::notAnInteger},
      // A repeat gives several cells; a slash ends a row early.
      {"3 3\n1 2\n3*1\n1/ 9\n2 2 z\n", 5, 5, "z", ValueOffence::notAnInteger},
      {"3 2\n1 2\n2*1 2\n2*5 1\n", 4, 1, "2*5", ValueOffence::codeOutsideClassRange},
      // Values may run over several lines; commas separate and mark null values.
      {"3 2\n1 2\n1,,2\n1 1 x\n", 4, 5, "x", ValueOffence::notAnInteger},
      {"3\t1\r\n1 2\r\n0,-9999,\t 3\r\n", 3, 11, "3", ValueOffence::codeOutsideClassRange},
      {"2 1\n1 2\n99999999999 1\n", 3, 1, "99999999999", ValueOffence::notAnInteger},
  };
  for (const Case& c : cases) {
    const std::optional<OffendingValue> found = findOffendingValue(c.text);
    // Stops before found is dereferenced when nothing was located.
    ASSERT_TRUE(found) << c.text;
    EXPECT_EQ(found->line, c.line) << c.text;
    EXPECT_EQ(found->column, c.column) << c.text;
    EXPECT_EQ(found->text, c.value) << c.text;
    EXPECT_EQ(found->offence, c.offence) << c.text;
  }
  // 3 is the upper class limit and -9999 is accepted as a cell without data, so there is nothing
  // to find.
  EXPECT_FALSE(findOffendingValue("2 2\n1 3\n1 2\n3 -9999\n"));
}

// An endless device is refused once it gives more than a stream may hold.
TEST(VesculanStreamedInput, RefusesAStreamBeyondItsLimitAndNamesWhatCannotBeRead) {
  struct Case {
    std::string path;
    size_t maxBytes;
    std::string message;
  };
  // 3u << 20 is 3 x 1048576 = 3145728, the number the message must show. The limit of 0 plays no
  // part in the second case, since that path cannot be opened.
  const Case cases[] = {
      {"/dev/zero", 3u << 20,
       "'/dev/zero' holds more than 3145728 bytes, more than a map read from a stream may; "
       "save it to a file and count that"},
      {"/nonexistent/map.fifo", 0,
       "cannot open '/nonexistent/map.fifo': No such file or directory"},
  };
  for (const Case& c : cases) {
    try {
      (void)readWholeStream(c.path, c.maxBytes);
      // Reached when the read succeeded, which would otherwise let the case pass.
      ADD_FAILURE() << c.path << " read";
    } catch (const CliFailure& failure) {
      EXPECT_EQ(std::string(failure.what()), c.message);
    }
  }
  // /dev/null ends at once: an empty stream gives an empty result and no failure.
  EXPECT_EQ(readWholeStream("/dev/null", 1).size(), 0u);
}

}  // namespace
}  // namespace vesculan::cli
