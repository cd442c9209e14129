// The spatial Markov chain model as JSON: its own layout and the Markov fit files of the
// command vesculan (one fit, or "fits" of several directions).

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "model/failure_report.hpp"
#include "simulation/json_document.hpp"
#include "vesculan/files.hpp"
#include "vesculan/spatial_markov_model.hpp"

namespace vesculan {
namespace {

constexpr size_t kLargestModelFileBytes = 64u << 20;

// For JSON that is well formed but does not describe a usable model; faults of syntax come from
// JsonNode::parse with another failure kind. The name leads the message: the path for a file,
// "fits" for fits given in memory.
[[noreturn]] void refuseText(std::string_view name, const std::string& detail) {
  throw makeError(Failure::argumentOutOfRange, std::string(name) + ": " + detail);
}

// A null node, meaning an absent member, is refused like one of the wrong kind, so callers can
// pass on the result of member() unchecked.
std::vector<double> numbersOf(const JsonNode* node, std::string_view name, const std::string& key) {
  if (!node || node->kind() != JsonNode::Kind::array) refuseText(name, key + " is not a list");
  std::vector<double> values;
  for (const JsonNode& element : node->elements()) {
    const auto number = element.number();
    if (!number) refuseText(name, key + " holds something other than numbers");
    values.push_back(*number);
  }
  return values;
}

// Returns the entries row by row. Each row must hold as many numbers as there are rows, so three
// rows of three give 9 entries, with row 1, column 2 (from 0) at index 5. Rows are counted from 1
// in messages.
std::vector<double> matrixOf(const JsonNode* node, std::string_view name, const std::string& key) {
  if (!node || node->kind() != JsonNode::Kind::array) refuseText(name, key + " is not a matrix");
  std::vector<double> entries;
  const size_t rows = node->elements().size();
  for (size_t row = 0; row < rows; ++row) {
    const std::vector<double> values =
        numbersOf(&node->elements()[row], name, key + " row " + std::to_string(row + 1));
    if (values.size() != rows) refuseText(name, key + " is not a square matrix");
    entries.insert(entries.end(), values.begin(), values.end());
  }
  return entries;
}

// Compares on the circle: 450 and -270 both match 90, since the difference of 360 leaves 0. The
// second test catches a difference just under a full turn, as from rounding.
bool sameAzimuth(double azimuth, double wanted) {
  const double difference = std::fmod(std::abs(azimuth - wanted), 360.0);
  return difference < 1e-9 || 360.0 - difference < 1e-9;
}

// Reads what toJson writes. "rates" is either one matrix, which becomes the only axis, or an
// object in which east and north are required and vertical is optional. The axes must be pushed in
// that order, as toJson takes them by index.
SpatialMarkovModel ownLayout(const JsonNode& root, std::string_view name) {
  const JsonNode* unitNode = root.member("unit");
  // A unit that is absent or not text counts as "cell"; any other text is checked against the two
  // known names.
  const std::string unitText = unitNode && unitNode->string() ? *unitNode->string() : "cell";
  if (unitText != "cell" && unitText != "map_unit")
    refuseText(name, "unit \"" + unitText + "\" is neither \"cell\" nor \"map_unit\"");
  const RateUnit unit = unitText == "cell" ? RateUnit::cell : RateUnit::mapUnit;
  const JsonNode* rates = root.member("rates");
  std::vector<std::vector<double>> axes;
  if (rates && rates->kind() == JsonNode::Kind::object) {
    axes.push_back(matrixOf(rates->member("east"), name, "rates.east"));
    axes.push_back(matrixOf(rates->member("north"), name, "rates.north"));
    if (const JsonNode* vertical = rates->member("vertical"))
      axes.push_back(matrixOf(vertical, name, "rates.vertical"));
  } else {
    // Also taken when "rates" is missing: matrixOf then refuses the null node.
    axes.push_back(matrixOf(rates, name, "rates"));
  }
  std::vector<double> proportions;
  // Without the member the list stays empty and goes to the constructor like that.
  if (root.member("proportions"))
    proportions = numbersOf(root.member("proportions"), name, "proportions");
  return SpatialMarkovModel(std::move(axes), std::move(proportions), unit);
}

// What a fit's direction says about the axes: the direction object's azimuth, and for the
// fits of 3-D input its dip or name ("vertical", "horizontal"; the name may also stand for
// the whole direction).
struct FitDirection {
  // Stays unset when the direction is absent, is a plain name, or has an azimuth that is no
  // number.
  std::optional<double> azimuth;
  bool vertical = false;
  bool horizontal = false;
  bool level = true;  // dip 0 (every 2-D direction)
};

FitDirection fitDirectionOf(const JsonNode& fit) {
  FitDirection result;
  const JsonNode* direction = fit.member("direction");
  if (!direction) return result;
  // Sets flags and never clears them, so one matching text among kind, name and label is enough.
  auto named = [&](const std::string& text) {
    result.vertical = result.vertical || text == "vertical";
    result.horizontal = result.horizontal || text == "horizontal";
  };
  if (direction->string()) {
    named(*direction->string());
  } else {
    if (const JsonNode* azimuth = direction->member("azimuth")) result.azimuth = azimuth->number();
    for (const char* key : {"kind", "name", "label"})
      if (const JsonNode* label = direction->member(key); label && label->string())
        named(*label->string());
    // A dip of 90 makes the fit vertical. A dip of 30 makes it neither vertical nor level, and
    // fitLayout then uses it for no axis.
    if (const JsonNode* dip = direction->member("dip"); dip && dip->number()) {
      if (std::abs(*dip->number() - 90) < 1e-9) result.vertical = true;
      result.level = std::abs(*dip->number()) < 1e-9;
    }
  }
  if (result.vertical || result.horizontal) result.level = false;
  return result;
}

// Picks from one or more fits those that can serve as the model's axes. Each fit is sorted by its
// direction into east, north, horizontal or vertical, the first of a kind winning; fits in other
// directions are passed over. Then the rates and proportions of the chosen fits are read.
SpatialMarkovModel fitLayout(const JsonNode& root, std::string_view name) {
  std::vector<const JsonNode*> fits;
  if (const JsonNode* list = root.member("fits")) {
    if (list->kind() != JsonNode::Kind::array) refuseText(name, "fits is not a list");
    for (const JsonNode& fit : list->elements()) fits.push_back(&fit);
  } else {
    // A file without "fits" is itself the single fit.
    fits.push_back(&root);
  }
  if (fits.empty()) refuseText(name, "no fit");
  // The rates per unit are used only if all fits have them; otherwise all are read per cell, so
  // the axes of one model never mix units.
  bool perUnit = true;
  for (const JsonNode* fit : fits)
    if (!fit->member("rate_matrix_per_unit")) perUnit = false;
  const std::string ratesKey = perUnit ? "rate_matrix_per_unit" : "rate_matrix";
  const JsonNode* east = nullptr;
  const JsonNode* north = nullptr;
  const JsonNode* horizontal = nullptr;
  const JsonNode* vertical = nullptr;
  std::string azimuths;
  for (const JsonNode* fit : fits) {
    const FitDirection direction = fitDirectionOf(*fit);
    if (direction.vertical) {
      if (!vertical) vertical = fit;
      continue;
    }
    if (direction.horizontal) {
      if (!horizontal) horizontal = fit;
      continue;
    }
    // A single fit needs no direction, because its rates are used whatever it says. Among several,
    // one without an azimuth cannot be placed.
    if (!direction.azimuth) {
      if (fits.size() > 1) refuseText(name, "a fit without a direction's azimuth");
      continue;
    }
    // Gathered before the dip test, so the refusal below also lists the azimuths of sloping fits.
    azimuths += (azimuths.empty() ? "" : ", ") + std::to_string(*direction.azimuth);
    if (!direction.level) continue;
    if (sameAzimuth(*direction.azimuth, 90) && !east) east = fit;
    if (sameAzimuth(*direction.azimuth, 0) && !north) north = fit;
  }
  // The horizontal fit replaces both axes even if one of them was found: fits at azimuth 90 and
  // "horizontal" give a model with the horizontal rates both east and north.
  if (!(east && north) && horizontal) east = north = horizontal;
  std::vector<std::vector<double>> axes;
  const JsonNode* first = fits.front();
  // Tested before the axes, so that a lone fit is accepted in any direction, be it vertical or at
  // azimuth 45.
  if (fits.size() == 1) {
    axes.push_back(matrixOf(first->member(ratesKey), name, ratesKey));
  } else if (east && north) {
    // The pointers are equal only after the horizontal fit has stood in, so a message about a bad
    // matrix names the fit it came from.
    const char* eastName = east == horizontal ? "the horizontal fit's " : "the east fit's ";
    const char* northName = north == horizontal ? "the horizontal fit's " : "the north fit's ";
    axes.push_back(matrixOf(east->member(ratesKey), name, eastName + ratesKey));
    axes.push_back(matrixOf(north->member(ratesKey), name, northName + ratesKey));
    if (vertical)
      axes.push_back(matrixOf(vertical->member(ratesKey), name, "the vertical fit's " + ratesKey));
    // The proportions should come from a fit whose rates are used; the first in the list may be
    // one that was passed over.
    first = east;
  } else {
    refuseText(name,
               "fits of several directions need one at azimuth 90 (east) and one at 0 "
               "(north), or a horizontal one; the azimuths are " +
                   azimuths);
  }
  // Proportions beside the list of fits go before those of the chosen fit; with neither, the
  // constructor receives an empty list.
  std::vector<double> proportions;
  if (const JsonNode* shared = root.member("proportions"))
    proportions = numbersOf(shared, name, "proportions");
  else if (const JsonNode* own = first->member("proportions"))
    proportions = numbersOf(own, name, "proportions");
  return SpatialMarkovModel(std::move(axes), std::move(proportions),
                            perUnit ? RateUnit::mapUnit : RateUnit::cell);
}

// Called without a precision, to_chars gives the shortest digits that read back as the same
// double, and without regard to the locale. 64 bytes hold any such text, so the result needs no
// check.
void appendNumber(std::string& out, double value) {
  char digits[64];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// Expects the entries row by row, classCount squared of them. The indent only lines up the rows
// after the first and has no meaning for a reader.
void appendMatrix(std::string& out, std::span<const double> entries, int classCount,
                  const std::string& indent) {
  out += "[";
  for (int i = 0; i < classCount; ++i) {
    out += i ? ",\n" + indent + " [" : "[";
    for (int j = 0; j < classCount; ++j) {
      if (j) out += ", ";
      appendNumber(out, entries[static_cast<size_t>(i) * classCount + j]);
    }
    out += "]";
  }
  out += "]";
}

}  // namespace

// The text of "model" selects the layout. A file without it, or with something other than text
// there, matches neither name and is refused.
SpatialMarkovModel SpatialMarkovModel::fromJson(std::string_view text, std::string_view name) {
  const JsonNode root = JsonNode::parse(text, name);
  if (root.kind() != JsonNode::Kind::object) refuseText(name, "not a JSON object");
  const JsonNode* model = root.member("model");
  const std::string kind = model && model->string() ? *model->string() : "";
  if (kind == "spatial_markov") return ownLayout(root, name);
  if (kind == "markov") return fitLayout(root, name);
  refuseText(name, "\"model\" is neither \"spatial_markov\" nor \"markov\"");
}

// Turns each outcome of the file access into its own failure before any parsing. The path is then
// passed on as the name, so faults in the content name the file too.
SpatialMarkovModel SpatialMarkovModel::readJson(const std::filesystem::path& path) {
  const WholeFileContent content = readWholeFile(path, kLargestModelFileBytes);
  switch (content.outcome) {
    case WholeFileOutcome::read: break;
    case WholeFileOutcome::cannotOpen:
      // Only ENOENT counts as not found; any other reason for a failed open is reported as denied
      // access.
      throw makeFailureReport(
          content.error == ENOENT ? Failure::openNotFound : Failure::openAccessDenied,
          ErrorOperation::open, path.string(), "cannot be opened");
    case WholeFileOutcome::isFolder:
      throw makeFailureReport(Failure::openAccessDenied, ErrorOperation::open, path.string(),
                              "is a folder");
    default:
      throw makeFailureReport(Failure::readFailed, ErrorOperation::read, path.string(),
                              "cannot be read as a model file");
  }
  return fromJson(content.bytes, path.string());
}

// Writes the layout that ownLayout reads. The mean lengths are added for the human reader:
// ownLayout ignores them, so editing them in a file changes nothing.
std::string SpatialMarkovModel::toJson() const {
  std::string out = "{\n  \"model\": \"spatial_markov\",\n  \"unit\": \"";
  out += rateUnitName(unit_);
  out += "\",\n  \"proportions\": [";
  for (int k = 0; k < classCount_; ++k) {
    if (k) out += ", ";
    appendNumber(out, proportions_[k]);
  }
  out += "],\n  \"rates\": ";
  // A single matrix in place of an object is how ownLayout recognises a model with one set of
  // rates.
  if (isotropic()) {
    appendMatrix(out, axisRates_[0], classCount_, "  ");
  } else {
    out += "{\n    \"east\": ";
    appendMatrix(out, axisRates_[0], classCount_, "             ");
    out += ",\n    \"north\": ";
    appendMatrix(out, axisRates_[1], classCount_, "              ");
    if (axisCount() == 3) {
      out += ",\n    \"vertical\": ";
      appendMatrix(out, axisRates_[2], classCount_, "                 ");
    }
    out += "\n  }";
  }
  out += ",\n  \"mean_lengths\": {";
  // The mean lengths of every axis the model has; an isotropic model names east and north.
  const int namedAxes = axisCount() == 3 ? 3 : 2;
  for (int a = 0; a < namedAxes; ++a) {
    out += a ? ", \"" : "\"";
    out += principalAxisName(static_cast<PrincipalAxis>(a));
    out += "\": [";
    for (int k = 1; k <= classCount_; ++k) {
      if (k > 1) out += ", ";
      const double length = meanLength(static_cast<PrincipalAxis>(a), k);
      // JSON has no infinity, so a length that is not finite is written as null.
      if (std::isfinite(length))
        appendNumber(out, length);
      else
        out += "null";
    }
    out += "]";
  }
  out += "}\n}\n";
  return out;
}

void SpatialMarkovModel::writeJson(const std::filesystem::path& path) const {
  // Zero means success; otherwise the value is an errno code, of which only ENOSPC gets a failure
  // kind of its own.
  const int error = writeOutputFile(path, toJson());
  if (error != 0)
    throw makeFailureReport(error == ENOSPC ? Failure::diskFull : Failure::writeDenied,
                            ErrorOperation::write, path.string(),
                            path.string() + ": " + std::strerror(error));
}

// Does for fits in memory what fitLayout does for files, with the same choice of axes, so a change
// to the rules belongs in both. A cell size turns rates per cell into rates per map unit; without
// one they stay per cell.
SpatialMarkovModel SpatialMarkovModel::fromFits(
    const std::vector<std::pair<Direction, MarkovChainModel>>& fits,
    std::vector<double> proportions, std::optional<double> cellSize) {
  if (fits.empty()) refuseText("fits", "no fit");
  // Written as a negated condition so that NaN, for which every comparison is false, is refused as
  // well.
  if (cellSize && !(*cellSize > 0 && std::isfinite(*cellSize)))
    refuseText("fits", "a cell size must be positive");
  // Collects the rates row by row, with classes counted from 1. A rate of 0.5 per cell and a cell
  // size of 25 give 0.02 per map unit; without a cell size the divisor is 1.
  auto ratesOf = [&](const MarkovChainModel& chain) {
    const int K = chain.classCount();
    std::vector<double> rates;
    for (int i = 1; i <= K; ++i)
      for (int j = 1; j <= K; ++j) rates.push_back(chain.rate(i, j) / cellSize.value_or(1.0));
    return rates;
  };
  const MarkovChainModel* east = nullptr;
  const MarkovChainModel* north = nullptr;
  const MarkovChainModel* horizontal = nullptr;
  const MarkovChainModel* vertical = nullptr;
  // Bound by reference, so the addresses kept below point into fits and stay valid after the loop.
  for (const auto& [direction, chain] : fits) {
    // The dip is consulted for cones only; a cone at 90 counts as vertical, and one that is
    // neither level nor vertical is passed over further down.
    const bool steep =
        direction.kind == DirectionKind::vertical ||
        (direction.kind == DirectionKind::cone && std::abs(direction.dip - 90) < 1e-9);
    if (steep) {
      if (!vertical) vertical = &chain;
      continue;
    }
    if (direction.kind == DirectionKind::horizontal) {
      if (!horizontal) horizontal = &chain;
      continue;
    }
    if (direction.kind == DirectionKind::cone && std::abs(direction.dip) >= 1e-9) continue;
    if (sameAzimuth(direction.azimuth, 90) && !east) east = &chain;
    if (sameAzimuth(direction.azimuth, 0) && !north) north = &chain;
  }
  if (!(east && north) && horizontal) east = north = horizontal;
  std::vector<std::vector<double>> axes;
  const MarkovChainModel* first = &fits.front().second;
  // As in fitLayout, a lone fit is taken whatever its direction.
  if (fits.size() == 1) {
    axes.push_back(ratesOf(*first));
  } else if (east && north) {
    axes.push_back(ratesOf(*east));
    axes.push_back(ratesOf(*north));
    if (vertical) axes.push_back(ratesOf(*vertical));
    first = east;
  } else {
    refuseText("fits",
               "fits of several directions need one at azimuth 90 (east) and one at 0 "
               "(north), or a horizontal one");
  }
  // Proportions given by the caller are used as they are. Otherwise they are derived from the lone
  // fit or from the one serving as east, class by class.
  if (proportions.empty())
    for (int k = 1; k <= first->classCount(); ++k)
      proportions.push_back(first->impliedProportion(k));
  return SpatialMarkovModel(std::move(axes), std::move(proportions),
                            cellSize ? RateUnit::mapUnit : RateUnit::cell);
}

}  // namespace vesculan
