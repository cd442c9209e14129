#pragma once
// A spatial Markov chain model of K classes: the class proportions and one rate matrix per
// principal axis (east and north on a map, and vertical in a 3-D grid; one matrix for an
// isotropic model). The vertical axis points down, towards deeper layers: its rates give the
// classes at a depth h below a cell. Along a direction e with cosines e_a on the axes, the
// rates are interpolated ellipsoidally,
//   r_jk(e) = sqrt(sum_a (e_a r^a_jk)^2)  (j != k), each row summing to 0,
// and the transition probabilities over a distance h are T_e(h) = exp(R_e h). Along the
// opposite of an axis (a negative cosine: west, south, up) the axis's rates are replaced by
// their adjoint diag(p)^-1 (R^a)^T diag(p), which equals R^a for a reversible model
// (p_j r_jk = p_k r_kj).
//
// Classes are numbered 1..classCount; matrices are row by row (K x K). Rates are per map
// unit or per cell width, as unit() says. Every failure is thrown as vesculan::Error.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vesculan/models.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan {

enum class RateUnit { cell, mapUnit };

// The principal axes of a model, in the order of their cosines; vertical points down.
enum class PrincipalAxis { east = 0, north = 1, vertical = 2 };
inline constexpr int kLargestAxisCount = 3;

// "east", "north" and "vertical".
const char* principalAxisName(PrincipalAxis axis);

// "cell" and "map_unit".
const char* rateUnitName(RateUnit unit);

class SpatialMarkovModel {
 public:
  // axisRates: one K x K rate matrix (isotropic), or one per axis: east and north, or east,
  // north and vertical; proportions: the stationary vector of the first axis's rates when
  // empty. Refuses (Error 6618, modelInvalid, naming
  // the offending entries) a row not summing to 0 within 1e-9 max|r_ii|, a negative or
  // non-finite off-diagonal rate, and proportions that are not a stationary vector of every
  // axis's rates within 1e-6 max|r_ii|, that are negative or do not sum to 1.
  SpatialMarkovModel(std::vector<std::vector<double>> axisRates, std::vector<double> proportions,
                     RateUnit unit);

  // The model of Markov chains fitted along several directions of one result, sharing the
  // proportions: the fits at azimuth 90 and 0 (sectors, or cones of dip 0) name the east and
  // north axes, or a horizontal fit names both; a vertical fit (or a cone of dip 90) names the
  // vertical axis. A single fit of any direction is an isotropic model. Proportions empty:
  // those the first horizontal fit implies. The fits' rates are per cell width; with a cell
  // size they become per map unit.
  static SpatialMarkovModel fromFits(
      const std::vector<std::pair<Direction, MarkovChainModel>>& fits,
      std::vector<double> proportions = {}, std::optional<double> cellSize = std::nullopt);

  // The model of a JSON text: this class's own layout (toJson) or a Markov fit file of the
  // command vesculan (one fit, or "fits" of several directions); name is the text's name in
  // the messages. The per-unit rates of a fit file are taken where it has them. A text that
  // is not such a model is refused with Error 6618 (modelInvalid); readJson refuses a file
  // it cannot open or read with the file's error.
  static SpatialMarkovModel fromJson(std::string_view text, std::string_view name = "model");
  static SpatialMarkovModel readJson(const std::filesystem::path& path);
  std::string toJson() const;
  // Writes toJson() to path. Throws Error for a file that cannot be written.
  void writeJson(const std::filesystem::path& path) const;

  int classCount() const noexcept { return classCount_; }
  // 1 for an isotropic model, else one per principal axis (2 or 3).
  int axisCount() const noexcept { return static_cast<int>(axisRates_.size()); }
  bool isotropic() const noexcept { return axisRates_.size() == 1; }
  // Whether the rates along the vertical axis are known: an isotropic model or one with a
  // vertical matrix.
  bool knowsVertical() const noexcept { return axisRates_.size() != 2; }
  RateUnit unit() const noexcept { return unit_; }
  std::span<const double> proportions() const noexcept { return proportions_; }
  // The rates along the axis (the isotropic matrix for every axis of an isotropic model).
  // Throws Error for the vertical axis of a model of east and north alone.
  std::span<const double> axisRates(PrincipalAxis axis) const;
  double meanLength(PrincipalAxis axis, int classCode) const;  // -1 / r_kk

  // The rates along the direction of the cosines (east, north) or (east, north, down), which
  // need not have unit length: they are normalised. Throws Error for a zero vector and for a
  // vertical cosine other than 0 where the model does not know the vertical.
  std::vector<double> ratesAlong(std::span<const double> cosines) const;
  // T_e(h) = exp(R_e h), row by row; h in the model's unit.
  std::vector<double> transitionProbabilities(std::span<const double> cosines, double h) const;
  // The adjoint diag(p)^-1 R^T diag(p) of a rate matrix under the model's proportions.
  std::vector<double> adjoint(std::span<const double> rates) const;

 private:
  int classCount_ = 0;
  std::vector<std::vector<double>> axisRates_;
  std::vector<double> proportions_;
  RateUnit unit_ = RateUnit::cell;
};

}  // namespace vesculan
