/*
 * Builds direction values without checking any angle; the vertical and horizontal kinds fix the
 * azimuth at 0 and the dip at 90 or 0.
 */
#include "vesculan/transiograms.hpp"

namespace vesculan {

Direction coneDirection(double azimuth, double dip, double tolerance) {
  return Direction{azimuth, tolerance, dip, DirectionKind::cone};
}

Direction verticalDirection(double tolerance) {
  return Direction{0.0, tolerance, 90.0, DirectionKind::vertical};
}

Direction horizontalDirection(double tolerance) {
  return Direction{0.0, tolerance, 0.0, DirectionKind::horizontal};
}

}  // namespace vesculan
