/*
 * Evaluates the three curve shapes at the ratio h / range: basicCurve gives the value alone,
 * basicCurvePoint adds the derivative that a gradient-based fit needs, and the formulas of both
 * must be changed together. Neither checks range, which must be positive.
 */
#include "fitting/basic_model_curve.hpp"

#include <cmath>

namespace vesculan {

double basicCurve(BasicModelKind kind, double h, double range) {
  const double ratio = h / range;
  switch (kind) {
    case BasicModelKind::exponential:
      // expm1 keeps the digits that 1 - exp(x) would lose where h is small against range.
      return -std::expm1(-3.0 * ratio);
    case BasicModelKind::gaussian:
      return -std::expm1(-3.0 * ratio * ratio);
    case BasicModelKind::spherical:
      return ratio < 1.0 ? ratio * (1.5 - 0.5 * ratio * ratio) : 1.0;
  }
  return 0.0;
}

CurvePoint basicCurvePoint(BasicModelKind kind, double h, double range) {
  const double ratio = h / range;
  switch (kind) {
    case BasicModelKind::exponential: {
      const double remaining = std::exp(-3.0 * ratio);
      return {1.0 - remaining, -3.0 * ratio / range * remaining};
    }
    case BasicModelKind::gaussian: {
      const double remaining = std::exp(-3.0 * ratio * ratio);
      // At h = range = 10 the slope is -0.6 * e^{-3}, about -0.03: a longer range lowers the
      // curve.
      return {1.0 - remaining, -6.0 * ratio * ratio / range * remaining};
    }
    case BasicModelKind::spherical:
      if (ratio >= 1.0) return {1.0, 0.0};
      return {ratio * (1.5 - 0.5 * ratio * ratio), -1.5 * ratio / range * (1.0 - ratio * ratio)};
  }
  return {0.0, 0.0};
}

}  // namespace vesculan
