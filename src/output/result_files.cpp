/*
 * Lays a result out as numbered text files and sees to their closing. writeResultFileSet checks
 * the limits, computes the proportions once and passes each file the class count calls for to
 * writeResultFile, which leaves all but the last numbered file open in the OpenFileList. One
 * writeResultFiles overload owns that list and closes it after success and failure alike; the
 * other leaves closing to its caller. The last two functions tell names and row blocks without
 * writing.
 */
#include "output/result_files.hpp"

#include <optional>
#include <string>
#include <vector>

#include "model/failure_report.hpp"
#include "output/result_file_format.hpp"
#include "output/result_file_values.hpp"
#include "output/text_record_writer.hpp"
#include "vesculan/result_files.hpp"

namespace vesculan {
namespace {

namespace format = result_file_format;

void writeFirstFileHead(TextRecordWriter& file, const Transiograms& result,
                        const std::vector<float>& proportions) {
  file.beginLine();
  file.putText(format::kWidthText);
  file.putInteger(result.width());
  file.endLine();

  file.beginLine();
  file.putText(format::kProportionsTitle);
  file.endLine();

  // The repeat count equals the number of values put on the line, one proportion for each class.
  file.beginLine(format::kProportionsLayout);
  file.setRepeatCount(result.classCount());
  for (const float proportion : proportions) file.putReal(proportion);
  file.endLine();
}

// The header, lag 0 and every further lag run through the same from and to loops, so that a value
// stands in the column of its class pair.
void writeResultFile(int32_t number, const Transiograms& result,
                     const std::vector<float>& proportions, OpenFileList& openFiles,
                     const std::string& folder) {
  const int32_t classCount = result.classCount();
  const format::FileRows rows = format::fileRows(number, classCount);
  // Both row bounds are inclusive: a block of rows 1 to 8 with 5 classes gives 8 * 5 = 40 pairs.
  const int32_t pairCount = (rows.lastRow - rows.firstRow + 1) * classCount;

  const std::string name =
      folder.empty() ? format::fileName(number) : folder + "/" + format::fileName(number);
  TextRecordWriter& file = *TextRecordWriter::openResultFile(name.c_str(), openFiles);
  if (number == 1) writeFirstFileHead(file, result, proportions);

  file.beginLine();
  file.putText(format::kTransiogramsTitle);
  file.endLine();

  file.beginLine(format::kHeaderLayout);
  file.setRepeatCount(pairCount);
  for (int32_t from = rows.firstRow; from <= rows.lastRow; ++from) {
    for (int32_t to = 1; to <= classCount; ++to) {
      file.putInteger(from);
      file.putInteger(to);
    }
  }
  file.endLine();

  file.beginLine(format::kLagLayout);
  file.setRepeatCount(pairCount);
  // Lag 0 is not among the lags the result counts, which start at 1. Its line comes from the
  // identity table: at no distance a cell meets only its own class.
  file.putInteger(0);
  for (int32_t from = rows.firstRow; from <= rows.lastRow; ++from) {
    for (int32_t to = 1; to <= classCount; ++to) {
      file.putReal(from <= classCount ? lagZeroTable(from, to) : 0.0f);
    }
  }
  file.endLine();

  // One buffer serves every lag and from-class. Both branches below overwrite all of its elements,
  // so no value of an earlier row is carried over.
  std::vector<float> row(static_cast<size_t>(classCount));
  for (int32_t lag = 1; lag <= result.lagCount(); ++lag) {
    file.beginLine(format::kLagLayout);
    file.setRepeatCount(pairCount);
    file.putInteger(format::lagCentre(lag, result.width()));
    for (int32_t from = rows.firstRow; from <= rows.lastRow; ++from) {
      // Rows above the class count show zeros.
      if (from <= classCount) {
        computeTransitionProbabilities(result, from, lag, row);
      } else {
        row.assign(row.size(), 0.0f);
      }
      for (const float probability : row) file.putReal(probability);
    }
    file.endLine();
  }

  // Files with a lower number stay open in openFiles, and so does this one if a step above throws;
  // whoever holds the list must close them.
  if (number == format::kFileCount) TextRecordWriter::closeResultFile(&file);
}

// Runs before a file is opened, so that a refused result leaves existing files as they are. Both
// limits are inclusive.
void checkWithinFileLimits(const Transiograms& result) {
  if (result.classCount() > format::kMaxClasses || result.lagCount() > format::kMaxLags) {
    throw makeError(Failure::beyondResultFiles,
                    std::to_string(result.classCount()) + " classes and " +
                        std::to_string(result.lagCount()) +
                        " lags do not fit the result files: at most " +
                        std::to_string(format::kMaxClasses) + " classes and " +
                        std::to_string(format::kMaxLags) + " lags");
  }
  // Only direction 0 is checked, because the transition probabilities written are those of the
  // first direction alone.
  if (result.direction(0).tolerance != 180) {
    throw makeError(Failure::beyondResultFiles,
                    "the result files hold omnidirectional transiograms: the first direction "
                    "must be the whole circle (tolerance 180)");
  }
}

}  // namespace

void writeResultFileSet(const Transiograms& result, OpenFileList& openFiles,
                        const std::string& folder) {
  checkWithinFileLimits(result);
  // Computed ahead of the loop: a grid without a valid cell throws here, before a file is touched.
  const std::vector<float> proportions = computeClassProportions(result);
  for (int32_t number = 1; number <= format::kFileCount; ++number) {
    if (format::fileWritten(number, result.classCount())) {
      writeResultFile(number, result, proportions, openFiles, folder);
    }
  }
}

}  // namespace vesculan

