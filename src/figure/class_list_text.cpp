// A list of classes as a person writes it: "1,3,5", "2-4", "1,4-6".

#include <algorithm>
#include <charconv>
#include <string>

#include "model/failure_report.hpp"
#include "vesculan/figure.hpp"

namespace vesculan {
namespace {

[[noreturn]] void refuseList(const std::string& detail) {
  throw makeError(Failure::argumentOutOfRange, detail);
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Reads one number from text; item is the whole entry, quoted in the message so that a bad end of
// a range is shown in its context.
int32_t parseClassNumber(std::string_view text, std::string_view item, int32_t largestClass) {
  const std::string_view digits = trimBlanks(text);
  int32_t value = 0;
  // Needed because from_chars stops at the first character that is no digit and would take "3x" as
  // 3.
  const bool allDigits = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
  const auto result = allDigits
                          ? std::from_chars(digits.data(), digits.data() + digits.size(), value)
                          : std::from_chars_result{digits.data(), std::errc::invalid_argument};
  // A number too large for int32_t arrives here through result.ec.
  if (!allDigits || result.ec != std::errc() || value < 1 || value > largestClass) {
    std::string detail = "\"";
    detail += item;
    detail += "\" is not a class from 1 to ";
    detail += std::to_string(largestClass);
    refuseList(detail);
  }
  return value;
}

}  // namespace

// Returns the classes in ascending order without repeats: "4-6, 1" gives 1, 4, 5, 6.
std::vector<int32_t> parseClassList(std::string_view text, int32_t largestClass) {
  if (trimBlanks(text).empty()) refuseList("the list of classes is empty");
  std::vector<int32_t> classes;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::string_view item = trimBlanks(text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    // Also catches a trailing comma: start then equals the text's length, and substr gives an
    // empty item.
    if (item.empty()) {
      refuseList("an empty item in \"" + std::string(text) + "\"; give classes like 1,3,5 or 2-4");
    }
    // Only the first dash splits, so "2-4-6" leaves "4-6" as the second end, which fails the digit
    // test.
    const size_t dash = item.find('-');
    if (dash == std::string_view::npos) {
      classes.push_back(parseClassNumber(item, item, largestClass));
    } else {
      const int32_t first = parseClassNumber(item.substr(0, dash), item, largestClass);
      const int32_t last = parseClassNumber(item.substr(dash + 1), item, largestClass);
      if (last < first) {
        refuseList("the range \"" + std::string(item) + "\" runs backwards; write it " +
                   std::to_string(last) + "-" + std::to_string(first));
      }
      // Both ends are already checked, so a range adds at most largestClass entries; "3-3" adds
      // one.
      for (int32_t k = first; k <= last; ++k) classes.push_back(k);
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  std::sort(classes.begin(), classes.end());
  // Sorting puts repeats side by side, including those from overlapping ranges: "1-4,3" is refused
  // for class 3.
  const auto repeated = std::adjacent_find(classes.begin(), classes.end());
  if (repeated != classes.end()) {
    refuseList("class " + std::to_string(*repeated) + " is named twice");
  }
  return classes;
}

}  // namespace vesculan
