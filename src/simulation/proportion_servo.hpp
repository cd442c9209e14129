#pragma once
// The servosystem of sequential indicator simulation (Deutsch and Journel 1998), in a
// multiplicative form: each draw's class weights are multiplied by (p_k / q_k)^strength,
// q_k the share of class k among the cells of the realization known or drawn so far, so
// that the realization's proportions are drawn back towards the model's. A multiplier never
// turns a weight of 0 into one above 0: transitions the model forbids stay forbidden.

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace vesculan {

class ProportionServo {
 public:
  // The shares q_k start from the known cells, with the proportions weighing in as so many
  // cells more, so that the first draws are not pushed about by a handful of cells.
  ProportionServo(std::span<const float> proportions, std::span<const uint8_t> known,
                  double strength)
      : strength_(strength),
        proportions_(proportions.begin(), proportions.end()),
        tally_(proportions.size(), 0),
        factors_(proportions.size(), 1.0) {
    for (const uint8_t code : known)
      if (code != 0) add(code - 1);
    refresh();
  }

  // The multipliers of the class weights.
  const std::vector<double>& factors() const noexcept { return factors_; }

  // Counts a drawn class (0-based); the multipliers follow every so many cells.
  void add(int k) noexcept {
    ++tally_[static_cast<size_t>(k)];
    if ((++tallied_ & (kCellsPerRefresh - 1)) == 0) refresh();
  }

 private:
  static constexpr double kProportionsAsCells = 200;
  static constexpr int64_t kCellsPerRefresh = 256;

  void refresh() noexcept {
    for (size_t k = 0; k < factors_.size(); ++k) {
      const double p = proportions_[k];
      const double share = (static_cast<double>(tally_[k]) + kProportionsAsCells * p) /
                           (static_cast<double>(tallied_) + kProportionsAsCells);
      factors_[k] = p > 0 ? std::pow(p / share, strength_) : 1.0;
    }
  }

  double strength_;
  std::vector<double> proportions_;
  std::vector<int64_t> tally_;
  int64_t tallied_ = 0;
  std::vector<double> factors_;
};

}  // namespace vesculan
