#pragma once
// Reads signed 32-bit integers from free-form text in read requests: beginRead, one
// readInteger per target, endRead. Values are separated by blanks, tabs, commas or line
// ends; null values leave their target unchanged; r*v repeats; a slash ends the request.

#include <cstdint>

#include "input/text_source.hpp"

namespace vesculan {

class FreeFormReader {
 public:
  explicit FreeFormReader(TextSource& source) noexcept;

  void beginRead();
  void readInteger(int32_t& target);
  void endRead();

 private:
  enum class Separator : char { comma, blank, slash };
  TextSource& source_;
  Separator lastSeparator = Separator::comma;
  int32_t repeatRemaining = 0;
  bool valueEndedLine = false;
  int32_t tokenLength_ = 0;
  char token_[kMaxTokenLength + 1] = {};
};

}  // namespace vesculan
