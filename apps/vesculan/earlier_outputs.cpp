/*
 * Reads an output folder's summary.json and keeps the listed names that vesculan itself can write;
 * a summary that is missing, too large or malformed gives an empty list instead of a failure.
 */
#include "earlier_outputs.hpp"

#include <algorithm>

#include "cli_failure.hpp"
#include "json_value.hpp"
#include "output_staging.hpp"
#include "vesculan/files.hpp"

namespace vesculan::cli {
namespace {

// A summary is small; anything larger is not one vesculan wrote.
constexpr size_t kLargestSummary = 64 * 1024 * 1024;

}  // namespace

std::vector<std::string> earlierOutputs(const std::string& folder) {
  const std::string path = folder + "/summary.json";
  const WholeFileContent content = readWholeFile(path, kLargestSummary);
  if (content.outcome != WholeFileOutcome::read) return {};
  std::vector<std::string> names;
  try {
    const JsonValue summary = JsonValue::parse(content.bytes, path);
    const JsonValue* files = summary.member("files");
    if (files == nullptr || files->kind() != JsonValue::Kind::array) return {};
    const std::vector<std::string>& known = outputNames();
    for (const JsonValue& file : files->elements()) {
      const std::optional<std::string> name = file.string();
      // The list comes from a file anyone may have edited, so a name outside outputNames() is
      // dropped and cannot mark a user's file as an earlier output. Entries that are not strings
      // are passed over.
      if (name && std::find(known.begin(), known.end(), *name) != known.end()) {
        names.push_back(*name);
      }
    }
  } catch (const CliFailure&) {
    return {};
  }
  return names;
}

}  // namespace vesculan::cli
