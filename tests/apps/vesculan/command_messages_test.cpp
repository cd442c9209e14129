// What vesculan says when it cannot do what it is asked: one line naming what is wrong and
// what to do, the file named once; and names that are not UTF-8 kept out of its documents.

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/program_run.hpp"

namespace vesculan::testing {
namespace {

// Codes 1 2 1 / 2 1 2 / 1 1 2.
constexpr const char* kSmallMap = "3 3\n1 2\n1 2 1\n2 1 2\n1 1 2\n";

// Each case runs the program in a fresh folder and compares the whole of standard error, so one
// changed word or an extra line fails. A refused run must also leave no output folder behind.
TEST(VesculanMessages, SayWhatIsWrongAndWhatToDo) {
  struct Case {
    const char* what;
    // Puts the case's input into the folder; it does nothing where the input has to be missing.
    std::function<void(const ScratchFolder&)> setUp;
    std::vector<std::string> arguments;
    std::string report;
  };
  // 405 is 45 plus a full turn of 360, so the first and third of 45,90,405 clash. The report
  // counts directions from 1 and gives the tolerance, 22.5 when none is typed. Of the two maps
  // without a lag, only the 2 x 1 map at width 3 is told to try a smaller width; the one-cell map
  // is already at width 1.
  const Case cases[] = {
      {"a grid beyond the largest side, named once",
       [](const ScratchFolder& f) { f.write("long.txt", "100000 1\n1 2\n1\n"); },
       {"transiograms", "long.txt", "--width", "2"},
       "vesculan: long.txt: a grid of 100000 x 1 cells: columns and rows must each be 1 to "
       "32768\n"},
      {"a loop of symbolic links",
       [](const ScratchFolder& f) {
         // The two links name each other, so following either never reaches a file. A failed
         // ASSERT leaves only this lambda, and the case would still go on to run the program.
         ASSERT_EQ(::symlink("loop2", (f / "loop1").c_str()), 0);
         ASSERT_EQ(::symlink("loop1", (f / "loop2").c_str()), 0);
       },
       {"transiograms", "loop1"},
       "vesculan: cannot open 'loop1': its symbolic links form a loop (or a chain too long to "
       "follow); check where they point\n"},
      {"a missing input",
       [](const ScratchFolder&) {},
       {"transiograms", "absent.txt"},
       "vesculan: cannot open 'absent.txt': no such file; check the name\n"},
      {"result files of a map of one cell",
       [](const ScratchFolder& f) { f.write("one.txt", "1 1\n1 1\n1\n"); },
       {"transiograms", "one.txt", "--legacy-files"},
       "vesculan: --legacy-files needs at least one lag, and a map of 1 x 1 cells has none at "
       "width 1; leave --legacy-files out\n"},
      {"result files of a map shorter than the width",
       [](const ScratchFolder& f) { f.write("two.txt", "2 1\n1 2\n1 2\n"); },
       {"transiograms", "two.txt", "--legacy-files", "--width", "3"},
       "vesculan: --legacy-files needs at least one lag, and a map of 2 x 1 cells has none at "
       "width 3; give a smaller --width or leave --legacy-files out\n"},
      {"a direction given twice",
       [](const ScratchFolder& f) { f.write("map.txt", kSmallMap); },
       {"transiograms", "map.txt", "--directions", "0,0"},
       "vesculan: cannot count the transiograms: directions 1 and 2 are the same sector "
       "(azimuth 0, tolerance 22.5 degrees); give each direction once\n"},
      {"a direction given twice, once past the full turn",
       [](const ScratchFolder& f) { f.write("map.txt", kSmallMap); },
       {"transiograms", "map.txt", "--directions", "45,90,405", "--tolerance", "30"},
       "vesculan: cannot count the transiograms: directions 1 and 3 are the same sector "
       "(azimuth 45, tolerance 30 degrees); give each direction once\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    c.setUp(folder);
    std::vector<std::string> arguments = c.arguments;
    // Every case asks for the same output folder, which is what gives the check that out does not
    // exist its meaning.
    arguments.insert(arguments.end(), {"--output", "out", "--quiet"});
    const ProgramResult result = runProgram(VESCULAN_BINARY, arguments, folder.path(), "");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, c.report);
    EXPECT_FALSE(folder.exists("out"));
  }
}

// Whether bytes are well-formed UTF-8 (RFC 3629).
bool isUtf8(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // A stray continuation byte (80 to BF) and the bytes C0, C1 and F5 to FF cannot start a
    // sequence and give 0.
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    // Tested before the continuation bytes are read, so a sequence cut off by the end of the text
    // is refused without reading past it.
    if (length == 0 || i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      // A continuation byte has 10 as its top two bits, so the mask leaves 80: BF passes, while 41
      // leaves 40 and fails.
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// FF and FE occur nowhere in UTF-8, so the name cannot be copied into the documents as it is. Each
// of the two bytes has to become a replacement character of its own.
TEST(VesculanMessages, AFileNameThatIsNotUtf8ShowsAsReplacementCharacters) {
  ScratchFolder folder;
  const std::string name = "map\xff\xfe.txt";
  folder.write(name, kSmallMap);
  const ProgramResult result = runProgram(
      VESCULAN_BINARY, {"transiograms", name, "--output", "out", "--quiet"}, folder.path(), "");
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  const std::string summary = folder.read("out/summary.json");
  EXPECT_TRUE(isUtf8(summary));
  EXPECT_NE(summary.find("\"map\\ufffd\\ufffd.txt\""), std::string::npos) << summary;
  const std::string figure = folder.read("out/transiograms.svg");
  EXPECT_TRUE(isUtf8(figure));
  EXPECT_NE(figure.find("map\xEF\xBF\xBD\xEF\xBF\xBD.txt"), std::string::npos);
}

}  // namespace
}  // namespace vesculan::testing
