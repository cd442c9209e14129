/*
 * Reads a table of points and writes each point's class into an array with one code per grid cell.
 * The columns are found by name, then each row passes through the same steps: skip an unknown
 * class, check the class, turn the coordinates into cell indices, and refuse a clash with a point
 * already placed. Coordinates grow east, north and up while the array runs from the top layer and
 * the north row, so two axes are flipped on the way.
 */
#include "layered_conditioning.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>

#include "cli_failure.hpp"
#include "point_table.hpp"
#include "point_table_reader.hpp"

namespace vesculan::cli {
namespace {

std::string lower(std::string text) {
  // The cast matters: tolower is undefined for negative values, which a signed char holds for
  // bytes from 0x80 up.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Only the table's names are lowered, so name must be given in lower case. Of two columns that
// match, the first is taken.
size_t columnOf(const PointTable& table, const std::string& name) {
  for (size_t column = 0; column < table.names.size(); ++column)
    if (lower(table.names[column]) == name) return column;
  std::string known;
  for (const std::string& each : table.names) known += (known.empty() ? "" : ", ") + each;
  throw CliFailure(table.file + ": no column named '" + name + "' (the columns are " + known +
                   "); the conditioning of a 3-D grid needs the columns x, y, z and class");
}

std::string numberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

std::vector<int32_t> readLayeredConditioning(const std::string& path, const SimulationShape& shape,
                                             int classCount, const LayeredPlacement& placement) {
  const PointTable table = looksLikePointTable(path) ? readCsvTable(path) : readGslibTable(path);
  const size_t axes[3] = {columnOf(table, "x"), columnOf(table, "y"), columnOf(table, "z")};
  const size_t classColumn = columnOf(table, "class");
  const double steps[3] = {placement.cellSize, placement.cellSize, placement.layerThickness};
  const int sides[3] = {shape.columns, shape.rows, shape.layers};
  const size_t cellCount = static_cast<size_t>(shape.layers) * shape.rows * shape.columns;
  std::vector<int32_t> codes(cellCount, 0);
  std::vector<int> lineOf(cellCount, 0);
  for (const TableRow& row : table.rows) {
    const std::optional<double> code = table.number(row, classColumn);
    if (!code || *code == 0 || *code == -999 || *code == -9999) continue;
    // Checked while still a double, so the later conversion to int32_t cannot overflow or drop a
    // fraction.
    if (*code != std::floor(*code) || *code < 1 || *code > classCount)
      table.refuse(row, classColumn,
                   "class " + row.fields[classColumn].text + " is not a class of the model (1 to " +
                       std::to_string(classCount) + ")");
    double coordinates[3] = {};
    int place[3] = {};  // the cell's index along x, y and z from the origin
    bool inside = true;
    for (int axis = 0; axis < 3; ++axis) {
      const std::optional<double> value = table.number(row, axes[axis]);
      if (!value) table.refuse(row, axes[axis], "a point needs its coordinates");
      coordinates[axis] = *value;
      // floor rather than truncation: a point half a cell west of the origin gives -1 and is
      // refused, where truncation would give 0. With origin 100 and cells of 10, x = 125 falls in
      // index 2 and x = 130 in index 3.
      const double offset = std::floor((*value - placement.origin[axis]) / steps[axis]);
      inside = inside && offset >= 0 && offset < sides[axis];
      // An offset out of range is not converted, as it may not fit an int. The loop still goes on,
      // so the message below has all three coordinates.
      place[axis] = inside ? static_cast<int>(offset) : 0;
    }
    if (!inside)
      throw CliFailure(table.file + ":" + std::to_string(row.line) + ": the point (" +
                       numberText(coordinates[0]) + ", " + numberText(coordinates[1]) + ", " +
                       numberText(coordinates[2]) + ") lies outside the grid");
    // Index 0 along z is the bottom but layer 0 is the top: of 5 layers, the lowest becomes layer
    // 4. Rows are flipped likewise.
    const size_t layer = static_cast<size_t>(shape.layers - 1 - place[2]);
    const size_t gridRow = static_cast<size_t>(shape.rows - 1 - place[1]);
    // Example: with 3 rows and 4 columns, layer 1, row 2, column 3 is cell (1 * 3 + 2) * 4 + 3 =
    // 23.
    const size_t cell = (layer * shape.rows + gridRow) * shape.columns + place[0];
    const auto value = static_cast<int32_t>(*code);
    // 0 can mark an empty cell because classes start at 1. Points of the same class may share a
    // cell.
    if (codes[cell] != 0 && codes[cell] != value)
      throw CliFailure(table.file + ":" + std::to_string(row.line) + ": the point of class " +
                       std::to_string(value) + " lies in the cell of the point of class " +
                       std::to_string(codes[cell]) + " on line " + std::to_string(lineOf[cell]) +
                       " (column " + std::to_string(place[0] + 1) + ", row " +
                       std::to_string(gridRow + 1) + ", layer " + std::to_string(layer + 1) + ")");
    codes[cell] = value;
    lineOf[cell] = row.line;
  }
  return codes;
}

}  // namespace vesculan::cli
