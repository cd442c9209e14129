/*
 * Turns the arguments into a PlotCommand in one pass from left to right, and supplies the figure's
 * path and the help text. Each argument is first sorted into folder or option. An option with a
 * value goes through optionValue, which may move the loop's index over a second argument, and the
 * value is then checked before it is stored. Bad input leaves as a UsageError, so a caller never
 * receives a half-read command.
 */
#include "command_line.hpp"

#include <charconv>
#include <optional>
#include <string_view>

#include "class_list.hpp"
#include "usage_error.hpp"
#include "vesculan/result_files.hpp"

namespace vesculan::plot {

namespace {

// The value of an option given as "--name VALUE" or "--name=VALUE"; advances index past it.
std::optional<std::string> optionValue(const std::vector<std::string>& arguments, size_t& index,
                                       const std::string& name) {
  // No match leaves index alone and returns nullopt, which lets the caller try one option name
  // after another on the same argument.
  const std::string& argument = arguments[index];
  if (argument == name) {
    if (index + 1 >= arguments.size()) {
      throw UsageError(name + " needs a value");
    }
    ++index;
    // The next argument is taken whatever it looks like: "--output --help" names a figure file
    // "--help".
    return arguments[index];
  }
  // The comparison includes the equals sign, so "--outputs=x" does not match "--output". With
  // nothing after the sign the value is an empty string, not nullopt, and it is left to the caller
  // to refuse it.
  if (argument.compare(0, name.size() + 1, name + "=") == 0) {
    return argument.substr(name.size() + 1);
  }
  return std::nullopt;
}

int32_t parseMaxLag(const std::string& text) {
  int32_t value = 0;
  // from_chars stops without an error after the 12 of "12km", so the digits are tested separately.
  // A number too large for int32_t, such as 3000000000, sets result.ec. "0" fails the last test,
  // which matters because a maxLag of 0 means all lags.
  const bool allDigits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (!allDigits || result.ec != std::errc() || value < 1) {
    throw UsageError("--max-lag: \"" + text + "\" is not a lag from 1 up");
  }
  return value;
}

ProbabilityRange parseRange(const std::string& text) {
  // Only these exact spellings count; "Unit" or an empty value is refused.
  if (text == "unit") return ProbabilityRange::unit;
  if (text == "column") return ProbabilityRange::column;
  throw UsageError("--y-range: \"" + text + "\" is neither unit nor column");
}

}  // namespace

PlotCommand parsePlotCommandLine(const std::vector<std::string>& arguments) {
  PlotCommand command;
  // These flags tell a given option from one left at its default: a second "--y-range unit" is
  // refused even though the first did not change the value.
  bool folderGiven = false;
  bool outputGiven = false;
  bool classesGiven = false;
  bool maxLagGiven = false;
  bool rangeGiven = false;
  bool optionsEnded = false;
  for (size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    // A lone "-" is too short to be an option and is taken as the folder. After "--" everything
    // is, so "-- -run" reads the folder "-run".
    const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
    if (!isOption) {
      if (folderGiven) {
        throw UsageError("more than one folder given: \"" + command.folder + "\" and \"" +
                         argument + "\"");
      }
      // An empty folder in the command stands for the working directory. An empty argument, as
      // from a quoted shell variable that is not set, is refused rather than read that way.
      if (argument.empty()) throw UsageError("the folder name is empty");
      command.folder = argument;
      folderGiven = true;
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" || argument == "-h") {
      // Parsing goes on after a request for help or the version, so an error in a later argument
      // still throws.
      command.helpWanted = true;
    } else if (argument == "--version") {
      command.versionWanted = true;
    } else if (auto output = optionValue(arguments, index, "--output")) {
      if (outputGiven) throw UsageError("--output is given twice");
      if (output->empty()) throw UsageError("--output: the file name is empty");
      command.outputPath = *output;
      outputGiven = true;
    } else if (auto classes = optionValue(arguments, index, "--classes")) {
      if (classesGiven) throw UsageError("--classes is given twice");
      command.classes = parseClassList(*classes);
      classesGiven = true;
    } else if (auto maxLag = optionValue(arguments, index, "--max-lag")) {
      if (maxLagGiven) throw UsageError("--max-lag is given twice");
      command.maxLag = parseMaxLag(*maxLag);
      maxLagGiven = true;
    } else if (auto range = optionValue(arguments, index, "--y-range")) {
      if (rangeGiven) throw UsageError("--y-range is given twice");
      command.range = parseRange(*range);
      rangeGiven = true;
    } else {
      throw UsageError("unknown option \"" + argument + "\"");
    }
  }
  return command;
}

// The folder "run" and the folder "run/" both give "run/VesculanOmni.svg", and no folder gives the
// bare file name. An outputPath is returned as typed and is not joined to the folder.
std::string figurePath(const PlotCommand& command) {
  if (!command.outputPath.empty()) return command.outputPath;
  if (command.folder.empty()) return kFigureFileName;
  if (command.folder.back() == '/') return command.folder + kFigureFileName;
  return command.folder + "/" + kFigureFileName;
}

std::string plotUsageText() {
  // The continuation line is padded with as many blanks as the program name has characters, so its
  // options stand under those of the first line. File names and the file count come from the
  // constants, so the text follows a change to them.
  return std::string("Usage: ") + kPlotProgramName +
         " [DIR] [--output FILE] [--classes LIST] [--max-lag L]\n"
         "       " + std::string(std::string_view(kPlotProgramName).size(), ' ') +
         " [--y-range unit|column]\n"
         "       " + kPlotProgramName + " --help | --version\n"
         "\n"
         "Draws the transiograms of a VesculanOmni run as one SVG figure: a matrix of panels,\n"
         "row i for the from-class, column j for the to-class, each showing the transition\n"
         "probability p_ij against the lag centre (in cell widths) with the proportion of\n"
         "class j as a dashed line. The diagonal panels (auto-transiograms) are shaded.\n"
         "A lag at which a from-class had no pair of cells (its row shows only zeros there)\n"
         "is a gap in the curves. The figure fits itself to the width of a browser window.\n"
         "\n"
         "It reads " + resultFileName(1) + " in DIR (default: the working directory) and, as the\n"
         "number of classes in its header requires, " + resultFileName(2) + " to " +
         resultFileName(kResultFileCount) + ".\n"
         "\n"
         "Options:\n"
         "  --output FILE    write the figure to FILE instead of DIR/" + kFigureFileName + "\n"
         "  --classes LIST   draw only these classes, e.g. 1,3,5 or 2-4 or 1,4-6\n"
         "  --max-lag L      draw lags 1 to L only (L from 1; beyond the last lag: all)\n"
         "  --y-range unit   one probability axis from 0 to 1 for every panel (the default)\n"
         "  --y-range column one range per column, fitted to its curves and the proportion\n"
         "                   of its class, so that the transiograms into a rare class can\n"
         "                   be read; every panel then carries its probability labels\n"
         "  --help, -h       show this text and exit\n"
         "  --version        show the version and exit\n"
         "\n"
         "The figure is written to a temporary file beside its place and then renamed, so a\n"
         "failed run leaves no partial figure behind.\n"
         "\n"
         "Exit status: 0 when the figure was written, 1 when the result files cannot be read\n"
         "or the figure cannot be written (the message names the file and line), 2 for a\n"
         "command line that cannot be understood.\n";
}

}  // namespace vesculan::plot
