#pragma once
// Finding the value at fault in a sample file, for a report that names its line and column.
// The reader reports what is wrong but not where; this walks the file once more from the
// start, taking values the way the reader does (read requests of 2, 2 and then one row of
// cells each; blanks, tabs, commas and line ends between values; r*v repeats; a slash ends
// a request; the rest of the line after a request's last value is passed over), and stops at
// the first value that is not an integer or, among the cells, the first code of data outside
// the class range. Only failures take this path: the reading of a good file never does.

#include <cstdint>
#include <optional>
#include <string>

namespace vesculan::cli {

enum class ValueOffence { notAnInteger, codeOutsideClassRange };

struct OffendingValue {
  int64_t line = 0;    // from 1
  int64_t column = 0;  // from 1, in bytes
  std::string text;    // the value as the file spells it
  ValueOffence offence = ValueOffence::notAnInteger;
  bool inHeader = false;  // one of the first four values
  int64_t code = 0;       // the code, for a code outside the class range
  int64_t classCount = 0;
};

// The first offending value of the text, if any.
std::optional<OffendingValue> findOffendingValue(const std::string& text);

}  // namespace vesculan::cli
