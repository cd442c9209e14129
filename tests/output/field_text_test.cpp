/*
 * Checks the rendering of reals and integers into fields of fixed width, where a value that does
 * not fit becomes a row of asterisks. Two small wrappers turn the raw character output into
 * strings for comparison. Hand-written tables cover the known cases, and a second, string-based
 * rounding serves as the reference for thousands of random floats.
 */
#include "output/field_text.hpp"

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace vesculan {
namespace {

// The '?' filling makes a character that the renderer leaves unwritten show up in the comparison.
std::string fixedField(float value, int32_t width, int32_t decimals) {
  std::string out(static_cast<size_t>(width), '?');
  renderFixedField(value, width, decimals, out.data());
  return out;
}

std::string integerField(int32_t value, int32_t width) {
  std::string out(static_cast<size_t>(width), '?');
  renderIntegerField(value, width, out.data());
  return out;
}

// An independent account of the fixed-point text: the C library prints the exact decimal
// expansion of a double; round it half away from zero by hand.
std::string referenceFixedText(float value, int32_t decimals) {
  // The largest float has 39 integer digits, so with the point and 200 decimals the text stays
  // well within 512 characters.
  char expansion[512];
  // A float has at most 149 binary places and so at most 149 decimals; 200 print it without
  // rounding. The sign is put back at the end.
  std::snprintf(expansion, sizeof expansion, "%.200f", std::fabs(static_cast<double>(value)));
  std::string digits = expansion;
  const size_t point = digits.find('.');
  std::string integerPart = digits.substr(0, point);
  std::string fraction = digits.substr(point + 1, static_cast<size_t>(decimals));
  // As the expansion is exact, the first dropped digit alone decides. 0.03125 at 4 decimals keeps
  // 0312, sees a 5 and becomes 0313.
  const bool roundUp = digits[point + 1 + static_cast<size_t>(decimals)] >= '5';
  // Joining both parts lets a carry run across the point.
  std::string all = integerPart + fraction;
  if (roundUp) {
    size_t index = all.size();
    while (index > 0) {
      --index;
      if (all[index] == '9') {
        all[index] = '0';
      } else {
        ++all[index];
        break;
      }
      // Reached with index 0 only when all digits were 9: 9.99996 at 4 decimals goes from 99999 to
      // 00000, then 100000, which is split again as 10.0000.
      if (index == 0) all.insert(all.begin(), '1');
    }
  }
  const std::string newFraction = all.substr(all.size() - static_cast<size_t>(decimals));
  std::string newInteger = all.substr(0, all.size() - static_cast<size_t>(decimals));
  while (!newInteger.empty() && newInteger[0] == '0') newInteger.erase(newInteger.begin());
  // A negative value that rounds to zero loses its sign: -0.00001 at 4 decimals is .0000.
  const bool anyNonZero = all.find_first_not_of('0') != std::string::npos;
  return std::string(std::signbit(value) && anyNonZero ? "-" : "") + newInteger + "." + newFraction;
}

std::string rightAligned(const std::string& text, int32_t width) {
  if (static_cast<int32_t>(text.size()) > width)
    return std::string(static_cast<size_t>(width), '*');
  return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

TEST(FixedField, ShowsTheExampleTable) {
  struct Case {
    float value;
    const char* field;
  };
  // Seven characters with four decimals hold -9.9999 to 99.9999. The float nearest 99.99995 lies
  // just below it and still fits, while -9.99996 rounds to -10.0000 and needs eight.
  const Case cases[] = {
      {0.0f, "  .0000"},          {0.5f, "  .5000"},     {1.0f, " 1.0000"},
      {0.03125f, "  .0313"},      {0.1f, "  .1000"},     {2.0f / 3.0f, "  .6667"},
      {0.99996f, " 1.0000"},      {0.00004f, "  .0000"}, {0.00005f, "  .0000"},
      {0.00007f, "  .0001"},      {-0.25f, " -.2500"},   {-0.00001f, "  .0000"},
      {99.99995f, "99.9999"},     {100.0f, "*******"},   {0.15625f, "  .1563"},
      {31.0f / 32.0f, "  .9688"}, {-0.0f, "  .0000"},    {2.0f / 15.0f, "  .1333"},
      {13.0f / 15.0f, "  .8667"}, {0.6f, "  .6000"},     {-0.00005f, "  .0000"},
      {-99.99995f, "*******"},    {-9.9999f, "-9.9999"}, {-9.99996f, "*******"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixedField(c.value, 7, 4), c.field) << "value " << c.value;
  }
}

TEST(FixedField, RoundsExactHalvesAwayFromZero) {
  // Odd multiples of 2^-(d+1) lie exactly halfway between two d-decimal values.
  struct Case {
    float value;
    int32_t decimals;
    const char* text;
  };
  const Case cases[] = {
      {0.25f, 1, ".3"},
      {0.75f, 1, ".8"},
      {-0.25f, 1, "-.3"},
      {0.05f, 1, ".1"},  // not a half: the float lies above 0.05
      {2.5f, 1, "2.5"},
      {0.125f, 2, ".13"},
      {0.375f, 2, ".38"},
      {-0.625f, 2, "-.63"},
      {0.0625f, 3, ".063"},
      {0.1875f, 3, ".188"},
      {0.9375f, 3, ".938"},
      {0.03125f, 4, ".0313"},
      {0.15625f, 4, ".1563"},
      {0.96875f, 4, ".9688"},
      {-0.03125f, 4, "-.0313"},
      {0.015625f, 5, ".01563"},
      {0.0078125f, 6, ".007813"},
      {0.00390625f, 7, ".0039063"},
      {1.5f / 256.0f, 8, ".00585938"},
      {0.99999995f, 7, ".9999999"},  // the float below 1, 0.99999994..., is no half
      {9.5f, 1, "9.5"},
      {0.95f, 1, ".9"},  // 0.95f lies below 0.95
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixedField(c.value, 20, c.decimals), rightAligned(c.text, 20))
        << c.value << " at " << c.decimals;
  }
}

TEST(FixedField, MatchesTheExactDecimalExpansionOverManyValues) {
  // The fixed seed repeats the same values on each run, so a failure can be reproduced.
  std::mt19937 generator(20240611);
  std::uniform_int_distribution<uint32_t> anyBits;
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_int_distribution<int32_t> decimalsOf(1, 12);
  for (int32_t round = 0; round < 40000; ++round) {
    float value;
    // Even rounds draw from 0 to 1, the range of probabilities; odd rounds take random bit
    // patterns and so reach tiny, negative and large values.
    if (round % 2 == 0) {
      value = unit(generator);
    } else {
      value = std::bit_cast<float>(anyBits(generator));
      // At 12 decimals a value up to 1e12 in size takes at most 27 characters, sign included.
      if (!std::isfinite(value) || std::fabs(value) > 1e12f) continue;
    }
    const int32_t decimals = decimalsOf(generator);
    ASSERT_EQ(fixedField(value, kMaxFieldWidth, decimals),
              rightAligned(referenceFixedText(value, decimals), kMaxFieldWidth))
        << std::hexfloat << value << " at " << decimals;
  }
}

TEST(FixedField, HandlesTheExtremesOfTheFloatRange) {
  const float smallest = std::bit_cast<float>(0x00000001u);  // 2^-149
  EXPECT_EQ(fixedField(smallest, 32, 31), "." + std::string(31, '0'));
  EXPECT_EQ(fixedField(-smallest, 8, 4), "   .0000");
  EXPECT_EQ(fixedField(1e-30f, 32, 31), rightAligned(referenceFixedText(1e-30f, 31), 32));
  EXPECT_EQ(fixedField(3.0e38f, 32, 4), std::string(32, '*'));
  // 8 digits, the point and 20 decimals make 29 characters, which leaves 3 blanks.
  EXPECT_EQ(fixedField(16777216.0f, 32, 20), std::string(3, ' ') + "16777216.00000000000000000000");
  EXPECT_EQ(fixedField(1e20f, 32, 5), rightAligned(referenceFixedText(1e20f, 5), 32));
  EXPECT_EQ(fixedField(1e30f, 32, 5), std::string(32, '*'));
  EXPECT_EQ(fixedField(16777216.0f, 9, 1), std::string(9, '*'));  // needs 10 characters
  EXPECT_EQ(fixedField(16777216.0f, 10, 1), "16777216.0");
  // Four decimals and the point need 5 characters even without an integer digit.
  EXPECT_EQ(fixedField(0.5f, 2, 4), "**");
  EXPECT_EQ(fixedField(INFINITY, 7, 4), "*******");
  EXPECT_EQ(fixedField(NAN, 7, 4), "*******");
}

TEST(IntegerField, RightAlignsOrFillsWithAsterisks) {
  struct Case {
    int32_t value, width;
    const char* field;
  };
  // The sign takes a place of its own: -10 fills width 3 and -100 overflows it. INT32_MIN needs 11
  // characters, and its magnitude has no int32_t counterpart.
  const Case cases[] = {
      {0, 3, "  0"},
      {125, 3, "125"},
      {-5, 3, " -5"},
      {1190, 3, "***"},
      {999, 3, "999"},
      {9, 2, " 9"},
      {35, 2, "35"},
      {100, 2, "**"},
      {-10, 3, "-10"},
      {-100, 3, "***"},
      {7, 1, "7"},
      {-1, 1, "*"},
      {INT32_MIN, 11, "-2147483648"},
      {INT32_MAX, 11, " 2147483647"},
      {INT32_MIN, 10, "**********"},
      {12345, 12, "       12345"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(integerField(c.value, c.width), c.field) << c.value << " in " << c.width;
  }
}

}  // namespace
}  // namespace vesculan
