// The well-formed UTF-8 sequences, and the bytes that start none.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "vesculan/utf8.hpp"

namespace vesculan {
namespace {

TEST(Utf8SequenceLength, TakesWellFormedSequencesOnly) {
  struct Case {
    std::string_view text;
    size_t length;
  };
  const Case cases[] = {
      {"", 0},
      {"a", 1},
      {std::string_view("\0", 1), 1},
      {"\x7f", 1},
      {"\xc3\xa9!", 2},         // é
      {"\xe2\x80\x93", 3},      // en dash
      {"\xef\xbf\xbd", 3},      // U+FFFD itself
      {"\xf0\x9f\x98\x80", 4},  // U+1F600
      {"\xf4\x8f\xbf\xbf", 4},  // U+10FFFF, the last
      {"\x80", 0},              // a continuation byte alone
      {"\xbf", 0},
      {"\xc0\xaf", 0},  // overlong forms
      {"\xc1\xbf", 0},
      {"\xe0\x9f\xbf", 0},
      {"\xf0\x8f\xbf\xbf", 0},
      {"\xed\xa0\x80", 0},      // a surrogate
      {"\xed\x9f\xbf", 3},      // U+D7FF, just below them
      {"\xf4\x90\x80\x80", 0},  // above U+10FFFF
      {"\xf5\x80\x80\x80", 0},
      {"\xff", 0},
      {"\xc3", 0},  // cut short
      {"\xe2\x80", 0},
      {"\xf0\x9f\x98", 0},
      {"\xc3(", 0},  // not followed by a continuation byte
      {"\xe2\x28\xa1", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8SequenceLength(c.text), c.length)
        << ::testing::PrintToString(std::string(c.text));
  }
}

}  // namespace
}  // namespace vesculan
