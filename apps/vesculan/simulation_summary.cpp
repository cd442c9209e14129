/*
 * Writes the facts of a simulation run as one JSON object, in a fixed order of keys. Small helpers
 * write the number arrays and rate matrices into the same JsonWriter, so each must close the array
 * it opens before the next key follows. The presence of the layered facts decides whether the 3-D
 * keys appear.
 */
#include "simulation_summary.hpp"

#include <span>

#include "json_writer.hpp"

namespace vesculan::cli {
namespace {

void writeNumbers(JsonWriter& json, std::span<const double> values) {
  json.beginArray();
  for (const double value : values) json.value(value);
  json.endArray();
}

// The entries are stored row by row and must number at least classCount squared: with 3 classes,
// row 1 takes entries 3 to 5. Each row becomes an inner array.
void writeMatrix(JsonWriter& json, std::span<const double> entries, int classCount) {
  json.beginArray();
  for (int i = 0; i < classCount; ++i)
    writeNumbers(json, entries.subspan(static_cast<size_t>(i) * classCount, classCount));
  json.endArray();
}

// Empty entries are passed to the writer as well, not skipped, since the position in the array
// tells the class.
void writeOptionalNumbers(JsonWriter& json, const std::vector<std::optional<double>>& values) {
  json.beginArray();
  for (const auto& value : values) json.value(value);
  json.endArray();
}

}  // namespace

std::string formatSimulationSummary(const SimulationSummaryFacts& facts) {
  // The pointer is null by default and is followed without a check, so the caller must set it
  // first.
  const SpatialMarkovModel& model = *facts.model;
  const int K = model.classCount();
  JsonWriter json;
  json.beginObject();
  json.key("command").value("simulate");
  json.key("model").beginObject();
  json.key("file").value(facts.modelFile);
  json.key("unit").value(rateUnitName(model.unit()));
  json.key("proportions");
  writeNumbers(json, model.proportions());
  json.key("rates").beginObject();
  json.key("east");
  writeMatrix(json, model.axisRates(PrincipalAxis::east), K);
  json.key("north");
  writeMatrix(json, model.axisRates(PrincipalAxis::north), K);
  if (facts.layered && model.knowsVertical()) {
    json.key("vertical");
    writeMatrix(json, model.axisRates(PrincipalAxis::vertical), K);
  }
  json.endObject();
  json.endObject();
  // A double holds whole numbers exactly only up to 2^53: the seed 9007199254740993 would become
  // 9007199254740992. The text beside it keeps every digit.
  json.key("seed").value(static_cast<double>(facts.seed));
  json.key("seed_text").value(std::to_string(facts.seed));
  json.key("realization_count").value(facts.realizationCount);
  json.key("proportion_correction").value(facts.proportionCorrection);
  json.key("grid").beginObject();
  if (facts.layered) json.key("layers").value(facts.layered->layers);
  json.key("columns").value(facts.columns);
  json.key("rows").value(facts.rows);
  json.key("like").value(facts.like);
  json.key("cell_width").value(facts.cellWidth);
  json.key("cell_height").value(facts.cellHeight);
  if (facts.layered) {
    json.key("layer_thickness").value(facts.layered->spacing[2]);
    json.key("spacing");
    writeNumbers(json, facts.layered->spacing);
    json.key("origin");
    writeNumbers(json, facts.layered->origin);
  }
  json.key("conditioning").value(facts.conditioning);
  json.key("conditioning_cells").value(facts.conditioningCells);
  json.endObject();
  json.key("files").beginArray();
  for (const std::string& file : facts.files) json.value(file);
  json.endArray();
  json.key("mean_length_unit").value(model.unit() == RateUnit::mapUnit ? "map unit" : "cell");
  json.key("realizations").beginArray();
  for (size_t r = 0; r < facts.measures.size(); ++r) {
    const RealizationMeasures& measured = facts.measures[r];
    json.beginObject();
    json.key("realization").value(static_cast<int64_t>(r + 1));
    json.key("proportions");
    writeNumbers(json, measured.proportions);
    json.key("mean_lengths").beginObject();
    // The loop index doubles as the PrincipalAxis value, so the order of the lengths must match
    // that enumeration. The vertical lengths depend on the grid alone, whereas the vertical rates
    // above also need a model that knows them.
    const int axes = facts.layered ? 3 : 2;
    for (int axis = 0; axis < axes; ++axis) {
      json.key(principalAxisName(static_cast<PrincipalAxis>(axis)));
      writeOptionalNumbers(json, measured.lengths[static_cast<size_t>(axis)]);
    }
    json.endObject();
    json.endObject();
  }
  json.endArray();
  json.endObject();
  return json.text();
}

}  // namespace vesculan::cli
