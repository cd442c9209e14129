/*
 * Finds the first value of a sample file that cannot be read or lies outside the class range, with
 * its line and column. It walks the text in the manner of Fortran list-directed input: values are
 * taken in requests, each starting on a new line and running over as many lines as it needs. Two
 * requests of two values make the header, then one request follows per row. The count of values
 * passed tells header from cells.
 */
#include "sample_value_locator.hpp"

#include <charconv>
#include <string_view>

namespace vesculan::cli {
namespace {

bool isSeparator(char character) {
  return character == ' ' || character == '\t' || character == ',' || character == '\r' ||
         character == '\n' || character == '/';
}

// The whole text must be one number within 32 bits, so "3.5", "12a" and 3000000000 all give
// nothing. A leading plus is removed first because from_chars does not accept one.
std::optional<int64_t> integerValue(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return value;
}

// Good for a single run, since the position and the header values are not reset.
class ValueWalk {
 public:
  explicit ValueWalk(const std::string& text) : text_(text) {}

  std::optional<OffendingValue> run() {
    // Each request drops the rest of its last line, so the two header pairs stand on separate
    // lines. If the text ends early, found_ is still empty and nothing is reported.
    if (!request(2) || !request(2)) return found_;
    // A first code of 1 and a last of 5 give 5 classes. So do 3 and 7, and the cells are then
    // checked against 1..5.
    classCount_ = header_[3] - header_[2] + 1;
    const int64_t columns = header_[0];
    const int64_t rows = header_[1];
    if (columns < 1 || rows < 1) return std::nullopt;
    for (int64_t row = 0; row < rows; ++row) {
      if (!request(columns)) return found_;
    }
    return std::nullopt;
  }

 private:
  // Takes one request of count values; false at the end of the text or once found.
  bool request(int64_t count) {
    int64_t taken = 0;
    bool lastWasComma = true;  // a comma at the start of a request stands after a null value
    while (taken < count) {
      if (at_ >= text_.size()) return false;
      const char character = text_[at_];
      if (character == '/') {
        // The skipped values still count as passed, which keeps the split between header and cells
        // right.
        valuesBefore_ += count - taken;  // the rest of the request is left null
        passLine();
        return true;
      }
      if (character == ',') {
        // In "4,,5" the second comma follows another comma, so a null value is counted between 4
        // and 5. The comma right after a value only ends it.
        if (lastWasComma) {  // a null value between two commas
          ++taken;
          ++valuesBefore_;
        }
        lastWasComma = true;
        advance();
        continue;
      }
      if (isSeparator(character)) {
        advance();
        continue;
      }
      lastWasComma = false;
      // The position is kept from the start of the token, as advance moves on to its end before
      // any fault is known.
      const size_t start = at_;
      const int64_t line = line_;
      const int64_t column = static_cast<int64_t>(at_ - lineStart_) + 1;
      while (at_ < text_.size() && !isSeparator(text_[at_])) advance();
      const std::string_view token(text_.data() + start, at_ - start);
      int64_t repeat = 1;
      std::string_view valueText = token;
      // "3*2" stands for three values of 2, and "3*" for three null values.
      if (const size_t star = token.find('*'); star != std::string_view::npos) {
        const std::optional<int64_t> repeatCount = integerValue(token.substr(0, star));
        if (!repeatCount || *repeatCount < 1) return offend(token, line, column);
        repeat = *repeatCount;
        valueText = token.substr(star + 1);
      }
      if (!valueText.empty()) {
        const std::optional<int64_t> value = integerValue(valueText);
        if (!value) return offend(token, line, column);
        // Copies beyond the request are dropped: "5*2" with two values still wanted is taken
        // twice.
        for (int64_t copy = 0; copy < repeat && taken + copy < count; ++copy) {
          if (!accept(*value, token, line, column)) return false;
        }
      } else {
        valuesBefore_ += std::min(repeat, count - taken);
      }
      taken += std::min(repeat, count - taken);
    }
    // Whatever follows the last value on its line is ignored, and the next request begins on the
    // line below.
    passLine();
    return true;
  }

  // Stores a header value or checks a cell, and returns false once a fault is recorded, which ends
  // the walk. 0 and -9999 mark cells without data and pass whatever the class range.
  bool accept(int64_t value, std::string_view token, int64_t line, int64_t column) {
    if (valuesBefore_ < 4) {
      header_[valuesBefore_] = value;
    } else if (value != 0 && value != -9999 && (value < 1 || value > classCount_)) {
      found_ =
          OffendingValue{line,  column, std::string(token), ValueOffence::codeOutsideClassRange,
                         false, value,  classCount_};
      return false;
    }
    ++valuesBefore_;
    return true;
  }

  bool offend(std::string_view token, int64_t line, int64_t column) {
    found_ = OffendingValue{
        line, column,     std::string(token), ValueOffence::notAnInteger, valuesBefore_ < 4,
        0,    classCount_};
    return false;
  }

  // Needs at_ to be inside the text. Line breaks must be passed through here, or later positions
  // would be wrong.
  void advance() {
    if (text_[at_] == '\n') {
      ++line_;
      lineStart_ = at_ + 1;
    }
    ++at_;
  }
  void passLine() {
    while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    if (at_ < text_.size()) advance();
  }

  // Held by reference, so the text must outlive the walk.
  const std::string& text_;
  size_t at_ = 0;
  int64_t line_ = 1;
  size_t lineStart_ = 0;
  int64_t valuesBefore_ = 0;
  // A header value left null keeps its 0, so a missing column or row count ends the walk without a
  // finding.
  int64_t header_[4] = {0, 0, 0, 0};
  int64_t classCount_ = 0;
  std::optional<OffendingValue> found_;
};

}  // namespace

std::optional<OffendingValue> findOffendingValue(const std::string& text) {
  return ValueWalk(text).run();
}

}  // namespace vesculan::cli
