#pragma once
// Tables of points as vesculan reads them: CSV with a header line (fields separated by
// commas, names in the header), or GSLIB/Geo-EAS files (a title line, the number of
// variables, one name per line, then the rows, fields separated by blanks). Every field
// keeps its place, so that a bad value is reported as file:line:column.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vesculan::cli {

struct TableField {
  std::string text;
  int column = 1;  // the field's first character, from 1
};

struct TableRow {
  int line = 0;  // from 1
  std::vector<TableField> fields;
};

struct PointTable {
  std::string file;
  std::vector<std::string> names;
  std::vector<TableRow> rows;

  // The index of the named column. Throws CliFailure naming the columns there are.
  size_t columnNamed(const std::string& name, const std::string& option) const;
  // The field as a number; nullopt for a blank field. Throws CliFailure at file:line:column.
  std::optional<double> number(const TableRow& row, size_t column) const;
  [[noreturn]] void refuse(const TableRow& row, size_t column, const std::string& why) const;
};

// Throws CliFailure when the file cannot be read or a row has the wrong number of fields.
PointTable readCsvTable(const std::string& file);
PointTable readGslibTable(const std::string& file);

}  // namespace vesculan::cli
