// The class summary: the classes' counts and, from Markov chains fitted to each direction,
// their mean lengths and anisotropy; and its table for a person.

#include "vesculan/class_summary.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "model/failure_report.hpp"
#include "vesculan/tidy_csv.hpp"

namespace vesculan {
namespace {

// format must take exactly one double. snprintf cuts a longer text to the 63 characters that fit
// beside the terminator.
std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string lengthText(double cells, const ClassSummary& summary) {
  std::string text = meanLengthText(cells);
  if (summary.cellSize) {
    text += " (" + meanLengthText(cells * *summary.cellSize);
    if (!summary.unit.empty()) text += " " + summary.unit;
    text += ")";
  }
  return text;
}

// Columns of text: the words left-aligned, the numbers right-aligned.
class AlignedTable {
 public:
  void addRow(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  // Every row added so far must reach this column, as erasing past a row's end is undefined.
  void removeColumn(size_t column) {
    for (auto& row : rows_) row.erase(row.begin() + static_cast<std::ptrdiff_t>(column));
  }
  // Works in two passes, because a cell can only be padded once the widest entry of its column is
  // known. Rows may differ in length, and a column beyond the end of leftAligned is set to the
  // right.
  std::string text(const std::vector<bool>& leftAligned) const {
    std::vector<size_t> widths;
    for (const auto& row : rows_) {
      widths.resize(std::max(widths.size(), row.size()), 0);
      for (size_t column = 0; column < row.size(); ++column)
        widths[column] = std::max(widths[column], row[column].size());
    }
    std::string out;
    for (const auto& row : rows_) {
      std::string line;
      for (size_t column = 0; column < row.size(); ++column) {
        if (column > 0) line += "  ";
        const std::string padding(widths[column] - row[column].size(), ' ');
        const bool left = column < leftAligned.size() && leftAligned[column];
        line += left ? row[column] + padding : padding + row[column];
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\n";
    }
    return out;
  }

 private:
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace

// fits is either empty, which gives a summary without mean lengths, or holds one fit per direction
// in the order of the result's directions. Both checks come before any row is built, since the
// loops below index fits by direction and ask each fit for every class of the result.
ClassSummary classSummaryOf(const Transiograms& result, const std::vector<std::string>& classNames,
                            const std::vector<MarkovChainModel>& fits,
                            std::optional<double> cellSize, const std::string& unit) {
  const int classes = result.classCount();
  if (!fits.empty() && static_cast<int>(fits.size()) != result.directionCount()) {
    throw makeError(Failure::argumentOutOfRange,
                    std::to_string(fits.size()) + " fits for a result of " +
                        std::to_string(result.directionCount()) + " directions");
  }
  for (const MarkovChainModel& fit : fits) {
    if (fit.classCount() != classes) {
      throw makeError(Failure::argumentOutOfRange, "a fit of " + std::to_string(fit.classCount()) +
                                                       " classes for a result of " +
                                                       std::to_string(classes));
    }
  }
  ClassSummary summary;
  summary.cellSize = cellSize;
  summary.unit = unit;
  // The labels are collected first because each class's mean lengths below copy them by direction
  // index.
  for (size_t direction = 0; direction < fits.size(); ++direction) {
    summary.directions.push_back(tidyDirectionLabel(result.direction(static_cast<int>(direction))));
  }
  for (int code = 1; code <= classes; ++code) {
    ClassSummaryRow row;
    row.code = code;
    // classNames may be shorter than the class count; the classes beyond its end keep an empty
    // name.
    if (static_cast<size_t>(code) <= classNames.size()) row.name = classNames[code - 1];
    row.cells = result.classCells(code);
    row.proportion = result.proportion(code);
    for (size_t direction = 0; direction < fits.size(); ++direction) {
      row.meanLengths.push_back({summary.directions[direction], fits[direction].meanLength(code)});
    }
    // With fewer than two directions there is nothing to compare, so longest and shortest stay
    // unset.
    if (row.meanLengths.size() >= 2) {
      row.longest = row.meanLengths.front();
      row.shortest = row.meanLengths.front();
      for (const ClassMeanLength& length : row.meanLengths) {
        // The strict comparisons keep the earlier direction on a tie: lengths 4, 9, 9 give the
        // second direction as longest and the first as shortest.
        if (length.cells > row.longest->cells) row.longest = length;
        if (length.cells < row.shortest->cells) row.shortest = length;
      }
    }
    summary.rows.push_back(std::move(row));
  }
  return summary;
}

std::string formatClassSummary(const ClassSummary& summary) {
  AlignedTable table;
  std::vector<std::string> header = {"class", "name", "cells", "proportion"};
  for (const std::string& label : summary.directions) header.push_back("mean length " + label);
  // The two extra columns must appear under the same condition as the values in the rows.
  // classSummaryOf sets longest and shortest from two directions on, which matches this test.
  const bool anisotropy = summary.directions.size() >= 2;
  if (anisotropy) {
    header.push_back("longest");
    header.push_back("shortest");
  }
  table.addRow(header);
  for (const ClassSummaryRow& row : summary.rows) {
    std::vector<std::string> line = {std::to_string(row.code), row.name, std::to_string(row.cells),
                                     formatted("%.4f", row.proportion)};
    for (const ClassMeanLength& length : row.meanLengths)
      line.push_back(lengthText(length.cells, summary));
    if (row.longest && row.shortest) {
      line.push_back(lengthText(row.longest->cells, summary) + " at " + row.longest->direction);
      line.push_back(lengthText(row.shortest->cells, summary) + " at " + row.shortest->direction);
    }
    table.addRow(std::move(line));
  }
  // Column 1 holds the names and the last two hold a length followed by its direction, so these
  // read as words; the rest are numbers.
  std::vector<bool> leftAligned(header.size(), false);
  leftAligned[1] = true;
  if (anisotropy) leftAligned[header.size() - 1] = leftAligned[header.size() - 2] = true;
  const bool named = std::any_of(summary.rows.begin(), summary.rows.end(),
                                 [](const ClassSummaryRow& row) { return !row.name.empty(); });
  // The name column goes when no class has a name. Its flag has to go with it, or the later flags
  // would apply one column too far right: with two directions the left-aligned columns 6 and 7
  // become 5 and 6.
  if (!named) {
    table.removeColumn(1);
    leftAligned.erase(leftAligned.begin() + 1);
  }
  return table.text(leftAligned);
}

std::string meanLengthText(double length) {
  // From 100 on, "%.3g" would round whole digits away or turn to an exponent (1234 as 1.23e+03),
  // so whole numbers are written there; below that, three significant digits are kept, 0.01234
  // becoming 0.0123.
  return formatted(std::abs(length) >= 100 ? "%.0f" : "%.3g", length);
}

}  // namespace vesculan
