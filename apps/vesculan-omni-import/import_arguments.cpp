/*
 * Turns the command line into an ImportArguments, or throws an ImportFailure that points to the
 * help. One pass over the arguments separates the raster name from the options and hands each
 * option's value to a strict parser that must use up its whole text. Checks that need the raster
 * itself, such as whether a window lies inside it, are left to later steps. The help and version
 * texts are built here too.
 */
#include "import_arguments.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "import_failure.hpp"

#ifndef VESCULAN_VERSION
// Must be a string literal when the build defines it, because importVersionText joins it to its
// neighbours at compile time.
#define VESCULAN_VERSION "unknown"
#endif

namespace vesculan::import {
namespace {

constexpr std::string_view kSeeHelp = " (see vesculan-omni-import --help)";

// Being noreturn, it lets the parsers use an optional's value straight after the check that calls
// it.
[[noreturn]] void refuse(const std::string& message) {
  throw ImportFailure(message + std::string(kSeeHelp));
}

// A whole decimal integer, optionally signed; nothing else in the text.
std::optional<int64_t> parseWholeInteger(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // std::from_chars takes a minus sign but no plus sign, so the plus is removed first. A lone "+"
  // leaves an empty range, which from_chars reports as an error.
  if (text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // A number too large for 64 bits sets error, and trailing text as in "12x" leaves stop short of
  // end; both give no value.
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

int parseBandNumber(std::string_view text) {
  const std::optional<int64_t> value = parseWholeInteger(text);
  // The upper bound also keeps the narrowing to int below from changing the number.
  if (!value || *value < 1 || *value > 1'000'000) {
    refuse("--band needs a band number from 1 up, not '" + std::string(text) + "'");
  }
  return static_cast<int>(*value);
}

// Splits at the commas and insists on exactly four numbers: "10,20,300" ends with a count of 3,
// and "1,2,3,4," has an empty fifth piece, so both are refused.
RasterWindow parseWindow(std::string_view text) {
  int64_t numbers[4] = {};
  size_t numberCount = 0;
  bool wellFormed = true;
  std::string_view rest = text;
  while (true) {
    const size_t comma = rest.find(',');
    // Without a further comma, the position is npos and substr takes all that is left, which makes
    // this the last piece.
    const std::optional<int64_t> number = parseWholeInteger(rest.substr(0, comma));
    // The count is tested before the number is stored, so a fifth one cannot be written past the
    // array.
    if (!number || numberCount == 4) {
      wellFormed = false;
      break;
    }
    numbers[numberCount++] = *number;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (!wellFormed || numberCount != 4) {
    refuse("--window needs four whole numbers COL,ROW,WIDTH,HEIGHT, not '" + std::string(text) +
           "'");
  }
  const RasterWindow window{numbers[0], numbers[1], numbers[2], numbers[3]};
  // Only the size is checked here. A negative or too large offset passes and is refused by
  // chooseWindow, which knows the raster's extent.
  if (window.width < 1 || window.height < 1) {
    refuse("--window " + std::string(text) + ": WIDTH and HEIGHT must be at least 1");
  }
  return window;
}

// A number as a raster value: an integer or a decimal number ("255", "-9999", "-3.4e38");
// nothing else in the text, and finite.
std::optional<double> parseRasterValue(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const char* end = text.data() + text.size();
  // The default format of from_chars also reads "nan" and "inf", so both reach the test below. A
  // number beyond the range of double, such as 1e999, comes back as an error.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // NaN is the no-data value of many floating-point rasters; infinities are no values.
  if (error != std::errc() || stop != end || std::isinf(value)) return std::nullopt;
  return value;
}

// Rising, NaN last: an order in which NaN is one value.
bool comesBefore(double first, double second) {
  // std::sort needs a strict weak order, which plain < does not give once NaN is among the values.
  // Here 5 comes before NaN, NaN does not come before 5, and two NaNs are equivalent.
  return std::isnan(second) ? !std::isnan(first) : first < second;
}

// NaN == NaN is false, so with plain equality repeated NaNs would stay in the list.
bool isSameValue(double first, double second) {
  return first == second || (std::isnan(first) && std::isnan(second));
}

// One or more values separated by commas, added to those of earlier --nodata options.
void addNoDataValues(std::string_view text, std::vector<double>& values) {
  std::string_view rest = text;
  while (true) {
    const size_t comma = rest.find(',');
    const std::optional<double> value = parseRasterValue(rest.substr(0, comma));
    // An empty piece, as in "0,,255" or after a trailing comma, is refused like any other
    // unreadable value.
    if (!value) {
      refuse("--nodata needs raster values such as 255 or -9999 or 0,255, not '" +
             std::string(text) + "'");
    }
    values.push_back(*value == 0 ? 0.0 : *value);  // -0 and 0 are one raster value
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  // The whole list is sorted again with each option, because std::unique removes only neighbouring
  // duplicates: "255,0" followed by a second option "0" ends as 0, 255.
  std::sort(values.begin(), values.end(), comesBefore);
  values.erase(std::unique(values.begin(), values.end(), isSameValue), values.end());
}

}  // namespace

ImportArguments parseImportArguments(std::span<const std::string> arguments) {
  ImportArguments parsed;
  bool bandGiven = false;
  bool outputGiven = false;
  bool rasterGiven = false;
  bool optionsEnded = false;

  for (size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    // An empty argument and a lone "-" count as raster names. The empty one is refused after the
    // loop with a message of its own.
    if (optionsEnded || argument.empty() || argument.front() != '-' || argument == "-") {
      if (rasterGiven) refuse("more than one raster given: '" + argument + "'");
      parsed.rasterPath = argument;
      rasterGiven = true;
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // Help and version end the parsing at once: arguments after them are not looked at and no
    // raster is required, but a mistake before them is still refused.
    if (argument == "--help" || argument == "-h") {
      parsed.helpRequested = true;
      return parsed;
    }
    if (argument == "--version") {
      parsed.versionRequested = true;
      return parsed;
    }

    // --name VALUE or --name=VALUE
    std::string name = argument;
    std::optional<std::string> value;
    // Only the first '=' splits, so "--output=a=b" names the file "a=b".
    if (const size_t equals = argument.find('='); equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    // The name is checked before a value is fetched, so an unknown option at the end of the line
    // is reported as unknown, not as lacking a value.
    if (name != "--band" && name != "--window" && name != "--nodata" && name != "--output") {
      refuse("unknown option '" + argument + "'");
    }
    if (!value) {
      if (index + 1 == arguments.size()) refuse(name + " needs a value");
      // The next argument is taken even if it starts with '-', which lets "--nodata -9999" work.
      // Advancing index keeps the loop from reading it again as an argument.
      value = arguments[++index];
    }

    if (name == "--band") {
      if (bandGiven) refuse("--band given twice");
      parsed.bandNumber = parseBandNumber(*value);
      bandGiven = true;
    } else if (name == "--nodata") {
      addNoDataValues(*value, parsed.noDataValues);
    } else if (name == "--window") {
      // The optional itself shows whether a window was given. Band and output start with defaults,
      // so they need separate flags to detect a repeat.
      if (parsed.window) refuse("--window given twice");
      parsed.window = parseWindow(*value);
    } else {
      if (outputGiven) refuse("--output given twice");
      if (value->empty()) refuse("--output needs a file name");
      parsed.outputPath = *value;
      outputGiven = true;
    }
  }
  if (!rasterGiven) refuse("no raster given");
  if (parsed.rasterPath.empty()) refuse("the raster name is empty");
  return parsed;
}

std::string importHelpText() {
  // The limits of 35 classes and 3000 x 3000 cells are written out in this text, so a change to
  // the constants must be repeated here.
  return R"(Usage: vesculan-omni-import RASTER [--band N] [--window COL,ROW,WIDTH,HEIGHT]
                            [--nodata V[,V...]] [--output FILE]
       vesculan-omni-import --help | --version

Turns one band of a GIS raster (GeoTIFF or any other format GDAL reads) into the sample
file that vesculan-omni reads, "sampledata.txt" in the working directory.

  RASTER          the raster file (GDAL virtual file names such as /vsizip/... work too)
  --band N        the band to read, counted from 1 (default 1)
  --window COL,ROW,WIDTH,HEIGHT
                  read only this rectangle of cells: COL and ROW are the offsets of its
                  top-left cell from the raster's top-left cell, counted from 0 as in
                  gdal_translate -srcwin; WIDTH and HEIGHT are its size in cells
  --nodata V[,V...]
                  cells holding the raster value V are no data as well, besides the
                  band's own no-data value and masked cells (for rasters that declare
                  none); V is an integer or a decimal number; give several values as a
                  comma list or by repeating the option
  --output FILE   write FILE instead of sampledata.txt
  -h, --help      print this text and exit
  --version       print the version and exit

Class codes: when every value with data is an integer from 1 to 35, the values are the
class codes as they stand. Otherwise the distinct values are numbered 1 to K in rising
order (at most 35 of them; the values must be integers). The band's no-data value, masked
cells and cells holding a --nodata value become -9999. The first line of the sample file is
the top (north) row.

Beside the sample file a legend is written, named after it with .legend.csv in place of
its extension (sampledata.legend.csv): for each class code the raster value, the category
name from the raster's attribute table or category names where it has one, and the number
of cells.

At most 3000 x 3000 cells can be imported; use --window to choose part of a larger raster.
Both files are written to temporary files and renamed only when everything succeeded, so
an existing sample file is replaced only by a complete one. The summary on standard output
gives the grid size, the mapping, the number of classes, the no-data cells, and the cell
size and projection: the transiogram lags count cell widths.

Exit status: 0 on success, 1 on any failure (one line on standard error).
Example:  vesculan-omni-import soil_map.tif && printf '2\n' | vesculan-omni
See vesculan-omni-import(1).
)";
}

std::string importVersionText() { return "vesculan-omni-import " VESCULAN_VERSION "\n"; }

}  // namespace vesculan::import
