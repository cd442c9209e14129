/*
 * Builds sample runs of transition probabilities and turns them into the text of result files. A
 * run comes from makeSmoothRun or makeWorkedExampleRun, fixtureFileText lays out one file of it
 * through fixedField and integerField, and writeFixtureFiles puts the files on disk. writtenValue
 * shares its rounding with fixedField, so a test can compute the number that a written field
 * stands for. File numbers start at 1 and stand for blocks of eight from classes, with file 4
 * taking all that remain.
 */
#include "figure/result_file_fixture.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace vesculan::plot::testing {

namespace {

constexpr const char* kLineEnd = "\r\n";

size_t valueIndex(const FixtureRun& run, int32_t fromClass, int32_t toClass, int32_t lag) {
  if (fromClass < 1 || fromClass > run.classCount || toClass < 1 || toClass > run.classCount ||
      lag < 1 || lag > run.lagCount) {
    throw std::out_of_range("fixture index");
  }
  // The from class varies slowest and the lag fastest, so a curve's lags lie side by side. With 2
  // classes and 3 lags, (2, 1, 3) gives (1 * 2 + 0) * 3 + 2 = 8.
  return (static_cast<size_t>(fromClass - 1) * static_cast<size_t>(run.classCount) +
          static_cast<size_t>(toClass - 1)) *
             static_cast<size_t>(run.lagCount) +
         static_cast<size_t>(lag - 1);
}

// The value rounded to 4 decimals, in units of 0.0001, from its exact decimal expansion.
int64_t tenThousandths(float value) {
  char digits[160];
  // The digits are rounded by hand because printf commonly rounds an exact tie to even: 1/32 is
  // 0.03125, which "%.4f" may write as 0.0312. Here 0312 is followed by a 5, so 312 becomes 313.
  std::snprintf(digits, sizeof digits, "%.60f", std::fabs(static_cast<double>(value)));
  const std::string text(digits);
  const size_t point = text.find('.');
  int64_t scaled = std::stoll(text.substr(0, point)) * 10000 + std::stoll(text.substr(point + 1, 4));
  if (text[point + 5] >= '5') ++scaled;  // halfway and above go away from zero
  return scaled;
}

std::string rightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

int32_t firstRowOf(int number) { return (number - 1) * 8 + 1; }
int32_t lastRowOf(int number, int32_t classCount) {
  // With 35 classes file 4 holds rows 25 to 35. Files 1 to 3 span eight rows even past the class
  // count.
  return number == 4 ? classCount : firstRowOf(number) + 7;
}

}  // namespace

FixtureRun::FixtureRun(int32_t classes, int32_t width, int32_t lags)
    : classCount(classes), lagWidth(width), lagCount(lags) {
  proportions.assign(static_cast<size_t>(classes), 0.0f);
  probabilities.assign(static_cast<size_t>(classes) * static_cast<size_t>(classes) *
                           static_cast<size_t>(lags),
                       0.0f);
}

float& FixtureRun::probability(int32_t fromClass, int32_t toClass, int32_t lag) {
  return probabilities[valueIndex(*this, fromClass, toClass, lag)];
}

float FixtureRun::probability(int32_t fromClass, int32_t toClass, int32_t lag) const {
  return probabilities[valueIndex(*this, fromClass, toClass, lag)];
}

FixtureRun makeSmoothRun(int32_t classCount, int32_t lagWidth, int32_t lagCount) {
  FixtureRun run(classCount, lagWidth, lagCount);
  double weightSum = 0;
  // For 3 classes the weights are 3, 5 and 2, giving proportions 0.3, 0.5 and 0.2. As they sum to
  // 1, so do the probabilities out of a class at each lag, up to rounding.
  for (int32_t k = 1; k <= classCount; ++k) weightSum += 1.0 + (k * 7 % 5);
  for (int32_t k = 1; k <= classCount; ++k) {
    run.proportions[static_cast<size_t>(k - 1)] =
        static_cast<float>((1.0 + (k * 7 % 5)) / weightSum);
  }
  for (int32_t i = 1; i <= classCount; ++i) {
    const double range = (2.0 + (i * 3 % 7)) * lagWidth;
    for (int32_t j = 1; j <= classCount; ++j) {
      const double level = run.proportions[static_cast<size_t>(j - 1)];
      const double start = i == j ? 1.0 : 0.0;
      for (int32_t lag = 1; lag <= lagCount; ++lag) {
        // lagWidth / 2 is an integer division, as in fixtureFileText, so width 3 puts lag 1 at 3 -
        // 1 = 2 and not at 1.5.
        const double h = static_cast<double>(lag) * lagWidth - lagWidth / 2;
        run.probability(i, j, lag) =
            static_cast<float>(level + (start - level) * std::exp(-h / range));
      }
    }
  }
  return run;
}

