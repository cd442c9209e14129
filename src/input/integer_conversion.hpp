#pragma once
// The text of one value to a signed 32-bit integer:
//   - "-2147483648", exactly so, is the most negative value;
//   - otherwise an optional sign, then decimal digits whose magnitude may not pass
//     2147483647 (so any other spelling of -2147483648 overflows);
//   - a NUL byte ends the text, and so does a Ctrl-Z byte among the decimal digits;
//   - "#" turns the digits before it into a base (none or 0 mean 16; 2 to 36 allowed);
//     after it come digits and letters below the base, whose magnitude must fit in 32 bits
//     without sign and is taken as that bit pattern (16#FFFFFFFF is -1);
//   - text that ends before any digit (a sign alone, a leading Ctrl-Z, "16#") gives 0;
//   - a leading "-" negates the result last, with 32-bit wrap-around (-16#80000000 is the
//     most negative value).
// All arithmetic is unsigned, so no input can overflow a signed integer.

#include <cstddef>
#include <cstdint>

#include "model/failure_report.hpp"

namespace vesculan {

struct IntegerConversion {
  bool converted = false;
  int32_t value = 0;
  Failure failure = Failure::invalidInteger;  // when not converted
};

IntegerConversion convertInteger(const char* text, size_t length) noexcept;

}  // namespace vesculan
