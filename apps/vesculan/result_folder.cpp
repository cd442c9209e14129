/*
 * Rebuilds a finished run's result from its output folder. summary.json is read first, because the
 * table in transiograms.csv can only be parsed once the class count is known. The cell counts,
 * width and distance unit of the summary are then joined to the counts of the table, and
 * Transiograms::fromCounts makes the result of both. Failures on the way become a CliFailure that
 * names the file or folder concerned.
 */
#include "result_folder.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "cli_failure.hpp"
#include "json_value.hpp"
#include "vesculan/files.hpp"
#include "vesculan/error.hpp"
#include "vesculan/tidy_csv.hpp"

namespace vesculan::cli {
namespace {

// Both files come through here, so a folder that is not an output folder gets the same hint
// whichever file fails.
std::string readOutput(const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name;
  WholeFileContent content = vesculan::readWholeFile(path, SIZE_MAX);
  if (content.outcome != WholeFileOutcome::read) {
    // An error of 0 means no system call failed, so strerror would have nothing to tell.
    const std::string reason =
        content.error != 0 ? std::strerror(content.error) : std::string("not a regular file");
    throw CliFailure("cannot read '" + path + "': " + reason +
                     "; DIR is the output folder of vesculan transiograms");
  }
  // The bytes are a member of a local, which a plain return would copy; the move hands the buffer
  // over.
  return std::move(content.bytes);
}

struct SummaryFacts {
  std::vector<ClassDescription> classes;
  std::vector<int64_t> classCells;
  int64_t validCells = 0;
  double width = 0;
  DistanceUnit distanceUnit = DistanceUnit::cells;
  std::optional<double> cellSize;
  std::optional<std::string> unit;
  std::string input;
};

// Keys the result cannot do without are refused when missing or of the wrong type. The cell size,
// unit, input, and a class's value and name may be absent and then stay empty.
SummaryFacts readSummary(const std::string& folder) {
  const std::string path = folder + "/summary.json";
  const JsonValue document = JsonValue::parse(readOutput(folder, "summary.json"), path);
  // Only builds the failure, so that each caller writes the throw itself and the compiler sees
  // where the flow ends.
  const auto malformed = [&](const std::string& key) {
    return CliFailure(path + ": no valid '" + key + "'; run vesculan transiograms again");
  };
  // A missing key and a value that is not a number are refused alike, so the caller can use the
  // result unchecked.
  const auto numberOf = [&](const JsonValue& object, const std::string& key) {
    const JsonValue* member = object.member(key);
    if (member == nullptr || !member->number()) throw malformed(key);
    return *member->number();
  };
  SummaryFacts facts;
  const JsonValue* classes = document.member("classes");
  if (classes == nullptr || classes->kind() != JsonValue::Kind::array ||
      classes->elements().empty()) {
    throw malformed("classes");
  }
  for (const JsonValue& entry : classes->elements()) {
    ClassDescription description;
    description.code = static_cast<int>(numberOf(entry, "code"));
    // Codes must run 1, 2, 3 and so on in file order: the second entry has one class before it and
    // so must hold code 2. This keeps a class at index code - 1 in both classes and classCells.
    if (description.code != static_cast<int>(facts.classes.size()) + 1) throw malformed("classes");
    if (const JsonValue* value = entry.member("value")) description.value = value->number();
    if (const JsonValue* name = entry.member("name")) description.name = name->string();
    facts.classCells.push_back(static_cast<int64_t>(numberOf(entry, "cells")));
    facts.classes.push_back(std::move(description));
  }
  facts.validCells = static_cast<int64_t>(numberOf(document, "valid_cells"));
  facts.width = numberOf(document, "width");
  // Written as a negation so that a NaN is refused along with zero and negative widths.
  if (!(facts.width > 0)) throw malformed("width");
  // Written by runs of points and 3-D grids; a map's results are in cells.
  if (const JsonValue* unit = document.member("distance_unit")) {
    const std::optional<std::string> name = unit->string();
    // A value that is not a string gives an empty optional, which differs from both names and is
    // refused too.
    if (name != "cells" && name != "map units") throw malformed("distance_unit");
    if (name == "map units") facts.distanceUnit = DistanceUnit::mapUnits;
  }
  if (const JsonValue* cellSize = document.member("cell_size")) facts.cellSize = cellSize->number();
  if (const JsonValue* unit = document.member("unit")) facts.unit = unit->string();
  if (const JsonValue* input = document.member("input")) facts.input = input->string().value_or("");
  return facts;
}

}  // namespace

StoredResults readResultFolder(const std::string& folder) {
  // Must come before the table is parsed, since readTidyCsv needs the number of classes.
  SummaryFacts summary = readSummary(folder);
  const std::string path = folder + "/transiograms.csv";
  const std::string table = readOutput(folder, "transiograms.csv");
  const int classCount = static_cast<int>(summary.classes.size());
  TransiogramCounts counts;
  try {
    counts = readTidyCsv(table, classCount);
  } catch (const Error& error) {
    // The line number of the error picks the message: 1 is the table's first line, 0 a table
    // without any line, and a higher number the line that could not be read.
    if (error.line() == 1) {
      throw CliFailure(path +
                       ":1: not the table vesculan writes; run vesculan transiograms again");
    }
    if (error.line() == 0) {
      throw CliFailure(path + ": the table holds no line; run vesculan transiograms again");
    }
    throw CliFailure(
        path + ":" + std::to_string(error.line()) +
        ": not a line of the table vesculan writes; run vesculan transiograms again");
  }
  // A whole width is kept as one; any other stands as the real width.
  const bool wholeWidth = summary.width == std::floor(summary.width) &&
                          summary.width <= kLargestLagWidth;
  // A width of 3 in cells gives width 3 and no real width; 2.5 gives width 0 and real width 2.5; 3
  // in map units sets both to 3. A whole number above kLargestLagWidth is handled like 2.5, so it
  // is not cast to int.
  counts.width = wholeWidth ? static_cast<int>(summary.width) : 0;
  if (!wholeWidth || summary.distanceUnit == DistanceUnit::mapUnits) {
    counts.realWidth = summary.width;
  }
  counts.distanceUnit = summary.distanceUnit;
  counts.classCells = summary.classCells;
  counts.validCells = summary.validCells;
  try {
    // The counts hold their own copy of the class cells by now, so counts and the class
    // descriptions can both be moved from.
    return StoredResults{Transiograms::fromCounts(std::move(counts)), std::move(summary.classes),
                         summary.cellSize, summary.unit, summary.input};
  } catch (const Error& error) {
    throw CliFailure(folder + ": the results do not fit together (" + error.what() +
                     "); run vesculan transiograms again");
  }
}

}  // namespace vesculan::cli
