/*
 * Sends one input through the grid reader, the typed-line reader or a pair of differently blocked
 * sources, and aborts when a rule is broken. A thrown Error is an accepted end as long as it is a
 * read failure in the expected number range; other exceptions are not caught. The helpers keep no
 * state between inputs, so an input can be replayed by itself.
 */
#include "reader_fuzz_entry.hpp"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/free_form_reader.hpp"
#include "input/sample_grid_reader.hpp"
#include "input/text_source.hpp"
#include "model/failure_report.hpp"
#include "model/limits.hpp"
#include "run/console_line.hpp"

namespace vesculan::fuzzing {
namespace {

// Bounds the work per input. Shorter data normally ends the loop earlier, when a request meets the
// end and throws.
constexpr int kMaxRequests = 64;

// Unlike assert, this still checks in builds that define NDEBUG, and the abort is what a fuzzer
// records as a crash.
void require(bool holds) {
  if (!holds) std::abort();
}

void requireSourceInvariants(const TextSource& source) {
  require(source.position() >= 0 && source.position() <= source.filled());
  // A line feed must stand just behind the filled bytes, so the block needs room for one byte more
  // than it holds.
  require(source.blockData()[source.filled()] == '\n');
}

void requireKnownFailure(const Error& report) {
  require(report.operation() == ErrorOperation::read);
  require(errorNumber(report.code()) >= 6000 && errorNumber(report.code()) <= 6999);
}

void readGrid(std::string_view bytes) {
  TextSource source = TextSource::fromBytes(bytes, "sampledata.txt");
  try {
    const Grid grid = readSampleGrid(source, kConsoleGridLimits);
    require(grid.columns() >= 1 && grid.columns() <= kMaxGridSide);
    require(grid.rows() >= 1 && grid.rows() <= kMaxGridSide);
    require(grid.classCount() >= 1 && grid.classCount() <= kMaxClasses);
    require(grid.cells().size() == static_cast<size_t>(grid.columns()) * grid.rows());
    for (const int32_t code : grid.cells()) {
      // A cell may hold a code that isValidCode rejects; only the accepted ones must name a class
      // in range.
      require(!isValidCode(code) || (code >= 1 && code <= kMaxClasses));
    }
  } catch (const Error& report) {
    requireKnownFailure(report);
  }
}

void readTypedLines(std::string_view bytes) {
  // Declared before the source that receives its address, so that it is destroyed after it.
  ConsoleLine console;
  TextSource source = TextSource::fromTypedLines(bytes, &console);
  FreeFormReader reader(source);
  try {
    for (int request = 0; request < kMaxRequests; ++request) {
      int32_t width = 0;
      reader.beginRead();
      reader.readInteger(width);
      reader.endRead();
      requireSourceInvariants(source);
    }
  } catch (const Error& report) {
    requireKnownFailure(report);
    require(report.fileName() == kConsoleName);
  }
}

// Equality covers the values and the failure number, so two runs that fail differently are told
// apart even when they read the same values.
struct Outcome {
  std::vector<int32_t> values;
  std::optional<int32_t> failureNumber;
  bool operator==(const Outcome&) const = default;
};

Outcome readRequests(std::string_view bytes, TextSourceKind kind, uint8_t selector) {
  TextSource source = TextSource::fromBytes(bytes, "sampledata.txt", kind);
  FreeFormReader reader(source);
  Outcome outcome;
  try {
    for (int request = 0; request < kMaxRequests; ++request) {
      // The sizes cycle through three values: selector 2 gives 0, 3, 6, 0 and so on, selector 5
      // gives 1, 4, 7. Requests without targets are thus covered too.
      const int targets = ((selector >> 2) + request * 3) % 9;
      reader.beginRead();
      for (int index = 0; index < targets; ++index) {
        // A fresh -1 for each target makes a null value, which leaves the target alone, show up as
        // -1 instead of an earlier number.
        int32_t target = -1;
        reader.readInteger(target);
        // Stored before endRead, so the values read ahead of a failure in the same request are
        // compared as well.
        outcome.values.push_back(target);
      }
      reader.endRead();
      requireSourceInvariants(source);
    }
  } catch (const Error& report) {
    requireKnownFailure(report);
    outcome.failureNumber = errorNumber(report.code());
  }
  return outcome;
}

}  // namespace

int runReaderFuzzInput(const uint8_t* data, size_t size) {
  // Without a first byte there is no selector. One byte alone is enough and gives the readers
  // empty data.
  if (size == 0) return 0;
  const uint8_t selector = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (selector % 3) {
    case 0:
      readGrid(bytes);
      break;
    case 1:
      readTypedLines(bytes);
      break;
    default:
      // Where the blocks end must not change what is read.
      require(readRequests(bytes, TextSourceKind::file, selector) ==
              readRequests(bytes, TextSourceKind::standardInput, selector));
      break;
  }
  return 0;
}

}  // namespace vesculan::fuzzing
