/*
 * Reads the words after "simulate" into a SimulateArguments and refuses what does not fit with a
 * UsageFailure. The parser walks the words once, splits options into name and value, and checks
 * numbers as it stores them. Rules that tie options together wait for the end of the walk, so the
 * order of the options does not matter. A request for help ends the walk with false, and the help
 * itself is one fixed string.
 */
#include "simulate_arguments.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "cli_failure.hpp"
#include "option_number.hpp"
#include "vesculan/grid.hpp"

namespace vesculan::cli {
namespace {

// Being noreturn, it lets callers read an optional right after the check that refuses an empty
// one, with no else branch.
[[noreturn]] void refuse(const std::string& message) {
  throw UsageFailure(message + "; see 'vesculan simulate --help'");
}

// Both bounds are allowed: with 1 and 4096, the values 1 and 4096 pass and 0 and 4097 are refused.
// The emptiness test comes first, because an empty optional must not be read.
int wholeNumber(const std::string& option, std::string_view text, int lowest, int highest) {
  const std::optional<int> number = parseNumber<int>(text);
  if (!number || *number < lowest || *number > highest)
    refuse(option + " needs a whole number from " + std::to_string(lowest) + " to " +
           std::to_string(highest) + ", not '" + std::string(text) + "'");
  return *number;
}

}  // namespace

// Fills parsed option by option, so after false or a throw it may be half filled and is not to be
// used. An option given twice keeps its last value.
bool parseSimulateArguments(std::span<const std::string> arguments, SimulateArguments& parsed) {
  bool shapeGiven = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // Help skips the checks after the loop, so --help alone brings no complaint about a missing
    // model. A bad option before it is still refused first, and in "--model --help" it is taken as
    // the model's name.
    if (option == "--help" || option == "-h") return false;
    if (option == "--quiet" || option == "-q") {
      parsed.quiet = true;
      continue;
    }
    std::string name = option;
    std::string value;
    const size_t equals = option.find('=');
    // Splits at the first equals sign, so the value may hold more of them: --like=a=b.tif gives
    // --like and a=b.tif. Short options do not split; -o takes the next word.
    if (option.starts_with("--") && equals != std::string::npos) {
      name = option.substr(0, equals);
      value = option.substr(equals + 1);
    } else if (option.starts_with("-")) {
      if (i + 1 >= arguments.size()) refuse(option + " needs a value");
      // The next word is the value whatever it starts with, which lets --origin -50,0,0 through.
      // Moving i here keeps the loop from reading that word as an option.
      value = arguments[++i];
    } else {
      refuse("simulate takes options only, not '" + option + "'");
    }
    if (name == "--model") {
      parsed.model = value;
    } else if (name == "--like") {
      parsed.like = value;
    } else if (name == "--shape") {
      std::vector<std::optional<int>> sides;
      // Cuts the value at its commas: 200,100 has its comma at 3, which gives 200, and the second
      // cut runs from 4 to the end, which gives 100. The sides are judged only after the loop, so
      // a wrong count and a bad side share one refusal.
      for (size_t start = 0;;) {
        const size_t comma = value.find(',', start);
        sides.push_back(parseNumber<int>(std::string_view(value).substr(
            start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      const bool fits = (sides.size() == 2 || sides.size() == 3) &&
                        std::all_of(sides.begin(), sides.end(), [](const auto& side) {
                          return side && *side >= 1 && *side <= kLargestGridSide;
                        });
      if (!fits)
        refuse("--shape needs COLUMNS,ROWS or COLUMNS,ROWS,LAYERS, each from 1 to " +
               std::to_string(kLargestGridSide) + ", not '" + value + "'");
      parsed.columns = *sides[0];
      parsed.rows = *sides[1];
      // Set to 0 for two sides as well, so a later --shape 20,10 clears the layers of an earlier
      // 20,10,5. A shape of 20,10,1 is still a 3-D grid, with layers at 1.
      parsed.layers = sides.size() == 3 ? *sides[2] : 0;
      shapeGiven = true;
    } else if (name == "--cell-size") {
      const auto size = parseNumber<double>(value);
      // Written as "not greater than 0" because a NaN fails that comparison and is refused along
      // with 0 and negatives. Infinity passes it and needs the second test.
      if (!size || !(*size > 0) || !std::isfinite(*size))
        refuse("--cell-size needs a positive number, not '" + value + "'");
      parsed.cellSize = *size;
    } else if (name == "--layer-thickness") {
      const auto thickness = parseNumber<double>(value);
      if (!thickness || !(*thickness > 0) || !std::isfinite(*thickness))
        refuse("--layer-thickness needs a positive number, not '" + value + "'");
      parsed.layerThickness = *thickness;
    } else if (name == "--origin") {
      std::array<double, 3> corner{};
      size_t start = 0;
      bool read = true;
      for (size_t axis = 0; axis < 3 && read; ++axis) {
        const size_t comma = value.find(',', start);
        // The first two coordinates need a comma after them and the third must have none, so 1,2
        // fails at the second and 1,2,3,4 at the third.
        if ((axis < 2) != (comma != std::string::npos)) read = false;
        const auto coordinate = parseNumber<double>(std::string_view(value).substr(
            start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!coordinate || !std::isfinite(*coordinate)) read = false;
        else corner[axis] = *coordinate;
        // Without a comma this wraps from npos to 0, but the loop ends there, so the value is not
        // used.
        start = comma + 1;
      }
      if (!read) refuse("--origin needs X,Y,Z, three numbers, not '" + value + "'");
      parsed.origin = corner;
    } else if (name == "--conditioning") {
      parsed.conditioning = value;
    } else if (name == "--realizations") {
      parsed.realizations = wholeNumber(name, value, 1, 100000);
    } else if (name == "--seed") {
      const auto seed = parseNumber<uint64_t>(value);
      if (!seed) refuse("--seed needs a whole number from 0 to 2^64 - 1, not '" + value + "'");
      parsed.seed = *seed;
    } else if (name == "--proportion-correction") {
      const auto strength = parseNumber<double>(value);
      // Both ends are allowed, and the negated range refuses a NaN too.
      if (!strength || !(*strength >= 0 && *strength <= kLargestProportionCorrection))
        refuse("--proportion-correction needs a number from 0 to " +
               std::to_string(static_cast<int>(kLargestProportionCorrection)) + ", not '" +
               value + "'");
      parsed.proportionCorrection = *strength;
    } else if (name == "--output" || name == "-o") {
      if (value.empty()) refuse("--output needs a folder's name");
      parsed.output = value;
    } else if (name == "--threads") {
      parsed.threads = wholeNumber(name, value, 1, 4096);
    } else {
      refuse("unknown option '" + name + "'");
    }
  }
  // From here on the checks need the whole command line. shapeGiven records that --shape was seen,
  // as --like does by holding a value.
  if (parsed.model.empty()) refuse("simulate needs the model: --model FIT.json");
  if (parsed.like && shapeGiven) refuse("give --like or --shape, not both");
  if (!parsed.like && !shapeGiven) refuse("simulate needs the grid: --like MAP or --shape C,R");
  if (parsed.like && parsed.cellSize)
    refuse("--cell-size is for --shape; the grid of --like has its own");
  // layers is also 0 with --like, so this check and the next refuse a thickness or an origin
  // beside --like as well as beside a shape of two sides.
  if (parsed.layers == 0 && parsed.layerThickness)
    refuse("--layer-thickness is for a 3-D grid: --shape COLUMNS,ROWS,LAYERS");
  if (parsed.layers == 0 && parsed.origin)
    refuse("--origin is for a 3-D grid: --shape COLUMNS,ROWS,LAYERS");
  if (parsed.output.empty()) refuse("simulate needs the output folder: --output DIR");
  return true;
}

// The limits and defaults in the text are typed out, not built from the constants. A change to
// kLargestProportionCorrection or to the initialisers of SimulateArguments has to be repeated here
// by hand.
std::string simulateHelpText() {
  return R"(Usage: vesculan simulate --model FIT.json (--like MAP | --shape COLUMNS,ROWS
                         [--cell-size S]) [OPTIONS] --output DIR
       vesculan simulate --model FIT.json --shape COLUMNS,ROWS,LAYERS [--cell-size S]
                         [--layer-thickness T] [--origin X,Y,Z] [OPTIONS] --output DIR

Draws equally probable realizations of a categorical map from a spatial Markov chain model
and writes into the output folder:
  realizations.tif    one band per realization, class codes, 0 no data
  frequencies.tif     one band per class: its share of the realizations at each cell
  most-frequent.tif   the most frequent class at each cell (ties to the lower code)
  realizations.svg    the first realizations beside the most frequent class and the
                      frequency maps
  summary.json        the model, the seed, the files, and per realization its proportions
                      and mean lengths along east and north (counted and fitted)
A 3-D grid (--shape with LAYERS) writes GSLIB grid files instead of the GeoTIFFs
(realizations.gslib, frequencies.gslib, most-frequent.gslib: x fastest from the west,
then y from the south, then z from the bottom, no data as -999), the figure of the top
layer, and mean lengths along the vertical too; the model needs vertical rates for more
than one layer.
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
  --layer-thickness T    with a 3-D grid: a layer's thickness in the unit of --cell-size,
                         the model's map units (default: the cell size; a model per cell
                         takes a cell size of 1 unless told, and T / S cell widths)
  --origin X,Y,Z         with a 3-D grid: the coordinates of its west-south-bottom corner
                         (default 0,0,0); z up, so layer 1, the top, spans the highest z
  --conditioning FILE    a raster or sample file of the grid's size, whose cells with data
                         keep their class in every realization, or a point table (.csv
                         with the columns x, y and class; map coordinates with a
                         georeferenced --like, else cell widths from the top-left
                         corner, y south), each point snapped to the cell holding it;
                         a known cell where --like has no data is refused. With a 3-D
                         grid: a point table (.csv with a header, else a GSLIB table)
                         with the columns x, y, z and class in map units from --origin,
                         such as borehole logs; class 0, -999 or -9999 is unknown
  --realizations N       how many (default 1)
  --seed S               realization k is drawn from (S, k) alone (default 0)
  --proportion-correction C
                         how strongly each realization's class proportions are drawn
                         back towards the model's while it is drawn, 0 (not at all) to
                         10 (default 1)
  --threads N            the cores to draw on (default: every core)
  --quiet, -q            no progress line
  --output DIR, -o DIR   the output folder
)";
}

}  // namespace vesculan::cli