namespace vesculan {
namespace {

// Closes every file still in the list, in the order opened; returns the first failure.
std::optional<Error> closeAll(OpenFileList& openFiles) noexcept {
  std::optional<Error> firstFailure;
  // The loop ends when takeFirst returns null. A file that fails to close does not stop it, so the
  // files behind it are still closed.
  while (OpenFile* file = openFiles.takeFirst()) {
    try {
      file->closeFile();
    } catch (const Error& failure) {
      if (!firstFailure) firstFailure = failure;
    } catch (...) {
      if (!firstFailure) firstFailure = makeFailureReport(Failure::outOfMemory, ErrorOperation::none);
    }
  }
  return firstFailure;
}

}  // namespace

void writeResultFiles(const Transiograms& result, const std::filesystem::path& folder) {
  // A map lag count of 0 passes unchecked. Otherwise the counts must be equal: 20 lags counted on
  // a map of 50 are refused.
  if (result.mapLagCount() != 0 && result.lagCount() != result.mapLagCount()) {
    // Files of fewer (or more) lags than the map holds are not the console program's.
    throw makeError(Failure::beyondResultFiles,
                    "the result holds " + std::to_string(result.lagCount()) +
                        " lags and the console program writes every lag of the map, " +
                        std::to_string(result.mapLagCount()) +
                        ": count every lag (EstimateOptions without maxLag; max_lag=\"all\" in "
                        "Python)");
  }
  // Declared outside the try block, so that the failure path and the normal path close the same
  // list.
  OpenFileList openFiles;
  try {
    writeResultFileSet(result, openFiles, folder.string());
  } catch (...) {
    // The failure that stopped the writing is the one to report.
    (void)closeAll(openFiles);
    throw;
  }
  // Closing can fail even after every line was accepted, since a writer hands over its last
  // partial block only then. Such a failure must reach the caller, or a cut-off file would pass
  // for a complete one.
  if (std::optional<Error> failure = closeAll(openFiles)) throw *failure;
}

// Neither compares the lag count with the map's nor closes what is left in openFiles, even when it
// throws.
void writeResultFiles(const Transiograms& result, OpenFileList& openFiles,
                      const std::filesystem::path& folder) {
  writeResultFileSet(result, openFiles, folder.string());
}

}  // namespace vesculan

namespace vesculan {

const char* resultFileName(int number) {
  if (number < 1 || number > result_file_format::kFileCount) {
    throw makeError(Failure::argumentOutOfRange,
                    "no result file " + std::to_string(number) + ": they are numbered 1 to " +
                        std::to_string(result_file_format::kFileCount));
  }
  return result_file_format::fileName(number);
}

// A number in range is accepted even if a run with classCount classes would not write that file.
ResultFileClasses resultFileClasses(int number, int classCount) {
  resultFileName(number);  // refuses a number out of range
  if (classCount < 1 || classCount > kResultFileMaxClasses) {
    throw makeError(Failure::argumentOutOfRange,
                    "a class count of " + std::to_string(classCount) +
                        ": the result files show 1 to " + std::to_string(kResultFileMaxClasses));
  }
  const result_file_format::FileRows rows = result_file_format::fileRows(number, classCount);
  return {rows.firstRow, rows.lastRow};
}

}  // namespace vesculan
