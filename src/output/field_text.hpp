#pragma once
// The text of one integer or fixed-point field, right-aligned in its width. Inline: the
// result files hold millions of fields and the renderer calls these in its inner loop.
//
// A fixed-point field shows the exact value of the single-precision number rounded to the
// given decimals, a value exactly halfway between two candidates going away from zero. A float
// is m * 2^e with a 24-bit m, so the rounding is done exactly in integer arithmetic: 64-bit
// for the common case (values below 2^40 with at most 11 decimals), 128-bit otherwise.

#include <bit>
#include <cstdint>
#include <cstring>

#include "output/line_layout.hpp"

namespace vesculan {
namespace field_text_detail {

using Unsigned128 = unsigned __int128;

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr Unsigned128 powerOfTen(int32_t exponent) noexcept {
  Unsigned128 power = 1;
  for (int32_t step = 0; step < exponent; ++step) power *= 10;
  return power;
}

inline constexpr uint64_t kPowersOfTen64[] = {
    1ull,           10ull,           100ull,          1000ull,      10000ull,
    100000ull,      1000000ull,      10000000ull,     100000000ull, 1000000000ull,
    10000000000ull, 100000000000ull, 1000000000000ull};

struct PowersOfTen {
  Unsigned128 values[kMaxFieldWidth + 1];
  constexpr PowersOfTen() : values() {
    for (int32_t exponent = 0; exponent <= kMaxFieldWidth; ++exponent) {
      values[exponent] = powerOfTen(exponent);
    }
  }
};
inline constexpr PowersOfTen kPowersOfTen{};

// Writes the decimal digits of value (at least one) so that they end just before end;
// returns where they begin.
inline char* writeDigitsBackward(uint64_t value, char* end) noexcept {
  while (value >= 100) {
    const uint64_t pair = value % 100;
    value /= 100;
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * pair, 2);
  }
  if (value >= 10) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * value, 2);
  } else {
    *--end = static_cast<char>('0' + value);
  }
  return end;
}

inline char* writeDigitsBackward(Unsigned128 value, char* end) noexcept {
  while (value > UINT64_MAX) {
    *--end = static_cast<char>('0' + static_cast<uint32_t>(value % 10));
    value /= 10;
  }
  return writeDigitsBackward(static_cast<uint64_t>(value), end);
}

// Places the text [begin, end) right-aligned in width characters at out, or width
// asterisks when it is longer.
inline void placeRightAligned(const char* begin, const char* end, int32_t width,
                              char* out) noexcept {
  char* cursor = out + width;
  if (end - begin > width) {
    while (cursor != out) *--cursor = '*';
    return;
  }
  while (end != begin) *--cursor = *--end;
  while (cursor != out) *--cursor = ' ';
}

// The digits of the scaled value N = |value| * 10^decimals rounded, as the fixed-point
// text: the integer part without leading zeros (none when it is zero), a point, then
// exactly `decimals` digits. Returns where the text begins.
template <typename Scaled>
inline char* writeFixedTextBackward(Scaled scaled, int32_t decimals, char* end) noexcept {
  char* cursor = end;
  for (int32_t digit = 0; digit < decimals; ++digit) {
    *--cursor = static_cast<char>('0' + static_cast<uint32_t>(scaled % 10));
    scaled /= 10;
  }
  *--cursor = '.';
  if (scaled != 0) cursor = writeDigitsBackward(scaled, cursor);
  return cursor;
}

}  // namespace field_text_detail

// Longest text of a free-form integer: "-2147483648".
inline constexpr int32_t kLongestIntegerText = 11;

// Writes exactly width characters at out: the decimal digits of value with a minus before a
// negative value, blanks on the left; width asterisks when the text does not fit.
inline void renderIntegerField(int32_t value, int32_t width, char* out) noexcept {
  using namespace field_text_detail;
  char text[kLongestIntegerText + 1];
  char* const end = text + sizeof text;
  const bool negative = value < 0;
  const uint32_t magnitude =
      negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  char* begin = writeDigitsBackward(static_cast<uint64_t>(magnitude), end);
  if (negative) *--begin = '-';
  placeRightAligned(begin, end, width, out);
}

