#include "simulate_arguments.hpp"

#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "cli_failure.hpp"
#include "option_number.hpp"
#include "vesculan/grid.hpp"

namespace vesculan::cli {
namespace {

[[noreturn]] void refuse(const std::string& message) {
  throw UsageFailure(message + "; see 'vesculan simulate --help'");
}

int wholeNumber(const std::string& option, std::string_view text, int lowest, int highest) {
  const std::optional<int> number = parseNumber<int>(text);
  if (!number || *number < lowest || *number > highest)
    refuse(option + " needs a whole number from " + std::to_string(lowest) + " to " +
           std::to_string(highest) + ", not '" + std::string(text) + "'");
  return *number;
}

}  // namespace

bool parseSimulateArguments(std::span<const std::string> arguments, SimulateArguments& parsed) {
  bool shapeGiven = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (option == "--help" || option == "-h") return false;
    if (option == "--quiet" || option == "-q") {
      parsed.quiet = true;
      continue;
    }
    std::string name = option;
    std::string value;
    const size_t equals = option.find('=');
    if (option.starts_with("--") && equals != std::string::npos) {
      name = option.substr(0, equals);
      value = option.substr(equals + 1);
    } else if (option.starts_with("-")) {
      if (i + 1 >= arguments.size()) refuse(option + " needs a value");
      value = arguments[++i];
    } else {
      refuse("simulate takes options only, not '" + option + "'");
    }
    if (name == "--model") {
      parsed.model = value;
    } else if (name == "--like") {
      parsed.like = value;
    } else if (name == "--shape") {
      const size_t comma = value.find(',');
      const auto columns = parseNumber<int>(std::string_view(value).substr(0, comma));
      const auto rows = comma == std::string::npos
                            ? std::nullopt
                            : parseNumber<int>(std::string_view(value).substr(comma + 1));
      if (!columns || !rows || *columns < 1 || *rows < 1 || *columns > kLargestGridSide ||
          *rows > kLargestGridSide)
        refuse("--shape needs COLUMNS,ROWS, each from 1 to " + std::to_string(kLargestGridSide) +
               ", not '" + value + "'");
      parsed.columns = *columns;
      parsed.rows = *rows;
      shapeGiven = true;
    } else if (name == "--cell-size") {
      const auto size = parseNumber<double>(value);
      if (!size || !(*size > 0)) refuse("--cell-size needs a positive number, not '" + value + "'");
      parsed.cellSize = *size;
    } else if (name == "--conditioning") {
      parsed.conditioning = value;
    } else if (name == "--realizations") {
      parsed.realizations = wholeNumber(name, value, 1, 100000);
    } else if (name == "--seed") {
      const auto seed = parseNumber<uint64_t>(value);
      if (!seed) refuse("--seed needs a whole number from 0 to 2^64 - 1, not '" + value + "'");
      parsed.seed = *seed;
    } else if (name == "--output" || name == "-o") {
      if (value.empty()) refuse("--output needs a folder's name");
      parsed.output = value;
    } else if (name == "--threads") {
      parsed.threads = wholeNumber(name, value, 1, 4096);
    } else {
      refuse("unknown option '" + name + "'");
    }
  }
  if (parsed.model.empty()) refuse("simulate needs the model: --model FIT.json");
  if (parsed.like && shapeGiven) refuse("give --like or --shape, not both");
  if (!parsed.like && !shapeGiven) refuse("simulate needs the grid: --like MAP or --shape C,R");
  if (parsed.like && parsed.cellSize)
    refuse("--cell-size is for --shape; the grid of --like has its own");
  if (parsed.output.empty()) refuse("simulate needs the output folder: --output DIR");
  return true;
}

std::string simulateHelpText() {
  return R"(Usage: vesculan simulate --model FIT.json (--like MAP | --shape COLUMNS,ROWS
                         [--cell-size S]) [OPTIONS] --output DIR

Draws equally probable realizations of a categorical map from a spatial Markov chain model
and writes into the output folder:
  realizations.tif    one band per realization, class codes, 0 no data
  frequencies.tif     one band per class: its share of the realizations at each cell
  most-frequent.tif   the most frequent class at each cell (ties to the lower code)
  realizations.svg    the first realizations beside the most frequent class and the
                      frequency maps
  summary.json        the model, the seed, the files, and per realization its proportions
                      and mean lengths along east and north (counted and fitted)
The outputs are put in place together once all of them are complete. Standard output
tells the grid, the conditioning, the files, and per class the model's proportion and
mean lengths beside the realizations' means.

Options:
  --model FILE           the model: fit.json of 'vesculan transiograms --fit markov' (the
                         fits at azimuths 90 and 0 give east and north), or a model file
                         of the Python package
  --like MAP             a raster or sample file: the grid, its mapped cells (cells without
                         data stay no data) and its georeference
  --shape COLUMNS,ROWS   a grid of that size instead, every cell mapped
  --cell-size S          with --shape: the side of a cell in the model's map units
  --conditioning FILE    a raster or sample file of the grid's size, whose cells with data
                         keep their class in every realization, or a point table (.csv
                         with the columns x, y and class; map coordinates with a
                         georeferenced --like, else cell widths from the top-left
                         corner, y south), each point snapped to the cell holding it;
                         a known cell where --like has no data is refused
  --realizations N       how many (default 1)
  --seed S               realization k is drawn from (S, k) alone (default 0)
  --threads N            the cores to draw on (default: every core)
  --quiet, -q            no progress line
  --output DIR, -o DIR   the output folder
)";
}

}  // namespace vesculan::cli
