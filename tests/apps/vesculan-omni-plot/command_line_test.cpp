/*
 * Checks how the plot program's arguments become a PlotCommand, how a list of classes is expanded,
 * and which path the figure gets. Most tests walk a table: accepted input is compared field by
 * field, while refused input must throw UsageError with the wording shown. That wording is part of
 * what is tested, so changing a message in the parser means changing its row here.
 */
#include "command_line.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "class_list.hpp"
#include "usage_error.hpp"

namespace vesculan::plot {
namespace {

TEST(ParsePlotCommandLine, ReadsFolderAndOptionsInAnyOrder) {
  struct Case {
    std::vector<std::string> arguments;
    std::string folder, output;
    std::vector<int32_t> classes;
    bool help;
  };
  // A value may follow its option as the next argument or after an equals sign. "--" ends the
  // options, which lets "-odd-name" be a folder, and a lone "-" is a folder too. Leaving the
  // folder out is accepted and gives an empty name.
  const Case cases[] = {
      {{}, "", "", {}, false},
      {{"runs/a"}, "runs/a", "", {}, false},
      {{"--output", "f.svg", "runs"}, "runs", "f.svg", {}, false},
      {{"runs", "--output=f.svg", "--classes=1,3,5"}, "runs", "f.svg", {1, 3, 5}, false},
      {{"--classes", "2-4"}, "", "", {2, 3, 4}, false},
      {{"--help"}, "", "", {}, true},
      {{"-h", "runs"}, "runs", "", {}, true},
      {{"--version"}, "", "", {}, false},
      {{"--", "-odd-name"}, "-odd-name", "", {}, false},
      {{"-"}, "-", "", {}, false},
  };
  for (const Case& c : cases) {
    const PlotCommand command = parsePlotCommandLine(c.arguments);
    EXPECT_EQ(command.folder, c.folder);
    EXPECT_EQ(command.outputPath, c.output);
    EXPECT_EQ(command.classes, c.classes);
    EXPECT_EQ(command.helpWanted, c.help);
  }
  EXPECT_TRUE(parsePlotCommandLine({"--version"}).versionWanted);
  EXPECT_FALSE(parsePlotCommandLine({"--help"}).versionWanted);

  const PlotCommand defaults = parsePlotCommandLine({});
  // Zero means that no lag was given. It cannot be confused with a user's choice, because
  // --max-lag 0 is refused.
  EXPECT_EQ(defaults.maxLag, 0);
  EXPECT_EQ(defaults.range, ProbabilityRange::unit);
  const PlotCommand figure = parsePlotCommandLine({"--max-lag", "20", "--y-range=column", "runs"});
  EXPECT_EQ(figure.maxLag, 20);
  EXPECT_EQ(figure.range, ProbabilityRange::column);
  EXPECT_EQ(parsePlotCommandLine({"--max-lag=1", "--y-range", "unit"}).maxLag, 1);
  EXPECT_EQ(parsePlotCommandLine({"--y-range", "unit"}).range, ProbabilityRange::unit);
}

TEST(ParsePlotCommandLine, RefusesWhatItCannotCarryOut) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  // These messages are compared in full. An empty argument is refused although a missing folder is
  // not, and a repeated option is caught even when its two uses are spelled differently, as with
  // --y-range unit and --y-range=column.
  const Case cases[] = {
      {{"--colour"}, "unknown option \"--colour\""},
      {{"-x"}, "unknown option \"-x\""},
      {{"a", "b"}, "more than one folder given: \"a\" and \"b\""},
      {{"--output"}, "--output needs a value"},
      {{"--output="}, "--output: the file name is empty"},
      {{"--output", "a", "--output", "b"}, "--output is given twice"},
      {{"--classes"}, "--classes needs a value"},
      {{"--classes", "1", "--classes", "2"}, "--classes is given twice"},
      {{"--classes", "x"}, "--classes: \"x\" is not a class from 1 to 35"},
      {{""}, "the folder name is empty"},
      {{"--max-lag", "0"}, "--max-lag: \"0\" is not a lag from 1 up"},
      {{"--max-lag", "-3"}, "--max-lag: \"-3\" is not a lag from 1 up"},
      {{"--max-lag", "2.5"}, "--max-lag: \"2.5\" is not a lag from 1 up"},
      {{"--max-lag", "99999999999"}, "--max-lag: \"99999999999\" is not a lag from 1 up"},
      {{"--max-lag"}, "--max-lag needs a value"},
      {{"--max-lag", "3", "--max-lag", "4"}, "--max-lag is given twice"},
      {{"--y-range", "log"}, "--y-range: \"log\" is neither unit nor column"},
      {{"--y-range", "unit", "--y-range=column"}, "--y-range is given twice"},
  };
  for (const Case& c : cases) {
    try {
      parsePlotCommandLine(c.arguments);
      // Reached only when nothing was thrown. An exception of another type passes the handler
      // below and fails the test as well.
      ADD_FAILURE() << c.message << ": accepted";
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(ParseClassList, ReadsNumbersAndRanges) {
  EXPECT_EQ(parseClassList("1,3,5"), (std::vector<int32_t>{1, 3, 5}));
  EXPECT_EQ(parseClassList("2-4"), (std::vector<int32_t>{2, 3, 4}));
  // The result is sorted whatever the order given, spaces around an item are ignored, and 35 is
  // the highest class.
  EXPECT_EQ(parseClassList("9, 1-2 ,35"), (std::vector<int32_t>{1, 2, 9, 35}));
  EXPECT_EQ(parseClassList("7-7"), (std::vector<int32_t>{7}));
}

TEST(ParseClassList, RefusesMalformedLists) {
  // Some rows hold just a fragment of the message, so the check below searches for it instead of
  // comparing the whole. In "-3" the dash does not make a range with an empty start, and "1-3,2"
  // is refused because the range already contains 2.
  const std::pair<const char*, const char*> cases[] = {
      {"", "--classes: the list of classes is empty"},
      {"1,,3", "--classes: an empty item in \"1,,3\"; give classes like 1,3,5 or 2-4"},
      {"1,", "--classes: an empty item"},
      {"0", "--classes: \"0\" is not a class from 1 to 35"},
      {"36", "--classes: \"36\" is not a class from 1 to 35"},
      {"99999999999", "is not a class from 1 to 35"},
      {"-3", "--classes: \"-3\" is not a class from 1 to 35"},
      {"2-", "--classes: \"2-\" is not a class from 1 to 35"},
      {"1-2-3", "--classes: \"1-2-3\" is not a class"},
      {"+1", "is not a class"},
      {"4-2", "--classes: the range \"4-2\" runs backwards; write it 2-4"},
      {"1-3,2", "--classes: class 2 is named twice"},
  };
  for (const auto& [text, message] : cases) {
    try {
      parseClassList(text);
      ADD_FAILURE() << text << ": accepted";
    } catch (const UsageError& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos)
          << text << ": " << error.what();
    }
  }
}

TEST(FigurePath, IsTheFigureNameInTheFolderUnlessAnOutputIsGiven) {
  PlotCommand command;
  // An empty folder gives the bare file name; a leading slash would point to the root directory
  // instead.
  EXPECT_EQ(figurePath(command), "VesculanOmni.svg");
  command.folder = "runs/a";
  EXPECT_EQ(figurePath(command), "runs/a/VesculanOmni.svg");
  command.folder = "runs/b/";
  // The slash already at the end of the folder is not doubled.
  EXPECT_EQ(figurePath(command), "runs/b/VesculanOmni.svg");
  command.folder = "runs/a";
  command.outputPath = "out.svg";
  // A given output path is used as it stands, not placed inside the folder.
  EXPECT_EQ(figurePath(command), "out.svg");
}

}  // namespace
}  // namespace vesculan::plot