// Writes exactly width characters at out: value rounded to `decimals` decimals (halves away
// from zero), no zero before the point, a minus only when a written digit is not zero,
// blanks on the left; width asterisks when the text does not fit (or the value is not
// finite). width is 1..kMaxFieldWidth, decimals 1..kMaxFixedDecimals.
[[gnu::always_inline]] inline void renderFixedField(float value, int32_t width, int32_t decimals,
                                                    char* out) noexcept {
  using namespace field_text_detail;
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const uint32_t exponentBits = (bits >> 23) & 0xFFu;
  uint64_t significand = bits & 0x7FFFFFu;
  if (exponentBits == 0xFFu) {
    std::memset(out, '*', static_cast<size_t>(width));
    return;
  }
  int32_t exponent = -149;  // value = significand * 2^exponent
  if (exponentBits != 0) {
    significand |= 1u << 23;
    exponent = static_cast<int32_t>(exponentBits) - 150;
  }

  char text[kMaxFieldWidth + 48];
  char* const end = text + sizeof text;
  char* begin;
  bool anyDigitNonZero;
  if (exponent < 0 && decimals <= 11) {
    // significand * 10^decimals < 2^24 * 10^11 < 2^61: the 64-bit path.
    const uint64_t scaledUp = significand * kPowersOfTen64[decimals];
    const int32_t shift = -exponent;
    const uint64_t rounded =
        shift >= 64 ? 0 : (scaledUp >> shift) + ((scaledUp >> (shift - 1)) & 1u);
    if (rounded < kPowersOfTen64[decimals]) {
      // Below 1 once rounded, the case of every probability: written straight into place.
      const bool minus = negative && rounded != 0;
      const int32_t length = decimals + 1 + (minus ? 1 : 0);
      if (length > width) {
        std::memset(out, '*', static_cast<size_t>(width));
        return;
      }
      char* cursor = out + width;
      uint64_t digits = rounded;
      int32_t remaining = decimals;
      for (; remaining >= 2; remaining -= 2) {
        cursor -= 2;
        std::memcpy(cursor, kDigitPairs + 2 * (digits % 100), 2);
        digits /= 100;
      }
      if (remaining == 1) *--cursor = static_cast<char>('0' + digits % 10);
      *--cursor = '.';
      if (minus) *--cursor = '-';
      while (cursor != out) *--cursor = ' ';
      return;
    }
    anyDigitNonZero = true;
    begin = writeFixedTextBackward(rounded, decimals, end);
  } else if (exponent < 0) {
    // significand * 10^decimals < 2^24 * 10^31 < 2^128.
    const Unsigned128 scaledUp = significand * kPowersOfTen.values[decimals];
    const int32_t shift = -exponent;
    const Unsigned128 rounded =
        shift >= 128 ? 0 : (scaledUp >> shift) + ((scaledUp >> (shift - 1)) & 1u);
    anyDigitNonZero = rounded != 0;
    begin = writeFixedTextBackward(rounded, decimals, end);
  } else {
    // A whole number of at least 2^23: it fits when its digits fit in front of the point.
    const int32_t integerRoom = width - 1 - decimals;
    if (exponent > 103 || integerRoom < 1) {
      std::memset(out, '*', static_cast<size_t>(width));
      return;
    }
    const Unsigned128 whole = static_cast<Unsigned128>(significand) << exponent;
    if (whole >= kPowersOfTen.values[integerRoom]) {
      std::memset(out, '*', static_cast<size_t>(width));
      return;
    }
    anyDigitNonZero = true;
    begin = writeFixedTextBackward(whole * kPowersOfTen.values[decimals], decimals, end);
  }
  if (negative && anyDigitNonZero) *--begin = '-';
  placeRightAligned(begin, end, width, out);
}

}  // namespace vesculan
