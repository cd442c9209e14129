// vesculan-omni-plot as a user runs it: exit statuses, its one line of output or complaint,
// and the figure it leaves (or does not leave) behind.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "figure/result_file_fixture.hpp"
#include "figure/xml_document.hpp"
#include "support/program_run.hpp"

namespace vesculan::plot {
namespace {

using vesculan::testing::ProgramResult;
using vesculan::testing::ScratchFolder;

// The folder becomes the program's working directory, so relative names in the arguments and in
// the expected messages are resolved against it.
ProgramResult runPlot(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
  return vesculan::testing::runProgram(VESCULAN_OMNI_PLOT_BINARY, arguments, folder.path(), "");
}

// The search resumes one character after the last match, so overlapping matches count too: "aa" is
// found twice in "aaa". The text searched for must not be empty, as that would match at each
// position.
size_t countOf(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(PlotProgram, DrawsTheFilesOfTheFolderIntoItsFigure) {
  ScratchFolder folder;
  testing::writeFixtureFiles(testing::makeSmoothRun(9, 2, 5), folder.path());
  // Running from a second, empty folder tells the folder named as argument apart from the working
  // directory: the figure must land in the first and leave the second empty.
  ScratchFolder elsewhere;
  const std::string runs = folder.path().string();
  const ProgramResult result = runPlot(elsewhere, {runs});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.standardOutput,
            "vesculan-omni-plot: wrote " + runs + "/VesculanOmni.svg (9 x 9 panels, 5 lags)\n");
  const std::string svg = folder.read("VesculanOmni.svg");
  EXPECT_NO_THROW(testing::parseXmlDocument(svg));
  // The pattern stops before the closing quote, so it also matches a panel that carries further
  // classes after the first. Nine classes give 9 x 9 = 81 panels.
  EXPECT_EQ(countOf(svg, "<rect class=\"panel"), 81u);
  // A result file holds the rows of eight classes, so the ninth class needs a second file.
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"VesculanOmni.svg", "VesculanOmni_1.txt",
                                                        "VesculanOmni_2.txt"}));
  EXPECT_TRUE(elsewhere.entries().empty());
}

// Standard output on a full device: what the tool prints is lost, so the run fails and says so.
TEST(PlotProgram, StandardOutputThatRefusesItsLineIsAFailure) {
  ScratchFolder folder;
  testing::writeFixtureFiles(testing::makeSmoothRun(4, 1, 3), folder.path());
  // The empty string stands for a run without arguments, which draws the figure before it prints
  // its line.
  for (const std::string arguments : {"--help", "--version", ""}) {
    // The shell receives the binary as $0 and the option as $1. Leaving $1 unquoted makes the
    // empty one vanish instead of reaching the program as an empty folder name, and exec makes the
    // exit status the program's own. Writes to /dev/full fail with "no space left", while standard
    // error stays captured.
    const ProgramResult result = vesculan::testing::runProgram(
        "/bin/bash", {"-c", "exec \"$0\" $1 >/dev/full", VESCULAN_OMNI_PLOT_BINARY, arguments},
        folder.path(), "");
    EXPECT_EQ(result.exitStatus, 1) << arguments;
    EXPECT_EQ(result.standardError, "vesculan-omni-plot: cannot write to standard output\n")
        << arguments;
  }
  EXPECT_TRUE(folder.exists("VesculanOmni.svg"));  // the figure itself was written
}

TEST(PlotProgram, ReadsTheWorkingDirectoryAndWritesWhereToldWithTheChosenClasses) {
  ScratchFolder folder;
  testing::writeFixtureFiles(testing::makeSmoothRun(4, 1, 3), folder.path());
  ProgramResult result = runPlot(folder, {});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput, "vesculan-omni-plot: wrote VesculanOmni.svg (4 x 4 panels, 3 lags)\n");
  EXPECT_TRUE(folder.exists("VesculanOmni.svg"));

  // Choosing two of the four classes leaves 2 x 2 = 4 panels, yet the panel ids keep the class
  // numbers of the result files: panel-4-2 must exist, not a renumbered panel-2-2.
  result = runPlot(folder, {"--classes", "2,4", "--output", "two.svg"});
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  EXPECT_EQ(result.standardOutput, "vesculan-omni-plot: wrote two.svg (2 x 2 panels, 3 lags)\n");
  const std::string svg = folder.read("two.svg");
  EXPECT_EQ(countOf(svg, "<rect class=\"panel"), 4u);
  EXPECT_NE(svg.find("id=\"panel-4-2\""), std::string::npos);
  EXPECT_NE(svg.find("classes 2, 4 of 4"), std::string::npos);

  // With two of the three lags drawn, the text must still name the full count. The column range is
  // recognised by the clip path that the panels refer to.
  result = runPlot(folder, {"--max-lag", "2", "--y-range", "column", "--output", "short.svg"});
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  EXPECT_EQ(result.standardOutput, "vesculan-omni-plot: wrote short.svg (4 x 4 panels, 2 lags)\n");
  const std::string shortSvg = folder.read("short.svg");
  EXPECT_NE(shortSvg.find("lags 1 to 2 of 3"), std::string::npos);
  EXPECT_NE(shortSvg.find("clip-path=\"url(#panel-clip-4-4)\""), std::string::npos);
}

