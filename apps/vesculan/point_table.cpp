/*
 * Reads CSV and GSLIB files into a PointTable whose fields remember where they stood. A file is
 * loaded whole as lines, each line is split into fields, and checkWidth holds each row to the
 * number of names. That check is what lets number and refuse index a row by column without testing
 * its length. Fields stay text until number is asked for one, so a bad value is reported only when
 * its column is used.
 */
#include "point_table.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "cli_failure.hpp"

namespace vesculan::cli {
namespace {

// Opened as binary so that line ends arrive unchanged on each platform; the '\r' of a Windows line
// end is taken off by hand. Line n of the file is element n - 1.
std::vector<std::string> linesOf(const std::string& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    throw CliFailure("cannot open '" + file + "': " + std::strerror(errno) + "; check the name");
  }
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(stream, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  // The loop also ends at the end of the file, which is no error; bad() singles out a failed read.
  if (stream.bad()) throw CliFailure("cannot read '" + file + "': " + std::strerror(errno));
  return lines;
}

// Moves column on by the blanks dropped in front, so it still points at the field's first
// character: a piece of two blanks and then 7, starting at column 5, gives 7 at column 7. One
// outer pair of quotes is removed after trimming, without moving column, and blanks inside the
// quotes are kept.
std::string trimmed(const std::string& text, int& column) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  column += static_cast<int>(begin);
  std::string field = text.substr(begin, end - begin);
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
    field = field.substr(1, field.size() - 2);
  }
  return field;
}

// Splits at each comma before quotes are looked at. Empty fields count: "a,,b" gives three fields
// at columns 1, 3 and 4, and a comma at the end adds an empty last field.
std::vector<TableField> csvFields(const std::string& line) {
  std::vector<TableField> fields;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    const std::string piece =
        line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    TableField field;
    field.column = static_cast<int>(start) + 1;
    field.text = trimmed(piece, field.column);
    fields.push_back(field);
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

// Runs of blanks, tabs and commas act as one separator, so no field is ever empty: "1.5  2,3"
// gives fields at columns 1, 6 and 8.
std::vector<TableField> blankSeparatedFields(const std::string& line) {
  std::vector<TableField> fields;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == ',')) ++at;
    if (at >= line.size()) break;
    const size_t begin = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != ',') ++at;
    fields.push_back({line.substr(begin, at - begin), static_cast<int>(begin) + 1});
  }
  return fields;
}

bool blank(const std::string& line) {
  return line.find_first_not_of(" \t") == std::string::npos;
}

void checkWidth(const PointTable& table, const TableRow& row) {
  if (row.fields.size() != table.names.size()) {
    throw CliFailure(table.file + ":" + std::to_string(row.line) + ":1: " +
                     std::to_string(row.fields.size()) + " fields, and the header names " +
                     std::to_string(table.names.size()) + " columns");
  }
}

}  // namespace

// If a name occurs twice, the first column wins. The option is only used in the message, to tell
// the user how to name another column.
size_t PointTable::columnNamed(const std::string& name, const std::string& option) const {
  for (size_t column = 0; column < names.size(); ++column) {
    if (names[column] == name) return column;
  }
  std::string known;
  for (const std::string& each : names) known += (known.empty() ? "" : ", ") + each;
  throw CliFailure(file + ": no column named '" + name + "' (the columns are " + known +
                   "); name one with " + option);
}

std::optional<double> PointTable::number(const TableRow& row, size_t column) const {
  const std::string& text = row.fields[column].text;
  if (text.empty()) return std::nullopt;
  double value = 0;
  // from_chars takes no leading '+', so it is stepped over: "+2.5" reads as 2.5.
  const char* begin = text.data() + (text.front() == '+' ? 1 : 0);
  const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
  // Requiring the end of the text refuses "12abc", and isfinite refuses "inf" and "nan", which
  // from_chars accepts.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    refuse(row, column, "'" + text + "' is not a number");
  }
  return value;
}

void PointTable::refuse(const TableRow& row, size_t column, const std::string& why) const {
  throw CliFailure(file + ":" + std::to_string(row.line) + ":" +
                   std::to_string(row.fields[column].column) + ": " + why + " (column '" +
                   names[column] + "')");
}

PointTable readCsvTable(const std::string& file) {
  const std::vector<std::string> lines = linesOf(file);
  PointTable table;
  table.file = file;
  if (lines.empty()) throw CliFailure(file + ":1:1: no header line; a point table starts with one");
  for (const TableField& field : csvFields(lines[0])) table.names.push_back(field.text);
  for (size_t index = 1; index < lines.size(); ++index) {
    if (blank(lines[index])) continue;
    TableRow row{static_cast<int>(index) + 1, csvFields(lines[index])};
    checkWidth(table, row);
    table.rows.push_back(std::move(row));
  }
  return table;
}

PointTable readGslibTable(const std::string& file) {
  const std::vector<std::string> lines = linesOf(file);
  PointTable table;
  table.file = file;
  const std::vector<TableField> count =
      lines.size() > 1 ? blankSeparatedFields(lines[1]) : std::vector<TableField>{};
  int variables = 0;
  if (!count.empty()) std::from_chars(count[0].text.data(), count[0].text.data() + count[0].text.size(), variables);
  if (variables < 1 || lines.size() < static_cast<size_t>(variables) + 2) {
    throw CliFailure(file + ":2:1: not a GSLIB file: line 2 gives the number of variables, and "
                            "their names follow one per line");
  }
  for (int variable = 0; variable < variables; ++variable) {
    // trimmed needs a column to move, but the places of names are not kept.
    int column = 1;
    table.names.push_back(trimmed(lines[static_cast<size_t>(variable) + 2], column));
  }
  for (size_t index = static_cast<size_t>(variables) + 2; index < lines.size(); ++index) {
    if (blank(lines[index])) continue;
    TableRow row{static_cast<int>(index) + 1, blankSeparatedFields(lines[index])};
    checkWidth(table, row);
    table.rows.push_back(std::move(row));
  }
  return table;
}

}  // namespace vesculan::cli
