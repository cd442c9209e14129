#include "result_folder.hpp"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

#include "cli_failure.hpp"
#include "json_value.hpp"
#include "output/tidy_csv.hpp"
#include "platform/whole_file.hpp"
#include "vesculan/error.hpp"

namespace vesculan::cli {
namespace {

std::string readOutput(const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name;
  platform::WholeFileContent content = platform::readWholeRegularFile(path, SIZE_MAX);
  if (content.outcome != platform::WholeFileOutcome::read) {
    const std::string reason =
        content.error != 0 ? std::strerror(content.error) : std::string("not a regular file");
    throw CliFailure("cannot read '" + path + "': " + reason +
                     "; DIR is the output folder of vesculan transiograms");
  }
  return std::move(content.bytes);
}

struct SummaryFacts {
  std::vector<ClassDescription> classes;
  std::vector<int64_t> classCells;
  int64_t validCells = 0;
  int width = 0;
  std::optional<double> cellSize;
  std::optional<std::string> unit;
  std::string input;
};

SummaryFacts readSummary(const std::string& folder) {
  const std::string path = folder + "/summary.json";
  const JsonValue document = JsonValue::parse(readOutput(folder, "summary.json"), path);
  const auto malformed = [&](const std::string& key) {
    return CliFailure(path + ": no valid '" + key + "'; run vesculan transiograms again");
  };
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
    if (description.code != static_cast<int>(facts.classes.size()) + 1) throw malformed("classes");
    if (const JsonValue* value = entry.member("value")) description.value = value->number();
    if (const JsonValue* name = entry.member("name")) description.name = name->string();
    facts.classCells.push_back(static_cast<int64_t>(numberOf(entry, "cells")));
    facts.classes.push_back(std::move(description));
  }
  facts.validCells = static_cast<int64_t>(numberOf(document, "valid_cells"));
  facts.width = static_cast<int>(numberOf(document, "width"));
  if (const JsonValue* cellSize = document.member("cell_size")) facts.cellSize = cellSize->number();
  if (const JsonValue* unit = document.member("unit")) facts.unit = unit->string();
  if (const JsonValue* input = document.member("input")) facts.input = input->string().value_or("");
  return facts;
}

std::vector<std::string_view> fieldsOf(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

template <typename Number>
bool read(std::string_view text, Number& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

struct TableRow {
  int direction;
  int from, to, lag;
  int64_t pairs;
  std::optional<double> meanDistance;
};

}  // namespace

StoredResults readResultFolder(const std::string& folder) {
  SummaryFacts summary = readSummary(folder);
  const std::string path = folder + "/transiograms.csv";
  const std::string table = readOutput(folder, "transiograms.csv");
  if (!table.starts_with(kTidyCsvHeader)) {
    throw CliFailure(path + ":1: not the table vesculan writes; run vesculan transiograms again");
  }
  const int classCount = static_cast<int>(summary.classes.size());
  std::vector<Direction> directions;
  std::map<std::pair<std::string, std::string>, int> directionIndex;
  std::vector<TableRow> rows;
  int lagCount = 0;
  size_t lineStart = kTidyCsvHeader.size();
  int64_t lineNumber = 1;
  while (lineStart < table.size()) {
    ++lineNumber;
    size_t lineEnd = table.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = table.size();
    const std::string_view line(table.data() + lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    const std::vector<std::string_view> fields = fieldsOf(line);
    TableRow row{};
    double meanDistance = 0;
    const bool omni = fields.size() == 11 && fields[0] == "omni";
    Direction sector;
    const bool valid =
        fields.size() == 11 &&
        (omni || (read(fields[0], sector.azimuth) && read(fields[1], sector.tolerance))) &&
        read(fields[2], row.from) && read(fields[3], row.to) && read(fields[4], row.lag) &&
        read(fields[8], row.pairs) && row.from >= 1 && row.from <= classCount && row.to >= 1 &&
        row.to <= classCount && row.lag >= 1 && row.lag <= 1 << 20 &&
        (fields[6].empty() || read(fields[6], meanDistance));
    if (!valid) {
      throw CliFailure(
          path + ":" + std::to_string(lineNumber) +
          ": not a line of the table vesculan writes; run vesculan transiograms again");
    }
    if (!fields[6].empty()) row.meanDistance = meanDistance;
    const auto key = std::make_pair(std::string(fields[0]), std::string(fields[1]));
    auto [entry, added] = directionIndex.emplace(key, static_cast<int>(directions.size()));
    if (added) directions.push_back(omni ? Direction{0, 180} : sector);
    row.direction = entry->second;
    lagCount = std::max(lagCount, row.lag);
    rows.push_back(row);
  }
  if (rows.empty()) {
    throw CliFailure(path + ": the table holds no line; run vesculan transiograms again");
  }
  TransiogramCounts counts;
  counts.classCount = classCount;
  counts.lagCount = lagCount;
  counts.width = summary.width;
  counts.directions = directions;
  const size_t lags = static_cast<size_t>(lagCount);
  const size_t classes = static_cast<size_t>(classCount);
  counts.pairs.assign(directions.size() * classes * classes * lags, 0);
  counts.lagPairs.assign(directions.size() * lags, 0);
  counts.distanceSums.assign(directions.size() * lags, 0);
  std::vector<double> meanDistances(directions.size() * lags, 0);
  for (const TableRow& row : rows) {
    const size_t lagAt =
        static_cast<size_t>(row.direction) * lags + static_cast<size_t>(row.lag - 1);
    counts
        .pairs[((static_cast<size_t>(row.direction) * classes + static_cast<size_t>(row.from - 1)) *
                    classes +
                static_cast<size_t>(row.to - 1)) *
                   lags +
               static_cast<size_t>(row.lag - 1)] = row.pairs;
    counts.lagPairs[lagAt] += row.pairs;
    if (row.meanDistance) meanDistances[lagAt] = *row.meanDistance;
  }
  for (size_t index = 0; index < counts.distanceSums.size(); ++index) {
    counts.distanceSums[index] = meanDistances[index] * static_cast<double>(counts.lagPairs[index]);
  }
  counts.classCells = summary.classCells;
  counts.validCells = summary.validCells;
  try {
    return StoredResults{Transiograms::fromCounts(std::move(counts)), std::move(summary.classes),
                         summary.cellSize, summary.unit, summary.input};
  } catch (const Error& error) {
    throw CliFailure(folder + ": the results do not fit together (" + error.what() +
                     "); run vesculan transiograms again");
  }
}

}  // namespace vesculan::cli
