// Reading the tidy table back into the counts it holds.

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/failure_report.hpp"
#include "vesculan/tidy_csv.hpp"

namespace vesculan {
namespace {

// The count arrays are sized by the largest lag read, so this bound of 1048576 keeps a single line
// from demanding an enormous allocation.
constexpr int kLargestLag = 1 << 20;

[[noreturn]] void refuseLine(int64_t line, std::string detail) {
  Error error = makeError(Failure::resultFileMalformed, std::move(detail));
  error.at(line, 0);
  throw error;
}

// Commas always split, with no quoting, and empty fields are kept: "a,,b" gives three fields and
// an empty line gives one. The views point into the table's text and are valid only as long as it
// is.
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

// Succeeds only when the number uses up the whole text, so "12x", " 12" and an empty field are all
// refused.
template <typename Number>
bool read(std::string_view text, Number& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

// The direction a line's first two fields name: "omni" (the tolerance empty), "vertical",
// "horizontal", "AZIMUTH/DIP" (a cone) or an azimuth (a sector), each with its tolerance.
std::optional<Direction> directionOf(std::string_view label, std::string_view toleranceField) {
  if (label == "omni") {
    if (!toleranceField.empty()) return std::nullopt;
    // A tolerance of 180 degrees either side of azimuth 0 takes in every direction.
    return Direction{0, 180};
  }
  double tolerance = 0;
  if (!read(toleranceField, tolerance)) return std::nullopt;
  if (label == "vertical") return verticalDirection(tolerance);
  if (label == "horizontal") return horizontalDirection(tolerance);
  double azimuth = 0;
  const size_t slash = label.find('/');
  if (slash == std::string_view::npos) {
    if (!read(label, azimuth)) return std::nullopt;
    return Direction{azimuth, tolerance};
  }
  double dip = 0;
  // Both halves must be complete numbers: "30/45" gives azimuth 30 and dip 45, while "30/" is
  // refused.
  if (!read(label.substr(0, slash), azimuth) || !read(label.substr(slash + 1), dip)) {
    return std::nullopt;
  }
  return coneDirection(azimuth, dip, tolerance);
}

// A parsed line, kept until the whole table is read, because the array strides depend on the final
// lag count. The direction is an index from 0; from, to and lag stay 1-based as in the table.
struct TableRow {
  int direction;
  int from, to, lag;
  int64_t pairs;
  std::optional<double> meanDistance;
};

}  // namespace

TransiogramCounts readTidyCsv(std::string_view table, int classCount) {
  if (!table.starts_with(kTidyCsvHeader)) {
    refuseLine(1, "not the header of the tidy table");
  }
  std::vector<Direction> directions;
  std::map<std::pair<std::string, std::string>, int> directionIndex;
  std::vector<TableRow> rows;
  int lagCount = 0;
  size_t lineStart = kTidyCsvHeader.size();
  int64_t lineNumber = 1;
  while (lineStart < table.size()) {
    ++lineNumber;
    size_t lineEnd = table.find('\n', lineStart);
    // A last line without a newline is still read; lineStart then passes the end and stops the
    // loop.
    if (lineEnd == std::string_view::npos) lineEnd = table.size();
    const std::string_view line = table.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    const std::vector<std::string_view> fields = fieldsOf(line);
    TableRow row{};
    double meanDistance = 0;
    // The field count is tested first, and an empty direction short-circuits the checks below, so
    // no field is indexed that the line lacks.
    const std::optional<Direction> direction =
        fields.size() == kTidyCsvColumns.size() ? directionOf(fields[0], fields[1])
                                                : std::nullopt;
    const bool valid =
        direction && read(fields[2], row.from) && read(fields[3], row.to) && read(fields[4], row.lag) &&
        read(fields[8], row.pairs) && row.from >= 1 && row.from <= classCount && row.to >= 1 &&
        row.to <= classCount && row.lag >= 1 && row.lag <= kLargestLag &&
        (fields[6].empty() || read(fields[6], meanDistance));
    if (!valid) refuseLine(lineNumber, "not a line of the tidy table");
    if (!fields[6].empty()) row.meanDistance = meanDistance;
    // Directions are told apart by their text and numbered in order of first appearance, so "45"
    // and "45.0" would be two directions.
    const auto key = std::make_pair(std::string(fields[0]), std::string(fields[1]));
    auto [entry, added] = directionIndex.emplace(key, static_cast<int>(directions.size()));
    if (added) directions.push_back(*direction);
    row.direction = entry->second;
    lagCount = std::max(lagCount, row.lag);
    rows.push_back(row);
  }
  if (rows.empty()) refuseLine(0, "the tidy table holds no line");

  TransiogramCounts counts;
  counts.classCount = classCount;
  counts.lagCount = lagCount;
  counts.directions = directions;
  const size_t lags = static_cast<size_t>(lagCount);
  const size_t classes = static_cast<size_t>(classCount);
  // Zero filling means that a class pair or lag without a line counts as no pairs.
  counts.pairs.assign(directions.size() * classes * classes * lags, 0);
  counts.lagPairs.assign(directions.size() * lags, 0);
  counts.distanceSums.assign(directions.size() * lags, 0);
  std::vector<double> meanDistances(directions.size() * lags, 0);
  for (const TableRow& row : rows) {
    const size_t direction = static_cast<size_t>(row.direction);
    const size_t lagAt = direction * lags + static_cast<size_t>(row.lag - 1);
    // Lag varies fastest, then to, from and direction. With 3 classes and 10 lags, direction 1,
    // from 2, to 3, lag 4 lands at ((1 * 3 + 1) * 3 + 2) * 10 + 3 = 143, and its lagAt is 13.
    const size_t pairAt =
        ((direction * classes + static_cast<size_t>(row.from - 1)) * classes +
         static_cast<size_t>(row.to - 1)) * lags + static_cast<size_t>(row.lag - 1);
    counts.pairs[pairAt] = row.pairs;
    counts.lagPairs[lagAt] += row.pairs;
    if (row.meanDistance) meanDistances[lagAt] = *row.meanDistance;
  }
  // The table holds means but the counts hold sums, so each mean is multiplied back by its pairs:
  // 2.5 over 40 pairs gives 100. This must wait until every row has been added to lagPairs.
  for (size_t index = 0; index < counts.distanceSums.size(); ++index) {
    counts.distanceSums[index] = meanDistances[index] * static_cast<double>(counts.lagPairs[index]);
  }
  return counts;
}

}  // namespace vesculan
