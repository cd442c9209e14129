#include "model_fit_output.hpp"

#include <cmath>
#include <memory>
#include <vector>

#include "cli_failure.hpp"
#include "json_writer.hpp"
#include "vesculan/error.hpp"
#include "vesculan/figure.hpp"
#include "vesculan/models.hpp"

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

template <typename Entry>
void writeVector(JsonWriter& json, int classCount, Entry entry) {
  json.beginArray();
  for (int code = 1; code <= classCount; ++code) json.value(entry(code));
  json.endArray();
}

BasicModelKind basicKindOf(const std::string& model) {
  return basicModelKindNamed(model).value_or(BasicModelKind::exponential);
}

}  // namespace

FigureFit writeModelFit(OutputStaging& staging, const Transiograms& result,
                           const std::string& model, const LoadedMap& map) {
  const int classes = result.classCount();
  const Direction direction = result.direction(0);
  JsonWriter json;
  json.beginObject();
  json.key("model").value(model);
  json.key("direction").beginObject();
  json.key("azimuth").value(direction.azimuth);
  json.key("tolerance").value(direction.tolerance);
  json.endObject();
  json.key("objective")
      .value("the sum over lags 1 to " + std::to_string(result.lagCount()) +
             " and class pairs (i, j) of from_pairs(i, lag) * (p_ij(lag) - model_ij(h))^2, h "
             "the lag's mean distance in cell widths");
  FigureFit curves;
  try {
    if (model == "markov") {
      auto fitted = std::make_shared<MarkovChainModel>(fitMarkovChain(result, {}));
      json.key("error").value(fitted->error());
      json.key("rate_matrix");
      writeMatrix(json, classes, [&](int i, int j) { return fitted->rate(i, j); });
      json.key("mean_lengths");
      writeVector(json, classes, [&](int k) { return fitted->meanLength(k); });
      json.key("embedded");
      writeMatrix(json, classes, [&](int i, int j) { return fitted->embedded(i, j); });
      json.key("proportions");
      writeVector(json, classes, [&](int k) { return fitted->impliedProportion(k); });
      if (map.cellSize) {
        const double size = *map.cellSize;
        json.key("rate_matrix_per_unit");
        writeMatrix(json, classes, [&](int i, int j) { return fitted->rate(i, j) / size; });
        json.key("mean_lengths_in_units");
        writeVector(json, classes, [&](int k) { return fitted->meanLength(k) * size; });
      }
      curves = figureFitOf(*fitted);
      curves.direction = 0;  // the fit is of the first direction
    } else {
      auto fitted =
          std::make_shared<BasicModels>(fitBasicModels(result, basicKindOf(model), {}));
      json.key("error").value(fitted->error());
      json.key("ranges");
      writeMatrix(json, classes, [&](int i, int j) { return fitted->range(i, j); });
      if (map.cellSize) {
        const double size = *map.cellSize;
        json.key("ranges_in_units");
        writeMatrix(json, classes, [&](int i, int j) { return fitted->range(i, j) * size; });
      }
      curves = figureFitOf(*fitted);
      curves.direction = 0;  // the fit is of the first direction
    }
  } catch (const Error& error) {
    throw CliFailure(std::string("cannot fit the ") + model + " model: " + error.what());
  }
  json.endObject();
  staging.writeOutput("fit.json", json.text());
  return curves;
}

}  // namespace vesculan::cli
