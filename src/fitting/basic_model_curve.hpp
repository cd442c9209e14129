#pragma once
// The curves of the basic models, rising from 0 at h = 0 to the sill 1, with practical
// range a: exponential 1 - e^{-3h/a} and Gaussian 1 - e^{-3h^2/a^2} (both 95 % at a),
// spherical 1.5 h/a - 0.5 (h/a)^3 below a and 1 from a on.

#include "vesculan/models.hpp"

namespace vesculan {

double basicCurve(BasicModelKind kind, double h, double range);

struct CurvePoint {
  double value;       // basicCurve
  double rangeSlope;  // d basicCurve / d range
};

// The curve and its slope in the range at (h, range), from one exponential.
CurvePoint basicCurvePoint(BasicModelKind kind, double h, double range);

}  // namespace vesculan
