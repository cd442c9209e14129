/*
 * Translates the Python layer's direction tuples and names into the library's Direction and
 * HolePairs values, and a Direction back into a tuple; a name it does not know is thrown as a
 * Python ValueError.
 */
#include "spatial_arguments.hpp"

namespace vesculan::python {

namespace py = pybind11;

std::vector<Direction> directionsOf(const std::vector<DirectionTuple>& tuples) {
  std::vector<Direction> directions;
  for (const auto& [kind, azimuth, dip, tolerance] : tuples) {
    // A sector takes only azimuth and tolerance, vertical and horizontal only the tolerance; the
    // tuple's other numbers are dropped unchecked, so ("vertical", 30, 10, 5) gives the same
    // direction as ("vertical", 0, 0, 5).
    if (kind == "sector") {
      directions.push_back(Direction{azimuth, tolerance});
    } else if (kind == "cone") {
      directions.push_back(coneDirection(azimuth, dip, tolerance));
    } else if (kind == "vertical") {
      directions.push_back(verticalDirection(tolerance));
    } else if (kind == "horizontal") {
      directions.push_back(horizontalDirection(tolerance));
    } else {
      throw py::value_error("no kind of direction named '" + kind + "'");
    }
  }
  return directions;
}

DirectionTuple tupleOf(const Direction& direction) {
  switch (direction.kind) {
    case DirectionKind::cone: return {"cone", direction.azimuth, direction.dip, direction.tolerance};
    case DirectionKind::vertical:
      return {"vertical", direction.azimuth, direction.dip, direction.tolerance};
    case DirectionKind::horizontal:
      return {"horizontal", direction.azimuth, direction.dip, direction.tolerance};
    // A sector has no dip of its own, so 0 is handed back whatever the field holds.
    default: return {"sector", direction.azimuth, 0.0, direction.tolerance};
  }
}

HolePairs holePairsNamed(const std::string& name) {
  if (name == "all") return HolePairs::all;
  if (name == "within") return HolePairs::within;
  if (name == "between") return HolePairs::between;
  throw py::value_error("hole_pairs must be 'all', 'within' or 'between', not '" + name + "'");
}

}  // namespace vesculan::python
