/*
 * Reduces the measures of the realizations to one entry per class and lays the facts of a run out
 * as text. simulatedClasses puts the model's proportion and mean lengths beside the averages of
 * the realizations; formatSimulationReport later reads those entries from the facts, writes the
 * header lines and turns each entry into a row of strings. The column widths depend on all rows,
 * so the table is collected in full before alignedTable joins it. A length without a finite value
 * travels as NaN or an empty optional and ends up as "-".
 */
#include "simulation_report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "vesculan/class_summary.hpp"

namespace vesculan::cli {
namespace {

// The format must take exactly one double. snprintf cuts the text at 63 characters, so a longer
// number loses its tail but never overruns the buffer.
std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// NaN and infinity both become "-"; simulatedClasses relies on this when it sets a vertical length
// to NaN.
std::string lengthText(double value) {
  return std::isfinite(value) ? meanLengthText(value) : std::string("-");
}

std::string lengthText(const std::optional<double>& value) {
  return value ? lengthText(*value) : "-";
}

// Rows of cells, each column right-aligned to its widest cell, two spaces between columns.
std::string alignedTable(const std::vector<std::vector<std::string>>& rows) {
  // Rows may differ in length: widths grows to the longest one. A column holding "class" and "1"
  // gets width 5, so "1" is preceded by four spaces.
  std::vector<size_t> widths;
  for (const auto& row : rows) {
    widths.resize(std::max(widths.size(), row.size()), 0);
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  std::string text;
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (i > 0) text += "  ";
      // The subtraction is unsigned and cannot wrap, because the first pass made the width at
      // least the size of this cell.
      text += std::string(widths[i] - row[i].size(), ' ') + row[i];
    }
    text += "\n";
  }
  return text;
}

// The mean over the realizations that have a value.
std::optional<double> meanOfKnown(const std::vector<RealizationMeasures>& measures, size_t axis,
                                  size_t index) {
  // Realizations without a finite value are left out of the divisor too: lengths of 4, none and 6
  // give 5, not 10/3.
  double sum = 0;
  int count = 0;
  for (const RealizationMeasures& measured : measures) {
    if (index >= measured.lengths[axis].size()) continue;
    const std::optional<double>& value = measured.lengths[axis][index];
    if (value && std::isfinite(*value)) {
      sum += *value;
      ++count;
    }
  }
  // Without a single known value the result is empty, which avoids dividing by zero.
  return count > 0 ? std::optional<double>(sum / count) : std::nullopt;
}

}  // namespace

std::vector<SimulatedClass> simulatedClasses(const SpatialMarkovModel& model,
                                             const std::vector<RealizationMeasures>& measures,
                                             bool layered) {
  std::vector<SimulatedClass> classes;
  for (int k = 1; k <= model.classCount(); ++k) {
    // Class codes start at 1, the vectors at 0.
    const size_t index = static_cast<size_t>(k - 1);
    SimulatedClass entry;
    entry.proportion = model.proportions()[index];
    double sum = 0;
    for (const RealizationMeasures& measured : measures)
      if (index < measured.proportions.size()) sum += measured.proportions[index];
    // The divisor is the count of all realizations, unlike in meanOfKnown: one with no entry for
    // this class counts as 0, so 0.2, 0.4 and a missing entry give 0.2. At least one realization
    // is needed for a meaningful quotient.
    entry.drawnProportion = sum / static_cast<double>(measures.size());
    entry.eastLength = model.meanLength(PrincipalAxis::east, k);
    entry.northLength = model.meanLength(PrincipalAxis::north, k);
    // The axis numbers 0, 1 and 2 stand for east, north and vertical in the lengths of a
    // realization.
    entry.drawnEastLength = meanOfKnown(measures, 0, index);
    entry.drawnNorthLength = meanOfKnown(measures, 1, index);
    if (layered && model.knowsVertical()) {
      entry.verticalLength = model.meanLength(PrincipalAxis::vertical, k);
      entry.drawnVerticalLength = meanOfKnown(measures, 2, index);
    } else {
      entry.verticalLength = std::numeric_limits<double>::quiet_NaN();
    }
    classes.push_back(entry);
  }
  return classes;
}

std::string formatSimulationReport(const SimulationFacts& facts) {
  std::string text = "Grid:          " + std::to_string(facts.columns) + " x " +
                     std::to_string(facts.rows);
  if (facts.layers > 0) {
    text += " x " + std::to_string(facts.layers) + " cells (columns x rows x layers) of " +
            formatted("%g", facts.cellSize.value_or(1)) + " x " +
            formatted("%g", facts.cellSize.value_or(1)) + " x " +
            formatted("%g", facts.layerThickness);
  } else {
    text += " cells";
    if (facts.cellSize) text += " of " + formatted("%g", *facts.cellSize);
  }
  if (!facts.gridSource.empty()) text += " (" + facts.gridSource + ")";
  text += ", " + std::to_string(facts.mappedCells) + " mapped\n";
  text += "Classes:       " + std::to_string(facts.classes.size()) + "\n";
  text += "Conditioning:  ";
  text += facts.conditioning ? std::to_string(facts.conditioningCells) + " cells of " +
                                   *facts.conditioning
                             : std::string("none");
  text += "\nRealizations:  " + std::to_string(facts.realizations) + ", seed " +
          std::to_string(facts.seed) + "\n";
  text += "Written to " + facts.folder + ":";
  for (const std::string& file : facts.files) text += " " + file;
  text += "\n\n";

  std::vector<std::vector<std::string>> rows = {{"class", "proportion", "drawn",
                                                 "mean length east", "drawn",
                                                 "mean length north", "drawn"}};
  if (facts.layers > 0) {
    rows[0].push_back("mean length vertical");
    rows[0].push_back("drawn");
  }
  for (size_t k = 0; k < facts.classes.size(); ++k) {
    const SimulatedClass& entry = facts.classes[k];
    rows.push_back({std::to_string(k + 1), formatted("%.4f", entry.proportion),
                    formatted("%.4f", entry.drawnProportion), lengthText(entry.eastLength),
                    lengthText(entry.drawnEastLength), lengthText(entry.northLength),
                    lengthText(entry.drawnNorthLength)});
    // This must test the same condition as the heading row, or headings and figures would no
    // longer line up.
    if (facts.layers > 0) {
      rows.back().push_back(lengthText(entry.verticalLength));
      rows.back().push_back(lengthText(entry.drawnVerticalLength));
    }
  }
  text += alignedTable(rows);
  text += "(the model's figures; drawn: the mean of the realizations; lengths in " +
          facts.lengthUnit + ")\n";
  return text;
}

}  // namespace vesculan::cli
