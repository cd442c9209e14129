#include "simulation_report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "vesculan/class_summary.hpp"

namespace vesculan::cli {
namespace {

std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string lengthText(double value) {
  return std::isfinite(value) ? meanLengthText(value) : std::string("-");
}

std::string lengthText(const std::optional<double>& value) {
  return value ? lengthText(*value) : "-";
}

// Rows of cells, each column right-aligned to its widest cell, two spaces between columns.
std::string alignedTable(const std::vector<std::vector<std::string>>& rows) {
  std::vector<size_t> widths;
  for (const auto& row : rows) {
    widths.resize(std::max(widths.size(), row.size()), 0);
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  std::string text;
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (i > 0) text += "  ";
      text += std::string(widths[i] - row[i].size(), ' ') + row[i];
    }
    text += "\n";
  }
  return text;
}

}  // namespace

std::string formatSimulationReport(const SimulationFacts& facts) {
  std::string text = "Grid:          " + std::to_string(facts.columns) + " x " +
                     std::to_string(facts.rows) + " cells";
  if (facts.cellSize) text += " of " + formatted("%g", *facts.cellSize);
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
  for (size_t k = 0; k < facts.classes.size(); ++k) {
    const SimulatedClass& entry = facts.classes[k];
    rows.push_back({std::to_string(k + 1), formatted("%.4f", entry.proportion),
                    formatted("%.4f", entry.drawnProportion), lengthText(entry.eastLength),
                    lengthText(entry.drawnEastLength), lengthText(entry.northLength),
                    lengthText(entry.drawnNorthLength)});
  }
  text += alignedTable(rows);
  text += "(the model's figures; drawn: the mean of the realizations; lengths in " +
          facts.lengthUnit + ")\n";
  return text;
}

}  // namespace vesculan::cli