FixtureRun makeWorkedExampleRun() {
  FixtureRun run(2, 2, 3);
  run.proportions = {0.25f, 0.75f};
  // One row per lag, in the order (1,1), (1,2), (2,1), (2,2). 1/32 and 31/32 are exact ties at the
  // fourth decimal and come out as .0313 and .9688.
  const float values[3][4] = {{0.6f, 0.4f, 2.0f / 15, 13.0f / 15},
                              {0.5f, 0.5f, 0.25f, 0.75f},
                              {1.0f / 32, 31.0f / 32, 0.0f, 1.0f}};
  for (int32_t lag = 1; lag <= 3; ++lag) {
    run.probability(1, 1, lag) = values[lag - 1][0];
    run.probability(1, 2, lag) = values[lag - 1][1];
    run.probability(2, 1, lag) = values[lag - 1][2];
    run.probability(2, 2, lag) = values[lag - 1][3];
  }
  return run;
}

std::string fixedField(float value) {
  const int64_t scaled = tenThousandths(value);
  // The sign is dropped when the value rounds to zero, and a zero before the point is left out, so
  // -0.5 gives " -.5000". Seven characters hold at most 99.9999; 100 turns into asterisks.
  std::string text = (value < 0 && scaled != 0) ? "-" : "";
  if (scaled / 10000 != 0) text += std::to_string(scaled / 10000);
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%04d", static_cast<int>(scaled % 10000));
  text += fraction;
  if (text.size() > 7) return std::string(7, '*');
  return rightAligned(text, 7);
}

double writtenValue(float value) {
  const double magnitude = static_cast<double>(tenThousandths(value)) / 10000.0;
  return value < 0 ? -magnitude : magnitude;
}

std::string integerField(int64_t value, int width) {
  const std::string text = std::to_string(value);
  if (text.size() > static_cast<size_t>(width)) return std::string(static_cast<size_t>(width), '*');
  return rightAligned(text, static_cast<size_t>(width));
}

int fixtureFileCount(int32_t classCount) {
  return 1 + (classCount > 8) + (classCount > 16) + (classCount > 24);
}

std::string fixtureFileName(int number) {
  return "VesculanOmni_" + std::to_string(number) + ".txt";
}

std::string fixtureFileText(const FixtureRun& run, int number) {
  const int32_t k = run.classCount;
  std::string text;
  if (number == 1) {
    text += std::string(" Tolerance width (data pairs into one lag)") +
            rightAligned(std::to_string(run.lagWidth), 11) + kLineEnd;
    text += std::string(" Class proportions") + kLineEnd;
    text += ' ';
    for (const float proportion : run.proportions) text += fixedField(proportion) + ";";
    text += kLineEnd;
  }
  text += std::string(" Omni-directional Experiental Transiograms") + kLineEnd;

  const int32_t firstRow = firstRowOf(number);
  const int32_t lastRow = lastRowOf(number, k);
  text += "  h ;";
  bool firstPair = true;
  for (int32_t i = firstRow; i <= lastRow; ++i) {
    for (int32_t j = 1; j <= k; ++j) {
      if (!firstPair) text += ' ';
      firstPair = false;
      text += "p(";
      text += integerField(i, 2);
      text += ',';
      text += integerField(j, 2);
      text += ");";
    }
  }
  text += kLineEnd;

  for (int32_t lag = 0; lag <= run.lagCount; ++lag) {
    // Width 2 puts lag 3 at 6 - 1 = 5. A centre of 1000 or more does not fit its three characters
    // and becomes asterisks.
    const int64_t centre =
        lag == 0 ? 0 : static_cast<int64_t>(lag) * run.lagWidth - run.lagWidth / 2;
    text += ' ';
    text += integerField(centre, 3);
    text += ';';
    for (int32_t i = firstRow; i <= lastRow; ++i) {
      for (int32_t j = 1; j <= k; ++j) {
        float value = 0.0f;
        // Rows past the class count are not in the run, and asking for them would throw, so they
        // stay zero. Lag 0 is not stored either: at distance 0 a class meets only itself, hence 1
        // on the diagonal.
        if (i <= k) {
          value = lag == 0 ? (i == j ? 1.0f : 0.0f) : run.probability(i, j, lag);
        }
        text += fixedField(value) + ";";
      }
    }
    text += kLineEnd;
  }
  return text;
}

void writeFixtureFiles(const FixtureRun& run, const std::filesystem::path& folder) {
  for (int number = 1; number <= fixtureFileCount(run.classCount); ++number) {
    const std::string bytes = fixtureFileText(run, number);
    // Binary mode keeps the CR LF pairs unchanged on Windows. The folder must exist, as a stream
    // creates none; a failed open shows in the check after the write.
    std::ofstream out(folder / fixtureFileName(number), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write fixture " + fixtureFileName(number));
  }
}

}  // namespace vesculan::plot::testing
