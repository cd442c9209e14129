#pragma once
// Result files for the plot tool's tests, laid out byte for byte the way the console program
// writes them: free-form lines, 7-wide fixed fields with 4 decimals rounded half away from
// zero, 3-wide lag centres that turn into "***", CR LF line ends, zero rows above the class
// count in files 1 to 3.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vesculan::plot::testing {

struct FixtureRun {
  int32_t classCount = 0;
  int32_t lagWidth = 1;
  int32_t lagCount = 0;
  std::vector<float> proportions;    // [class - 1]
  std::vector<float> probabilities;  // [(from - 1) * classCount + (to - 1)] * lagCount + lag - 1

  FixtureRun(int32_t classes, int32_t width, int32_t lags);
  float& probability(int32_t fromClass, int32_t toClass, int32_t lag);
  float probability(int32_t fromClass, int32_t toClass, int32_t lag) const;
};

// Plausible transiograms: p_ij(h) = pi_j + (delta_ij - pi_j) exp(-h / range_i), with
// proportions and ranges that differ from class to class.
FixtureRun makeSmoothRun(int32_t classCount, int32_t lagWidth, int32_t lagCount);

// The run of the worked example: 2 classes, width 2, 3 lags.
FixtureRun makeWorkedExampleRun();

// A value as the result files write it: "  .2500", " 1.0000", "*******" when too wide.
std::string fixedField(float value);
// The value a fixed field gives back when read: value rounded to 4 decimals.
double writtenValue(float value);
// An integer right-aligned in width characters, or width asterisks when it does not fit.
std::string integerField(int64_t value, int width);

int fixtureFileCount(int32_t classCount);
std::string fixtureFileName(int number);
// The bytes of result file `number` (1 to 4) of the run.
std::string fixtureFileText(const FixtureRun& run, int number);
// Writes every file of the run into folder.
void writeFixtureFiles(const FixtureRun& run, const std::filesystem::path& folder);

}  // namespace vesculan::plot::testing
