/*
 * Turns the text of one value into a 32-bit integer and never throws: each outcome comes back as
 * an IntegerConversion built by converted or failed. convertInteger gathers decimal digits and, at
 * a '#', hands what follows to convertBasedDigits with the number so far as the base. Both keep
 * the magnitude in 64 bits and apply the sign last.
 */
#include "input/integer_conversion.hpp"

#include <cstring>

namespace vesculan {
namespace {

constexpr char kMostNegative[] = "-2147483648";
constexpr size_t kMostNegativeLength = sizeof kMostNegative - 1;
constexpr uint64_t kMaxDecimalMagnitude = 2147483647u;
constexpr uint64_t kMaxBasedMagnitude = 0xFFFFFFFFu;
constexpr unsigned char kControlZ = 26;

IntegerConversion failed(Failure failure) noexcept {
  IntegerConversion result;
  result.failure = failure;
  return result;
}

IntegerConversion converted(uint32_t pattern, bool negative) noexcept {
  IntegerConversion result;
  result.converted = true;
  // Two's-complement wrap-around, defined for unsigned arithmetic and for the conversion.
  result.value = static_cast<int32_t>(negative ? 0u - pattern : pattern);
  return result;
}

// The value of a digit or letter in bases up to 36, or 36 for any other byte.
uint32_t digitValue(unsigned char byte) noexcept {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'A' && byte <= 'Z') return byte - 'A' + 10u;
  if (byte >= 'a' && byte <= 'z') return byte - 'a' + 10u;
  return 36;
}

IntegerConversion convertBasedDigits(const unsigned char* next, const unsigned char* end,
                                     uint64_t base, bool negative) noexcept {
  uint64_t magnitude = 0;
  for (; next != end; ++next) {
    const unsigned char byte = *next;
    // Ctrl-Z does not end the text here: digitValue gives 36 for it, which is below no base, so it
    // is refused.
    if (byte == 0) break;
    if (byte == '#') return failed(Failure::radixMark);
    const uint32_t digit = digitValue(byte);
    if (digit >= base) return failed(Failure::invalidInteger);
    magnitude = magnitude * base + digit;
    // Tested after each digit, so the next multiplication by at most 36 cannot overflow 64 bits.
    if (magnitude > kMaxBasedMagnitude) return failed(Failure::integerOverflow);
  }
  return converted(static_cast<uint32_t>(magnitude), negative);
}

}  // namespace

IntegerConversion convertInteger(const char* text, size_t length) noexcept {
  // Its magnitude is one above kMaxDecimalMagnitude, so the digit loop below would refuse it; the
  // whole text must match.
  if (length == kMostNegativeLength && std::memcmp(text, kMostNegative, length) == 0) {
    return converted(0x80000000u, false);
  }
  const unsigned char* next = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* const end = next + length;
  bool negative = false;
  if (next != end && (*next == '+' || *next == '-')) {
    negative = *next == '-';
    ++next;
  }
  uint64_t magnitude = 0;
  for (; next != end; ++next) {
    const unsigned char byte = *next;
    if (byte >= '0' && byte <= '9') {
      magnitude = magnitude * 10 + (byte - '0');
      if (magnitude > kMaxDecimalMagnitude) return failed(Failure::integerOverflow);
      continue;
    }
    if (byte == 0 || byte == kControlZ) break;
    if (byte != '#') return failed(Failure::invalidInteger);
    // The digits so far become the base: 2#101 gives 5, while #1F and 0#1F both use base 16 and
    // give 31.
    const uint64_t base = magnitude == 0 ? 16 : magnitude;
    if (base < 2 || base > 36) return failed(Failure::invalidBase);
    return convertBasedDigits(next + 1, end, base, negative);
  }
  return converted(static_cast<uint32_t>(magnitude), negative);
}

}  // namespace vesculan
