#pragma once
// A sum of pair distances that does not depend on the order of its additions.
//
// The engines add the distances of the pairs per lag on several threads, each taking the
// next piece of work when it is free; summed in doubles, the last bits of a lag's distance
// sum would then vary from run to run and with the thread count. Every term added is a whole
// number of pairs times a distance of at least one cell (or a sum of such terms), so it is 0
// or at least 1, and a double of at least 1 is a whole number of units of 2^-52. The sum is
// kept exactly in those units, and only its final value is rounded.

#include <cstdint>

namespace vesculan {

class ExactSum {
 public:
  // term: 0, or at least 1 and below 2^63. Any other term (a negative or NaN one, which only
  // a count whose values fail their checks makes, and such a count is refused) is left out.
  void add(double term) noexcept {
    if (!(term >= 1.0 && term < 0x1p63)) return;
    const uint64_t whole = static_cast<uint64_t>(term);
    const double fraction = term - static_cast<double>(whole);  // exact
    const uint64_t fractionUnits = static_cast<uint64_t>(fraction * kUnitsPerOne);  // exact
    units_ += (static_cast<Units>(whole) << kFractionBits) + fractionUnits;
  }

  void add(const ExactSum& other) noexcept { units_ += other.units_; }

  // The sum, rounded to the nearest double.
  double value() const noexcept { return static_cast<double>(units_) / kUnitsPerOne; }

 private:
  __extension__ typedef unsigned __int128 Units;
  static constexpr int kFractionBits = 52;
  static constexpr double kUnitsPerOne = 4503599627370496.0;  // 2^52
  // A lag's sum is at most its pairs (below 2^55 in the largest grid at the widest lag)
  // times the longest distance (below 2^16 cells): below 2^71, so 2^123 units.
  Units units_ = 0;
};

}  // namespace vesculan
