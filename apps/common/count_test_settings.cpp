/*
 * Reads two optional waiting times from the environment through one strict parser, so a missing or
 * malformed value leaves the caller's own behaviour in force.
 */
#include "count_test_settings.hpp"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace vesculan::cli {
namespace {

constexpr long long kLongestSetting = 24LL * 60 * 60 * 1000;

}  // namespace

std::optional<std::chrono::milliseconds> parseMilliseconds(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  const char* end = text + std::strlen(text);
  long long value = 0;
  const auto [stop, error] = std::from_chars(text, end, value);
  // from_chars stops at the first character it cannot use, so "250ms" leaves stop short of end and
  // is refused; 86400000 is the largest value accepted.
  if (error != std::errc() || stop != end || value < 0 || value > kLongestSetting) {
    return std::nullopt;
  }
  return std::chrono::milliseconds(value);
}

CountTestSettings countTestSettings() {
  return {parseMilliseconds(std::getenv("VESCULAN_PROGRESS_DELAY_MS")),
          parseMilliseconds(std::getenv("VESCULAN_COUNT_HOLD_MS"))};
}

}  // namespace vesculan::cli
