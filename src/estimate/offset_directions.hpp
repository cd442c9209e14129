#pragma once
// Which directions a real offset between two points or voxels belongs to.
//
// 2-D offsets (east, north) follow the sectors of direction_sectors.hpp. 3-D offsets
// (east, north, up) follow the cones, the vertical cone and the horizontal plane of
// DirectionKind; a direction of tolerance 180 holds every offset.

#include <cstdint>
#include <span>
#include <vector>

#include "estimate/direction_sectors.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan {

class OffsetDirections {
 public:
  // directions checked (checkedSpatialDirections); dimensions 2 or 3.
  OffsetDirections(std::span<const Direction> directions, int32_t dimensions);

  int32_t directionCount() const noexcept { return static_cast<int32_t>(shapes_.size()); }
  // Whether the offset, not 0 and of length distance, lies in the direction.
  bool contains(int32_t direction, double east, double north, double up,
                double distance) const noexcept;
  // Bit d set for each direction d (of the first 64) that holds the offset.
  uint64_t members(double east, double north, double up, double distance) const noexcept;
  // members of the offset (forward) and of its opposite (backward).
  void membersBothWays(double east, double north, double up, double distance, uint64_t& forward,
                       uint64_t& backward) const noexcept;
  // Every direction holds every offset.
  bool allWhole() const noexcept;

 private:
  struct Shape {
    DirectionKind kind = DirectionKind::sector;
    bool whole = false;
    double limit = 0;        // the tolerance in degrees with its slack
    double axis[3] = {0, 0, 0};  // a cone's unit vector (east, north, up)
  };

  DirectionSectors sectors_;
  std::vector<Shape> shapes_;
  int32_t dimensions_;
};

// The directions of a count of 2-D or 3-D input checked and normalised: sectors for 2-D
// input (as estimate takes them), cones, vertical, horizontal and whole circles for 3-D
// input; tolerances above 0 and at most 90, or 180. Empty: one whole circle. Throws Error
// 6609 for any other.
std::vector<Direction> checkedSpatialDirections(std::span<const Direction> directions,
                                                int32_t dimensions);

}  // namespace vesculan
