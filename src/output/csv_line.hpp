#pragma once
// The fields of the tidy tables' lines, appended to a text: integers, and real numbers in the
// shortest form that reads back to the same double.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesculan {

// The tables are handed on in pieces of about this many bytes.
inline constexpr size_t kCsvPieceBytes = 64 * 1024;

class CsvLine {
 public:
  explicit CsvLine(std::string& out) : out_(out) {}
  void integer(int64_t value) {
    char text[24];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    (void)error;
    out_.append(text, end);
  }
  void real(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    (void)error;
    out_.append(text, end);
  }
  // Nothing for an empty value.
  void optionalReal(std::optional<double> value) {
    if (value) real(*value);
  }
  void comma() { out_.push_back(','); }
  void text(std::string_view value) { out_.append(value); }
  void end() { out_.push_back('\n'); }

 private:
  std::string& out_;
};

}  // namespace vesculan
