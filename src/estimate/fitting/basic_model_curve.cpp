/*
 * Evaluates three unit-sill curves and their derivatives by range, for a nonzero range.
 */
#include "estimate/fitting/basic_model_curve.hpp"

#include <cmath>

namespace vesculan {

double basicCurve(BasicModelKind kind, double h, double range) {
  const double ratio = h / range;
  switch (kind) {
    case BasicModelKind::exponential:
      // expm1 keeps its digits at small h, where 1 - exp would cancel; at h = range the curve
      // reaches about 0.95.
      return -std::expm1(-3.0 * ratio);
    case BasicModelKind::gaussian:
      return -std::expm1(-3.0 * ratio * ratio);
    case BasicModelKind::spherical:
      return ratio < 1.0 ? ratio * (1.5 - 0.5 * ratio * ratio) : 1.0;
  }
  return 0.0;
}

double basicCurveRangeSlope(BasicModelKind kind, double h, double range) {
  const double ratio = h / range;
  switch (kind) {
    case BasicModelKind::exponential:
      return -3.0 * ratio / range * std::exp(-3.0 * ratio);
    case BasicModelKind::gaussian:
      return -6.0 * ratio * ratio / range * std::exp(-3.0 * ratio * ratio);
    case BasicModelKind::spherical:
      // Falls to 0 as ratio nears 1, so the slope has no jump there.
      return ratio < 1.0 ? -1.5 * ratio / range * (1.0 - ratio * ratio) : 0.0;
  }
  return 0.0;
}

}  // namespace vesculan