TEST(PlotProgram, FailsWithOneLineNamingFileAndLineAndKeepsTheOldFigure) {
  ScratchFolder folder;
  testing::writeFixtureFiles(testing::makeSmoothRun(2, 2, 3), folder.path());
  const std::string bytes = folder.read("VesculanOmni_1.txt");
  folder.write("VesculanOmni_1.txt", bytes.substr(0, bytes.size() - 30));  // cut in lag 3
  // An earlier figure is put there so that a program which opened its output before it had read
  // the input would be caught by the lost text.
  folder.write("VesculanOmni.svg", "the figure of an earlier run");
  const ProgramResult result = runPlot(folder, {});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(result.standardError,
            "vesculan-omni-plot: VesculanOmni_1.txt:9: the line is cut off: the file ends "
            "inside it, before its line end\n");
  EXPECT_EQ(folder.read("VesculanOmni.svg"), "the figure of an earlier run");
  EXPECT_EQ(folder.entries(),
            (std::vector<std::string>{"VesculanOmni.svg", "VesculanOmni_1.txt"}));
}

TEST(PlotProgram, ExitsWithOneForFailuresAndTwoForUsage) {
  ScratchFolder folder;
  testing::writeFixtureFiles(testing::makeSmoothRun(2, 2, 3), folder.path());
  // This path leaves the folder and enters it again, so it names the first result file in a
  // spelling that a plain comparison of names would not match.
  const std::string throughParent =
      "../" + folder.path().filename().string() + "/VesculanOmni_1.txt";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  };
  // Status 2 is for a command line that is wrong in itself, and its message ends with the pointer
  // to --help. Status 1 is for one that is well formed but fails on the files: class 5 can only be
  // refused once the files show that they hold two classes, while "3-1" is wrong whatever they
  // hold.
  const Case cases[] = {
      {{"--classes", "5"}, 1,
       "--classes: class 5 is not in the result files, which hold classes 1 to 2"},
      {{"--output", "missing/f.svg"}, 1,
       "missing/f.svg: cannot create: No such file or directory"},
      {{"nowhere"}, 1, "nowhere/VesculanOmni_1.txt: cannot open: No such file or directory"},
      {{"--classes", "3-1"}, 2,
       "--classes: the range \"3-1\" runs backwards; write it 1-3 (see vesculan-omni-plot "
       "--help)"},
      {{"--frobnicate"}, 2, "unknown option \"--frobnicate\" (see vesculan-omni-plot --help)"},
      {{"a", "b"}, 2,
       "more than one folder given: \"a\" and \"b\" (see vesculan-omni-plot --help)"},
      // The figure never takes the place of a file it is drawn from, by any name.
      {{"--output", "VesculanOmni_1.txt"}, 1,
       "VesculanOmni_1.txt: is the result file VesculanOmni_1.txt the figure is drawn from; "
       "choose another file with --output"},
      {{"--output", throughParent}, 1,
       throughParent + ": is the result file VesculanOmni_1.txt the figure is drawn from; "
                       "choose another file with --output"},
  };
  // Taken before the runs, so that the comparison after the loop shows whether one of the refused
  // --output cases touched the input.
  const std::string firstFile = folder.read("VesculanOmni_1.txt");
  for (const Case& c : cases) {
    const ProgramResult result = runPlot(folder, c.arguments);
    EXPECT_EQ(result.exitStatus, c.status) << c.message;
    EXPECT_EQ(result.standardError, "vesculan-omni-plot: " + c.message + "\n");
    EXPECT_EQ(result.standardOutput, "");
  }
  // Checked once after the loop, which is enough because no case removes files: a figure left
  // under the default name by an earlier case would still be there.
  EXPECT_FALSE(folder.exists("VesculanOmni.svg"));
  EXPECT_EQ(folder.read("VesculanOmni_1.txt"), firstFile);
}

TEST(PlotProgram, ExplainsItselfOnHelp) {
  ScratchFolder folder;
  const ProgramResult result = runPlot(folder, {"--help"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardError, "");
  // Searching backwards from position 0 can only match at the very start, so the result is 0 if
  // the output begins with the usage text and npos otherwise.
  EXPECT_EQ(result.standardOutput.rfind(
                "Usage: vesculan-omni-plot [DIR] [--output FILE] [--classes LIST] [--max-lag L]\n"
                "                          [--y-range unit|column]\n"
                "       vesculan-omni-plot --help | --version\n",
                0),
            0u);
  for (const char* part : {"--output FILE", "--classes LIST", "--max-lag L", "--y-range column",
                           "Exit status: 0", "1 when", "2 for"}) {
    EXPECT_NE(result.standardOutput.find(part), std::string::npos) << part;
  }
  // The folder holds no result files, so success here also shows that --help does not try to read
  // them.
  EXPECT_TRUE(folder.entries().empty());

  const ProgramResult version = runPlot(folder, {"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  // The version macro has to expand to a string literal, since it is joined to its neighbours at
  // compile time.
  EXPECT_EQ(version.standardOutput, "vesculan-omni-plot " VESCULAN_PROJECT_VERSION "\n");
  EXPECT_TRUE(folder.entries().empty());
}

}  // namespace
}  // namespace vesculan::plot
