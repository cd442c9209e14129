/*
 * Fits one model to each direction of the transiograms and gathers the parameters in a single JSON
 * document. The small writers all append to the JsonWriter that writeModelFits owns, so the order
 * of the calls is the order of the keys, and each begin needs its matching end. Each fitted
 * direction also leaves a curve in the returned ModelFits, and basic fits pass through a check
 * that may warn. The document is handed to the staging folder last, so a fit that fails leaves no
 * fit.json written here.
 */
#include "model_fit_output.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "cli_failure.hpp"
#include "json_writer.hpp"
#include "run_warning.hpp"
#include "vesculan/error.hpp"
#include "vesculan/figure.hpp"
#include "vesculan/models.hpp"
#include "vesculan/tidy_csv.hpp"

namespace vesculan::cli {
namespace {

// A K x K matrix of entry(from, to), rows first; null where an entry is not a number.
template <typename Entry>
void writeMatrix(JsonWriter& json, int classCount, Entry entry) {
  json.beginArray();
  for (int from = 1; from <= classCount; ++from) {
    json.beginArray();
    for (int to = 1; to <= classCount; ++to) json.value(entry(from, to));
    json.endArray();
  }
  json.endArray();
}

// A flat array of entry(code). Codes run from 1, so position 0 of the array holds class 1.
template <typename Entry>
void writeVector(JsonWriter& json, int classCount, Entry entry) {
  json.beginArray();
  for (int code = 1; code <= classCount; ++code) json.value(entry(code));
  json.endArray();
}

// A name that basicModelKindNamed does not know becomes exponential without an error, so names
// have to be checked before they get here.
BasicModelKind basicKindOf(const std::string& model) {
  return basicModelKindNamed(model).value_or(BasicModelKind::exponential);
}

// Writes into the object the caller has opened and leaves it open, so that the fit's own keys can
// follow in the same object.
void writeDirectionHead(JsonWriter& json, const Transiograms& result, int direction) {
  const Direction sector = result.direction(direction);
  json.key("direction").beginObject();
  // Directions in space also say which they are, by their label in the tidy table.
  if (sector.kind != DirectionKind::sector) json.key("label").value(tidyDirectionLabel(sector));
  json.key("azimuth").value(sector.azimuth);
  // Only cones get a dip; for the other kinds the key is left out rather than written as null.
  if (sector.kind == DirectionKind::cone) json.key("dip").value(sector.dip);
  json.key("tolerance").value(sector.tolerance);
  json.endObject();
  const bool inMapUnits = result.distanceUnit() == DistanceUnit::mapUnits;
  json.key("objective")
      .value("the sum over lags 1 to " + std::to_string(result.lagCount()) +
             " and class pairs (i, j) of from_pairs(i, lag) * (p_ij(lag) - model_ij(h))^2, h "
             "the lag's mean distance in " +
             (inMapUnits ? "map units" : "cell widths"));
}

// unitSize: the map units of one distance step of the fits (the cell size, 1 where the
// distances are in map units already), none where it is not known.
void writeMarkovFit(JsonWriter& json, const MarkovChainModel& fitted,
                    std::optional<double> unitSize) {
  const int classes = fitted.classCount();
  json.key("error").value(fitted.error());
  json.key("rate_matrix");
  writeMatrix(json, classes, [&](int i, int j) { return fitted.rate(i, j); });
  json.key("mean_lengths");
  writeVector(json, classes, [&](int k) { return fitted.meanLength(k); });
  json.key("embedded");
  writeMatrix(json, classes, [&](int i, int j) { return fitted.embedded(i, j); });
  // Rates are per distance step and lengths are in steps, so one is divided by the step's size and
  // the other multiplied. With cells of 25 map units, a rate of -0.5 per cell becomes -0.02 per
  // unit, and a mean length of 2 cells becomes 50 units. Without a known size the two keys are
  // left out.
  if (unitSize) {
    const double size = *unitSize;
    json.key("rate_matrix_per_unit");
    writeMatrix(json, classes, [&](int i, int j) { return fitted.rate(i, j) / size; });
    json.key("mean_lengths_in_units");
    writeVector(json, classes, [&](int k) { return fitted.meanLength(k) * size; });
  }
}

void writeBasicFit(JsonWriter& json, const BasicModels& fitted, std::optional<double> unitSize) {
  const int classes = fitted.classCount();
  json.key("error").value(fitted.error());
  json.key("ranges");
  writeMatrix(json, classes, [&](int i, int j) { return fitted.range(i, j); });
  // Ranges are distances, so they scale as the mean lengths do: 3 cells of 25 map units give 75.
  if (unitSize) {
    const double size = *unitSize;
    json.key("ranges_in_units");
    writeMatrix(json, classes, [&](int i, int j) { return fitted.range(i, j) * size; });
  }
  // This is a full K x K matrix, with an entry for each pair, unlike at_bound below, which lists
  // just the pairs concerned.
  json.key("leaves_unit_interval").beginArray();
  for (int from = 1; from <= classes; ++from) {
    json.beginArray();
    for (int to = 1; to <= classes; ++to) json.value(fitted.leavesUnitInterval(from, to));
    json.endArray();
  }
  json.endArray();
  // A list of [from, to] pairs: if the ranges of 1 -> 3 and 2 -> 1 stopped at a bound, it reads
  // [[1, 3], [2, 1]]. It is an empty array when there are none.
  json.key("at_bound").beginArray();
  for (int from = 1; from <= classes; ++from)
    for (int to = 1; to <= classes; ++to)
      if (fitted.atBound(from, to)) {
        json.beginArray();
        json.value(from);
        json.value(to);
        json.endArray();
      }
  json.endArray();
}

// The class pairs where entry holds, "1 -> 3, 2 -> 1", and how many.
template <typename Entry>
std::pair<std::string, int> pairsWhere(int classCount, Entry entry) {
  std::string text;
  int count = 0;
  for (int from = 1; from <= classCount; ++from)
    for (int to = 1; to <= classCount; ++to)
      if (entry(from, to)) {
        // The count before the increment tells whether a pair is in the text already, so the comma
        // goes between pairs and not before the first.
        if (count++ > 0) text += ", ";
        text += std::to_string(from) + " -> " + std::to_string(to);
      }
  return {text, count};
}

// Gives at most one warning per call, with both findings joined in it. The fit itself is kept and
// written whatever is found.
void warnOfSuspiciousFit(const BasicModels& fitted, const std::string& model,
                         const Direction& direction) {
  const int classes = fitted.classCount();
  const auto [leaving, leavingCount] =
      pairsWhere(classes, [&](int from, int to) { return fitted.leavesUnitInterval(from, to); });
  const auto [atBound, atBoundCount] =
      pairsWhere(classes, [&](int from, int to) { return fitted.atBound(from, to); });
  if (leavingCount == 0 && atBoundCount == 0) return;
  std::string message = "the " + model + " fit (" + directionName(direction) + "):";
  // The count picks singular or plural: one pair gives "the closing entry 1 -> 3 leaves [0, 1];".
  // Each part starts with a space and ends with a semicolon, so either can stand alone or before
  // the advice.
  if (leavingCount > 0) {
    message += leavingCount == 1 ? " the closing entry " + leaving + " leaves [0, 1];"
                                 : " the closing entries " + leaving + " leave [0, 1];";
  }
  if (atBoundCount > 0) {
    message += (atBoundCount == 1 ? " the range of " : " the ranges of ") + atBound +
               " stopped at a bound of the search, which the data do not settle;";
  }
  message.back() = ';';
  warn(message + " try a shorter --max-lag or another model");
}

}  // namespace

ModelFits writeModelFits(OutputStaging& staging, const Transiograms& result,
                         const std::string& model, const LoadedMap& map) {
  const int classes = result.classCount();
  JsonWriter json;
  json.beginObject();
  json.key("model").value(model);
  json.key("proportions");
  writeVector(json, classes, [&](int k) { return result.proportion(k); });
  json.key("fits").beginArray();
  ModelFits fits;
  // Fits of distances in map units are per map unit as they stand; they say so as the fits
  // of a map with a cell size do.
  const std::optional<double> unitSize =
      result.distanceUnit() == DistanceUnit::mapUnits ? std::optional<double>(1.0) : map.cellSize;
  // Errors of the library are turned into a CliFailure that names the model, so callers have one
  // type of failure to handle.
  try {
    if (model == "markov") {
      // The chains are stored in fits because the caller gets them back; the basic models of the
      // other branch are needed only while they are written.
      fits.chains = fitMarkovChainEachDirection(result);
      for (int direction = 0; direction < result.directionCount(); ++direction) {
        // The index relies on the fits coming one per direction, in the order of the result. The
        // reference stays valid because fits.chains is not changed inside the loop.
        const MarkovChainModel& fitted = fits.chains[static_cast<size_t>(direction)];
        json.beginObject();
        writeDirectionHead(json, result, direction);
        writeMarkovFit(json, fitted, unitSize);
        json.endObject();
        fits.curves.push_back(figureFitOf(fitted));
      }
    } else {
      // All directions are fitted before the first is written or warned of, so a fit that throws
      // here comes before any warning.
      const std::vector<BasicModels> fitted =
          fitBasicModelsEachDirection(result, basicKindOf(model));
      for (int direction = 0; direction < result.directionCount(); ++direction) {
        const BasicModels& models = fitted[static_cast<size_t>(direction)];
        json.beginObject();
        writeDirectionHead(json, result, direction);
        writeBasicFit(json, models, unitSize);
        json.endObject();
        fits.curves.push_back(figureFitOf(models));
        warnOfSuspiciousFit(models, model, result.direction(direction));
      }
    }
  } catch (const Error& error) {
    throw CliFailure(std::string("cannot fit the ") + model + " model: " + error.what());
  }
  // Each branch pushed one curve per direction in order, so a curve's position is its direction.
  // The number is set here once for both branches.
  for (size_t direction = 0; direction < fits.curves.size(); ++direction) {
    fits.curves[direction].direction = direction;
  }
  json.endArray();
  json.endObject();
  staging.writeOutput("fit.json", json.text());
  return fits;
}

}  // namespace vesculan::cli
