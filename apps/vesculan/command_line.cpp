/*
 * Turns the argument list into a CommandLine: the first argument picks the command and the rest go
 * to that command's parser. A parser registers handlers with an OptionWalk and then walks the
 * arguments, and the handlers check each value and store it straight into the command's own
 * arguments. Rules that join several options, or that depend on the INPUT name, wait until the
 * walk is over, because options may come in any order. A refused value leaves as a UsageFailure,
 * so a caller gets either a complete CommandLine or an exception.
 */
#include "command_line.hpp"

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string_view>

#include "cli_failure.hpp"
#include "option_number.hpp"
#include "vesculan/error.hpp"
#include "vesculan/figure.hpp"
#include "vesculan/grid.hpp"

namespace vesculan::cli {
namespace {

// Never returns, which lets callers use a parsed value right after the check without an else
// branch.
[[noreturn]] void refuse(const std::string& message) {
  throw UsageFailure(message + "; see 'vesculan --help'");
}

// Both bounds are allowed values. Text that parseNumber cannot read and a number out of range give
// the same message, which quotes the text as typed.
int parseWholeNumber(const std::string& option, std::string_view text, int lowest, int highest) {
  const std::optional<int> number = parseNumber<int>(text);
  if (!number || *number < lowest || *number > highest) {
    refuse(option + " needs a whole number from " + std::to_string(lowest) + " to " +
           std::to_string(highest) + ", not '" + std::string(text) + "'");
  }
  return *number;
}

// The parts are views into text, so they are valid only while its characters are. Empty parts are
// kept: "0,,90" gives "0", "" and "90", and an empty text gives one empty part.
std::vector<std::string_view> splitAtCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    // Without a further comma the count passed is npos, which takes the rest of the text.
    parts.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

std::vector<double> parseAzimuths(std::string_view text) {
  std::vector<double> azimuths;
  for (const std::string_view part : splitAtCommas(text)) {
    const std::optional<double> azimuth = parseNumber<double>(part);
    // One unreadable part refuses the whole list, and the message quotes the full list rather than
    // the part.
    if (!azimuth) {
      refuse("--directions needs azimuths in degrees separated by commas, such as 0,45,90, not '" +
             std::string(text) + "'");
    }
    azimuths.push_back(*azimuth);
  }
  return azimuths;
}

std::vector<int> parseClasses(std::string_view text) {
  try {
    const std::vector<int32_t> classes = parseClassList(text, kLargestClassCount);
    return std::vector<int>(classes.begin(), classes.end());
  } catch (const Error& error) {
    // The library's Error becomes a usage failure here, so a bad class list is reported like other
    // bad option values.
    refuse("--classes: " + error.detail());
  }
}

CellWindow parseWindow(std::string_view text) {
  const std::vector<std::string_view> parts = splitAtCommas(text);
  std::vector<int64_t> numbers;
  for (const std::string_view part : parts) {
    const std::optional<int64_t> number = parseNumber<int64_t>(part);
    // Stopping early leaves numbers shorter than parts: "0,0,-5,10" yields two numbers, which the
    // check below refuses.
    if (!number || *number < 0) break;
    numbers.push_back(*number);
  }
  // The sizes are tested first, so numbers[2] and numbers[3] are read only when they exist. The
  // parts are counted too, because "1,2,3,4,x" yields four numbers from five parts.
  if (parts.size() != 4 || numbers.size() != 4 || numbers[2] < 1 || numbers[3] < 1) {
    refuse(
        "--window needs COL,ROW,WIDTH,HEIGHT: offsets from 0 and a width and height from 1, not '" +
        std::string(text) + "'");
  }
  return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

YRange parseYRange(std::string_view text) {
  if (text == "unit") return YRange::unit;
  if (text == "column") return YRange::column;
  refuse("--y-range is 'unit' or 'column', not '" + std::string(text) + "'");
}

// Walks the options of one command: each handler takes the option's value.
class OptionWalk {
 public:
  using Handler = std::function<void(const std::string& value)>;
  // Registering a name again replaces its earlier handler.
  void withValue(const std::string& name, Handler handler) { valued_[name] = std::move(handler); }
  void flag(const std::string& name, std::function<void()> handler) {
    flags_[name] = std::move(handler);
  }
  // Another name of an option: the two count as one.
  void alias(const std::string& name, const std::string& option) { aliases_[name] = option; }

  // Returns the positional arguments; a --help anywhere sets helpRequested.
  std::vector<std::string> walk(std::span<const std::string> arguments, bool& helpRequested) {
    std::vector<std::string> positional;
    // Keyed by the option's main name, so an option and its alias share one entry.
    std::map<std::string, bool> seen;
    for (size_t index = 0; index < arguments.size(); ++index) {
      std::string name = arguments[index];
      if (name == "--help" || name == "-h") {
        // The walk goes on after a help request, so a wrong option elsewhere on the line is still
        // refused. Where an option is waiting for its value, "--help" is taken as that value
        // instead.
        helpRequested = true;
        continue;
      }
      // A lone "-" is a positional argument, which parseTransiograms reads as standard input.
      if (!name.starts_with("-") || name == "-") {
        positional.push_back(name);
        continue;
      }
      std::optional<std::string> value;
      // Only names with two dashes are split, and at the first equals sign: "--unit=a=b" gives the
      // value "a=b". "--output=" gives an empty value, which counts as given and is left to the
      // handler to judge.
      if (const size_t equals = name.find('=');
          name.starts_with("--") && equals != std::string::npos) {
        value = name.substr(equals + 1);
        name.resize(equals);
      }
      // Resolved before the duplicate test, so "--lag-width 2 --width 3" is refused as --width
      // given twice.
      if (const auto alias = aliases_.find(name); alias != aliases_.end()) name = alias->second;
      // Looking up a new name inserts false, so the first use passes.
      if (seen[name]) refuse(name + " given twice");
      seen[name] = true;
      if (const auto flag = flags_.find(name); flag != flags_.end()) {
        if (value) refuse(name + " takes no value");
        flag->second();
      } else if (const auto valued = valued_.find(name); valued != valued_.end()) {
        if (!value) {
          if (index + 1 == arguments.size()) refuse(name + " needs a value");
          // The next argument is taken whatever it looks like, so "--nodata -9999" works. Moving
          // index on keeps the loop from reading the value again as an argument.
          value = arguments[++index];
        }
        // Handlers run at once, in the order typed, so a refusal in one ends the walk before later
        // arguments are seen.
        valued->second(*value);
      } else {
        refuse("unknown option '" + name + "'");
      }
    }
    return positional;
  }

 private:
  std::map<std::string, Handler> valued_;
  std::map<std::string, std::function<void()>> flags_;
  std::map<std::string, std::string> aliases_;
};

// The handlers go on referring to figure after this returns, so it must outlive the walk.
void addFigureOptions(OptionWalk& walk, FigureOptions& figure) {
  walk.withValue("--classes",
                 [&](const std::string& value) { figure.classes = parseClasses(value); });
  walk.withValue("--y-range",
                 [&](const std::string& value) { figure.yRange = parseYRange(value); });
}

void parseTransiograms(std::span<const std::string> arguments, CommandLine& line) {
  TransiogramsArguments& parsed = line.transiograms;
  OptionWalk walk;
  bool toleranceGiven = false;
  walk.withValue("--width", [&](const std::string& value) {
    // Whether INPUT is a grid is not known yet, so both readings are kept. "2" sets both widths;
    // "2.5" sets only the spatial width and stores a refusal to be thrown after the walk if INPUT
    // turns out to be a grid.
    const std::optional<double> real = parseNumber<double>(value);
    const std::optional<int> whole = parseNumber<int>(value);
    if (real && *real > 0) parsed.spatial.width = *real;
    if (whole && *whole >= 1 && *whole <= 100) {
      parsed.width = *whole;
    } else if (real && *real > 0) {
      parsed.spatial.refusalForGrids = "--width needs a whole number from 1 to 100, not '" +
                                       value + "'";
    } else {
      // Reached only by values such as "0" or "abc" that suit neither reading, so this call is
      // made for its refusal.
      parseWholeNumber("--width", value, 1, 100);
    }
  });
  walk.alias("--lag-width", "--width");
  walk.withValue("--max-lag", [&](const std::string& value) {
    parsed.maxLag = parseWholeNumber("--max-lag", value, 1, 1 << 20);
  });
  walk.withValue("--directions", [&](const std::string& value) {
    parsed.spatial.directions = value;
    bool azimuths = true;
    for (const std::string_view part : splitAtCommas(value)) {
      // A single part that is not a number, as in "0,down", makes the whole value unfit as a list
      // of azimuths.
      azimuths = azimuths && parseNumber<double>(part).has_value();
    }
    if (azimuths) {
      parsed.azimuths = parseAzimuths(value);
    } else {
      // Held back like the refusal for --width. The two share one field, so when both are stored
      // the option typed later is the one reported.
      parsed.spatial.refusalForGrids =
          "--directions needs azimuths in degrees separated by commas, such as 0,45,90, not '" +
          value + "'";
      // Keeps the list from being empty, which the --tolerance test after the walk takes to mean
      // that --directions is missing.
      parsed.azimuths = {0};  // a direction is asked for
    }
  });
  const std::pair<const char*, std::string*> columns[] = {
      {"--x", &parsed.spatial.x}, {"--y", &parsed.spatial.y}, {"--z", &parsed.spatial.z},
      {"--class", &parsed.spatial.classColumn}};
  for (const auto& [name, target] : columns) {
    // The name and the pointer are copied into the handler because the loop's variables are gone
    // by the time the walk calls it.
    walk.withValue(name, [&, name = std::string(name), target = target](const std::string& value) {
      if (value.empty()) refuse(name + " needs a column's name");
      *target = value;
    });
  }
  walk.withValue("--hole", [&](const std::string& value) { parsed.spatial.hole = value; });
  walk.withValue("--class-names",
                 [&](const std::string& value) { parsed.spatial.classNames = value; });
  walk.withValue("--grid", [&](const std::string& value) { parsed.spatial.grid = value; });
  walk.withValue("--spacing", [&](const std::string& value) { parsed.spatial.spacing = value; });
  walk.withValue("--layers", [&](const std::string& value) {
    parsed.spatial.layers = parseWholeNumber("--layers", value, 1, 65535);
  });
  walk.withValue("--layer-thickness", [&](const std::string& value) {
    const std::optional<double> thickness = parseNumber<double>(value);
    if (!thickness || *thickness <= 0) {
      refuse("--layer-thickness needs a number above 0, not '" + value + "'");
    }
    parsed.spatial.layerThickness = *thickness;
  });
  walk.withValue("--hole-pairs", [&](const std::string& value) {
    if (value != "all" && value != "within" && value != "between") {
      refuse("--hole-pairs is 'all', 'within' or 'between', not '" + value + "'");
    }
    parsed.spatial.holePairs = value;
  });
  walk.withValue("--tolerance", [&](const std::string& value) {
    const std::optional<double> tolerance = parseNumber<double>(value);
    if (!tolerance || *tolerance <= 0 || *tolerance > 90) {
      refuse("--tolerance needs an angle in degrees above 0 and at most 90, not '" + value + "'");
    }
    parsed.tolerance = *tolerance;
    // Only noted here, since --directions may still follow; the pair is checked after the walk.
    toleranceGiven = true;
  });
  walk.withValue("--lag-map", [&](const std::string& value) {
    parsed.lagMapOffset = parseWholeNumber("--lag-map", value, 1, 3000);
  });
  walk.withValue("--fit", [&](const std::string& value) {
    if (value != "markov" && value != "exponential" && value != "spherical" &&
        value != "gaussian") {
      refuse("--fit needs markov, exponential, spherical or gaussian, not '" + value + "'");
    }
    parsed.fitModel = value;
  });
  walk.withValue("--output", [&](const std::string& value) {
    if (value.empty()) refuse("--output needs a folder's name");
    parsed.output = value;
  });
  walk.flag("--legacy-files", [&] { parsed.legacyFiles = true; });
  walk.withValue("--band", [&](const std::string& value) {
    parsed.band = parseWholeNumber("--band", value, 1, 65535);
  });
  walk.withValue("--window", [&](const std::string& value) { parsed.window = parseWindow(value); });
  walk.withValue("--nodata", [&](const std::string& value) {
    // NaN is the no-data value of many floating-point rasters.
    const bool notANumber = value == "nan" || value == "NaN" || value == "NAN";
    const std::optional<double> noData =
        notANumber ? std::optional(std::numeric_limits<double>::quiet_NaN())
                   : parseNumber<double>(value);
    if (!noData) refuse("--nodata needs a number or nan, not '" + value + "'");
    parsed.noData = *noData;
  });
  walk.withValue("--cell-size", [&](const std::string& value) {
    const std::optional<double> size = parseNumber<double>(value);
    if (!size || *size <= 0) {
      refuse("--cell-size needs the side of a cell in map units, a number above 0, not '" + value +
             "'");
    }
    parsed.cellSize = *size;
  });
  walk.withValue("--unit", [&](const std::string& value) {
    if (value.empty()) refuse("--unit needs the name of the map units, such as m");
    parsed.unit = value;
  });
  walk.withValue("--format", [&](const std::string& value) {
    if (value == "sample") {
      parsed.format = InputFormat::sample;
    } else if (value == "raster") {
      parsed.format = InputFormat::raster;
    } else if (value == "gslib") {
      parsed.format = InputFormat::gslib;
    } else {
      refuse("--format is 'sample', 'raster' or 'gslib', not '" + value + "'");
    }
  });
  addFigureOptions(walk, parsed.figure);
  walk.withValue("--threads", [&](const std::string& value) {
    parsed.threads = parseWholeNumber("--threads", value, 1, 4096);
  });
  walk.flag("--quiet", [&] { parsed.quiet = true; });

  bool helpRequested = false;
  const std::vector<std::string> positional = walk.walk(arguments, helpRequested);
  // Tested before the checks on INPUT, so "transiograms --help" needs no map.
  if (helpRequested) {
    line.command = Command::help;
    line.helpFor = Command::transiograms;
    return;
  }
  if (positional.empty()) refuse("transiograms needs the INPUT map: vesculan transiograms INPUT");
  if (positional.size() > 1) refuse("one INPUT only, not also '" + positional[1] + "'");
  if (toleranceGiven && parsed.azimuths.empty()) refuse("--tolerance needs --directions");
  if (parsed.unit && !parsed.cellSize) refuse("--unit needs --cell-size");
  // Must be stored before readsSpatialInput is called, which looks at the name's ending.
  parsed.input = positional[0];
  // Throws a refusal held back during the walk. With a guessed format and no --grid or --layers,
  // "--width 2.5" is accepted for "map.csv" and refused for "map.tif".
  if (parsed.spatial.refusalForGrids && !readsSpatialInput(parsed)) {
    refuse(*parsed.spatial.refusalForGrids);
  }
  if (parsed.input == "-" && !parsed.output) {
    refuse("INPUT - reads standard input and needs --output FOLDER, as there is no INPUT to "
           "write beside");
  }
}

// Works as parseTransiograms does, but its checks need nothing beyond the single value or the
// count of positional arguments. Here --output names a file, not a folder.
void parsePlot(std::span<const std::string> arguments, CommandLine& line) {
  PlotArguments& parsed = line.plot;
  OptionWalk walk;
  addFigureOptions(walk, parsed.figure);
  walk.withValue("--max-lag", [&](const std::string& value) {
    parsed.maxLag = parseWholeNumber("--max-lag", value, 1, 1 << 20);
  });
  walk.withValue("--output", [&](const std::string& value) {
    if (value.empty()) refuse("--output needs a file's name");
    parsed.output = value;
  });
  bool helpRequested = false;
  const std::vector<std::string> positional = walk.walk(arguments, helpRequested);
  // Comes first so that asking for help does not require DIR.
  if (helpRequested) {
    line.command = Command::help;
    line.helpFor = Command::plot;
    return;
  }
  if (positional.empty()) refuse("plot needs the results' folder: vesculan plot DIR");
  if (positional.size() > 1) refuse("one DIR only, not also '" + positional[1] + "'");
  parsed.folder = positional[0];
}

}  // namespace

// The ending counts only while the format is guessed: "map.csv" with --format raster is spatial
// only if --grid or --layers is given too. The comparison is case-sensitive, so ".CSV" does not
// match.
bool readsSpatialInput(const TransiogramsArguments& arguments) {
  return arguments.format == InputFormat::gslib || arguments.spatial.grid.has_value() ||
         arguments.spatial.layers.has_value() ||
         (arguments.format == InputFormat::guessed && arguments.input.ends_with(".csv"));
}

CommandLine parseCommandLine(std::span<const std::string> arguments) {
  CommandLine line;
  // Has to precede the read of arguments[0], which needs at least one element.
  if (arguments.empty()) refuse("a command is needed: transiograms or plot");
  const std::string& first = arguments[0];
  const std::span<const std::string> rest = arguments.subspan(1);
  // Commands and these requests are recognised only in first place; whatever follows a help or
  // version request here is not looked at.
  if (first == "--help" || first == "-h" || first == "help") {
    line.command = Command::help;
  } else if (first == "--version") {
    line.command = Command::version;
  } else if (first == "transiograms") {
    line.command = Command::transiograms;
    parseTransiograms(rest, line);
  } else if (first == "plot") {
    line.command = Command::plot;
    parsePlot(rest, line);
  } else if (first == "simulate") {
    line.command = Command::simulate;
    // A false result is turned into a request for this command's help page, the same outcome the
    // other two parsers set themselves.
    if (!parseSimulateArguments(rest, line.simulate)) {
      line.command = Command::help;
      line.helpFor = Command::simulate;
    }
  } else if (first.starts_with("-")) {
    refuse("unknown option '" + first + "'");
  } else {
    refuse("unknown command '" + first + "': the commands are transiograms and plot");
  }
  return line;
}

}  // namespace vesculan::cli
