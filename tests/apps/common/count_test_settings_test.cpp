/*
 * Runs a table of texts through parseMilliseconds: plain digits from 0 up to one day give a value,
 * while unset, empty, signed, spaced, fractional, suffixed or larger input gives none.
 */
#include "count_test_settings.hpp"

#include <gtest/gtest.h>

namespace vesculan::cli {
namespace {

using std::chrono::milliseconds;

// The last text does not fit even 64 bits, so an overflow must be refused and not wrapped into
// range.
TEST(CountTestSettings, TakeWholeMillisecondsAndNothingElse) {
  const struct {
    const char* text;
    std::optional<milliseconds> value;
  } cases[] = {
      {"0", milliseconds(0)},
      {"250", milliseconds(250)},
      {"86400000", milliseconds(86400000)},  // a day
      {nullptr, std::nullopt},
      {"", std::nullopt},
      {"86400001", std::nullopt},
      {"-1", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"5ms", std::nullopt},
      {"1.5", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(parseMilliseconds(test.text), test.value) << (test.text ? test.text : "(unset)");
  }
}

}  // namespace
}  // namespace vesculan::cli
