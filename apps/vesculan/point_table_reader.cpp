/*
 * Turns a CSV file of points into a class code for each cell of a grid. The header fixes which
 * columns are read; each later line is then parsed, checked, placed in a cell and stored. Codes
 * and line numbers lie in two arrays with the same row-by-row index, so that a clash can name the
 * earlier line. The first bad line throws, so no partly filled result is returned.
 */
#include "point_table_reader.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>

#include "cli_failure.hpp"

namespace vesculan::cli {
namespace {

// A comma at the end adds no field here, so "1,2," gives two fields, and a line may have fewer
// fields than the header.
std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream stream(line);
  while (std::getline(stream, field, ',')) {
    while (!field.empty() && (field.back() == ' ' || field.back() == '\r')) field.pop_back();
    while (!field.empty() && field.front() == ' ') field.erase(0, 1);
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
      field = field.substr(1, field.size() - 2);
    fields.push_back(field);
  }
  return fields;
}

// Empty text, a leading '+', trailing characters and values that are not finite all give nullopt.
std::optional<double> numberOf(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::string lower(std::string text) {
  // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
  // can hold.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool looksLikePointTable(const std::string& path) {
  return path.size() > 4 && lower(path.substr(path.size() - 4)) == ".csv";
}

PointConditioning readPointTable(const std::string& path, int columns, int rows, int classCount,
                                 const std::optional<std::array<double, 6>>& geoTransform) {
  std::ifstream file(path);
  if (!file) throw CliFailure("cannot open the point table '" + path + "'");
  std::string line;
  if (!std::getline(file, line)) throw CliFailure("the point table '" + path + "' is empty");
  const std::vector<std::string> header = fieldsOf(line);
  int xColumn = -1, yColumn = -1, classColumn = -1;
  // Names match in either case, and if one occurs twice the last column wins.
  for (size_t i = 0; i < header.size(); ++i) {
    const std::string name = lower(header[i]);
    if (name == "x") xColumn = static_cast<int>(i);
    if (name == "y") yColumn = static_cast<int>(i);
    if (name == "class") classColumn = static_cast<int>(i);
  }
  if (xColumn < 0 || yColumn < 0 || classColumn < 0)
    throw CliFailure("the point table '" + path +
                     "' needs a header naming the columns x, y and class");
  // Entries 2 and 4 are the rotation terms. With both zero, the column depends on x alone and the
  // row on y alone, which the conversion below relies on.
  if (geoTransform && ((*geoTransform)[2] != 0 || (*geoTransform)[4] != 0))
    throw CliFailure("points cannot be snapped to the cells of a rotated raster");
  PointConditioning read;
  std::vector<int32_t>& codes = read.codes;
  std::vector<int64_t>& lineOf = read.lines;
  // The cast makes the product a size_t, so it does not overflow an int on large grids. 0 can mark
  // an empty cell because classes start at 1.
  codes.assign(static_cast<size_t>(columns) * rows, 0);
  lineOf.assign(codes.size(), 0);
  for (int64_t number = 2; std::getline(file, line); ++number) {
    if (line.find_first_not_of(" \r\t") == std::string::npos) continue;
    const std::vector<std::string> fields = fieldsOf(line);
    const std::string place = path + ":" + std::to_string(number);
    const auto field = [&](int column) -> std::optional<double> {
      if (column >= static_cast<int>(fields.size())) return std::nullopt;
      return numberOf(fields[column]);
    };
    const auto x = field(xColumn);
    const auto y = field(yColumn);
    const auto code = field(classColumn);
    if (!x || !y || !code)
      throw CliFailure(place + ": x, y and class must be numbers: '" + line + "'");
    // Tested while still a double, before the cast to an integer: with 4 classes, 0, 2.5 and 5 are
    // all refused.
    if (*code != std::floor(*code) || *code < 1 || *code > classCount)
      throw CliFailure(place + ": class " + fields[classColumn] +
                       " is not a class of the model (1 to " + std::to_string(classCount) + ")");
    double column = *x;
    double row = *y;
    // With an origin of (1000, 2000) and cells of 25 by -25, the point (1060, 1990) gives column
    // 2.4 and row 0.4, so it lies in column 2 of row 0.
    if (geoTransform) {
      column = (*x - (*geoTransform)[0]) / (*geoTransform)[1];
      row = (*y - (*geoTransform)[3]) / (*geoTransform)[5];
    }
    // Written as a negation so that NaN is refused too. A point exactly on the right or bottom
    // edge counts as outside, which keeps the index below in range.
    if (!(column >= 0 && column < columns && row >= 0 && row < rows))
      throw CliFailure(place + ": the point (" + fields[xColumn] + ", " + fields[yColumn] +
                       ") lies outside the grid");
    const size_t cell =
        static_cast<size_t>(std::floor(row)) * columns + static_cast<size_t>(std::floor(column));
    const auto value = static_cast<int32_t>(*code);
    // Several points of one class may share a cell; the line kept is then that of the latest.
    if (codes[cell] != 0 && codes[cell] != value)
      throw CliFailure(place + ": the point of class " + std::to_string(value) +
                       " lies in the cell of the point of class " + std::to_string(codes[cell]) +
                       " on line " + std::to_string(lineOf[cell]) + " (column " +
                       std::to_string(cell % columns + 1) + ", row " +
                       std::to_string(cell / columns + 1) + ")");
    codes[cell] = value;
    lineOf[cell] = number;
  }
  return read;
}

}  // namespace vesculan::cli
