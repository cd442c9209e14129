#pragma once
// Running read requests over bytes in memory and collecting what they gave.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "input/free_form_reader.hpp"
#include "input/text_source.hpp"
#include "model/failure_report.hpp"

namespace vesculan::testing {

// The initial value of every target, so that "unchanged" shows.
inline constexpr int32_t kUnchanged = 777777;

struct RequestsOutcome {
  std::vector<std::vector<int32_t>> values;  // one list per request that ended
  std::optional<Error> failure;      // the failure that stopped the requests
};

// One read request per entry of targetCounts, with that many targets, on the source.
inline RequestsOutcome runRequests(TextSource& source, const std::vector<int>& targetCounts) {
  RequestsOutcome outcome;
  FreeFormReader reader(source);
  try {
    for (int count : targetCounts) {
      std::vector<int32_t> targets(static_cast<size_t>(count), kUnchanged);
      reader.beginRead();
      for (int32_t& target : targets) reader.readInteger(target);
      reader.endRead();
      outcome.values.push_back(targets);
    }
  } catch (const Error& report) {
    outcome.failure = report;
  }
  return outcome;
}

// The same over bytes read as the sample file "sampledata.txt".
inline RequestsOutcome runRequests(std::string_view bytes, const std::vector<int>& targetCounts) {
  TextSource source = TextSource::fromBytes(bytes, "sampledata.txt");
  return runRequests(source, targetCounts);
}

}  // namespace vesculan::testing
