/*
 * Turns a fit.json into figure curves in three steps: parse the document, check its shape through
 * FitFile, and rebuild a library model from each fit for figureFitOf to convert. The model name at
 * the top of the document decides for all fits whether the Markov chain or the basic models are
 * rebuilt. A missing file means no curves; anything present but unfit throws a CliFailure.
 */
#include "fit_file_reading.hpp"

#include <cmath>
#include <limits>
#include <optional>

#include "cli_failure.hpp"
#include "folder_operations.hpp"
#include "json_value.hpp"
#include "vesculan/files.hpp"
#include "vesculan/models.hpp"

namespace vesculan::cli {
namespace {

// Checked access to the arrays of one fit.json. It carries the path for messages and the class
// count K that every row and matrix must match, so code after it can index K or K x K values
// without further checks.
class FitFile {
 public:
  FitFile(std::string path, int classCount) : path_(std::move(path)), classCount_(classCount) {}

  // Returns the failure instead of throwing it, so that the throw stays visible at the place of
  // the check.
  CliFailure malformed(const std::string& key) const {
    return CliFailure(path_ + ": no valid '" + key + "'; run vesculan transiograms --fit again");
  }

  // K numbers, NaN for null.
  std::vector<double> vector(const JsonValue& object, const std::string& key) const {
    const JsonValue* member = object.member(key);
    if (member == nullptr) throw malformed(key);
    return numbersOf(*member, key);
  }

  // K x K numbers, row by row, NaN for null.
  std::vector<double> matrix(const JsonValue& object, const std::string& key) const {
    const JsonValue* member = object.member(key);
    if (member == nullptr || member->kind() != JsonValue::Kind::array ||
        static_cast<int>(member->elements().size()) != classCount_) {
      throw malformed(key);
    }
    std::vector<double> values;
    for (const JsonValue& row : member->elements()) {
      const std::vector<double> entries = numbersOf(row, key);
      values.insert(values.end(), entries.begin(), entries.end());
    }
    return values;
  }

 private:
  std::vector<double> numbersOf(const JsonValue& array, const std::string& key) const {
    if (array.kind() != JsonValue::Kind::array ||
        static_cast<int>(array.elements().size()) != classCount_) {
      throw malformed(key);
    }
    std::vector<double> values;
    for (const JsonValue& element : array.elements()) {
      // JSON has no NaN, so null stands for it. What it means is left to the caller: basicCurves
      // looks for it, markovCurves refuses it.
      if (element.kind() == JsonValue::Kind::null) {
        values.push_back(std::numeric_limits<double>::quiet_NaN());
      } else if (const std::optional<double> number = element.number()) {
        values.push_back(*number);
      } else {
        throw malformed(key);
      }
    }
    return values;
  }

  std::string path_;
  int classCount_;
};

FigureFit markovCurves(const FitFile& file, const JsonValue& fit, int classCount) {
  const std::vector<double> rates = file.matrix(fit, "rate_matrix");
  // A null rate arrives here as NaN and is refused along with infinities.
  for (const double rate : rates)
    if (!std::isfinite(rate)) throw file.malformed("rate_matrix");
  const size_t cells = static_cast<size_t>(classCount) * classCount;
  // The zeros fill a K x K argument of the model that is not read from the file.
  return figureFitOf(MarkovChainModel(classCount, rates, std::vector<double>(cells, 0.0)));
}

// The row's closing entry is the one without a range.
FigureFit basicCurves(const FitFile& file, const JsonValue& fit, BasicModelKind kind,
                      const std::vector<double>& proportions, int classCount) {
  const std::vector<double> ranges = file.matrix(fit, "ranges");
  // Class codes start at 1, so 0 can mark a row whose closing entry has not been found yet.
  std::vector<int> closing(static_cast<size_t>(classCount), 0);
  for (int from = 1; from <= classCount; ++from) {
    for (int to = 1; to <= classCount; ++to) {
      // Row by row from 0: with 3 classes, the pair from 2 to 3 is at 1 x 3 + 2 = 5.
      const double range = ranges[static_cast<size_t>(from - 1) * classCount + (to - 1)];
      if (std::isnan(range)) {
        // Each row needs exactly one null. With three classes, 5, null, 8 closes at class 2; null,
        // null, 8 is refused here and 5, 7, 8 after the inner loop.
        if (closing[from - 1] != 0) throw file.malformed("ranges");
        closing[from - 1] = to;
      } else if (!(range > 0)) {
        throw file.malformed("ranges");
      }
    }
    if (closing[from - 1] == 0) throw file.malformed("ranges");
  }
  const size_t cells = static_cast<size_t>(classCount) * classCount;
  return figureFitOf(BasicModels(kind, classCount, proportions, ranges, closing,
                                 std::vector<double>(cells, 0.0), std::vector<char>(cells, 0)));
}

}  // namespace

std::vector<FigureFit> readFitCurves(const std::string& folder, int classCount) {
  const std::string path = folder + "/fit.json";
  int error = 0;
  // Only a file known to be absent means no fits. If the path could not be examined, the read
  // below decides, so the curves are not dropped without a word.
  if (platform::pathKind(path.c_str(), &error) == platform::PathKind::missing && error == 0)
    return {};
  WholeFileContent content = vesculan::readWholeFile(path, SIZE_MAX);
  if (content.outcome != WholeFileOutcome::read) {
    throw CliFailure("cannot read '" + path + "'; run vesculan transiograms --fit again");
  }
  const JsonValue document = JsonValue::parse(content.bytes, path);
  const FitFile file(path, classCount);
  const JsonValue* model = document.member("model");
  const std::optional<std::string> name = model ? model->string() : std::nullopt;
  const std::optional<BasicModelKind> basicKind = name ? basicModelKindNamed(*name) : std::nullopt;
  // Beyond this test an empty basicKind can only mean markov, which the choice in the loop relies
  // on.
  if (!name || (*name != "markov" && !basicKind)) throw file.malformed("model");
  const std::vector<double> proportions = file.vector(document, "proportions");
  const JsonValue* fits = document.member("fits");
  if (fits == nullptr || fits->kind() != JsonValue::Kind::array) throw file.malformed("fits");
  std::vector<FigureFit> curves;
  for (const JsonValue& fit : fits->elements()) {
    curves.push_back(basicKind ? basicCurves(file, fit, *basicKind, proportions, classCount)
                               : markovCurves(file, fit, classCount));
    // The direction is the fit's position in the array, the first being 0, so the order in the
    // file matters.
    curves.back().direction = curves.size() - 1;
  }
  return curves;
}

}  // namespace vesculan::cli
