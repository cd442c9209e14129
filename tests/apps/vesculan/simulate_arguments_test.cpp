// The command line of vesculan simulate: the shapes of maps and 3-D grids, and what it refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_failure.hpp"
#include "simulate_arguments.hpp"

namespace vesculan::cli {
namespace {

// Adds the model and the output folder so that a test lists only the options it is about. A
// refused command line throws instead of returning, which fails the calling test.
SimulateArguments parsed(std::vector<std::string> options) {
  options.insert(options.end(), {"--model", "fit.json", "--output", "out"});
  SimulateArguments arguments;
  EXPECT_TRUE(parseSimulateArguments(options, arguments));
  return arguments;
}

// Two numbers make a map and leave layers at 0; a third makes a grid of layers. Values are given
// both as the next argument and after an equals sign.
TEST(VesculanSimulateArguments, TakesAMapShapeOrAGridOfLayers) {
  const SimulateArguments map = parsed({"--shape", "30,20", "--cell-size", "5"});
  EXPECT_EQ(map.columns, 30);
  EXPECT_EQ(map.rows, 20);
  EXPECT_EQ(map.layers, 0);
  EXPECT_EQ(map.cellSize, 5);
  EXPECT_FALSE(map.layerThickness);
  EXPECT_FALSE(map.origin);

  const SimulateArguments grid = parsed({"--shape", "30,20,7", "--layer-thickness=0.25",
                                         "--origin", "-100.5,2e3,-40"});
  EXPECT_EQ(grid.columns, 30);
  EXPECT_EQ(grid.rows, 20);
  EXPECT_EQ(grid.layers, 7);
  EXPECT_EQ(grid.layerThickness, 0.25);
  ASSERT_TRUE(grid.origin);
  // The leading minus belongs to the value and does not start an option, and 2e3 reads as 2000.
  EXPECT_EQ(*grid.origin, (std::array<double, 3>{-100.5, 2000, -40}));

  // The map was parsed without this option and so holds the default, while a typed 0 must be kept
  // as 0.
  EXPECT_EQ(map.proportionCorrection, kDefaultProportionCorrection);
  EXPECT_EQ(parsed({"--shape", "3,2", "--proportion-correction", "0"}).proportionCorrection, 0);
  EXPECT_EQ(parsed({"--shape", "3,2", "--proportion-correction=2.5"}).proportionCorrection, 2.5);
}

// A layer thickness or an origin is refused beside a two-number shape even when its own value is
// sound.
TEST(VesculanSimulateArguments, RefusesShapesAndPlacesItCannotRead) {
  const std::vector<std::vector<std::string>> refused = {
      {"--shape", "30"},
      {"--shape", "30,20,7,2"},
      {"--shape", "30,20,0"},
      {"--shape", "30,,7"},
      {"--shape", "30,20,7", "--layer-thickness", "0"},
      {"--shape", "30,20,7", "--layer-thickness", "-1"},
      {"--shape", "30,20,7", "--origin", "1,2"},
      {"--shape", "30,20,7", "--origin", "1,2,3,4"},
      {"--shape", "30,20,7", "--origin", "1,x,3"},
      {"--shape", "30,20", "--layer-thickness", "2"},
      {"--shape", "30,20", "--origin", "0,0,0"},
      {"--shape", "30,20", "--proportion-correction", "-1"},
      {"--shape", "30,20", "--proportion-correction", "11"},
      {"--shape", "30,20", "--proportion-correction", "x"},
  };
  for (std::vector<std::string> options : refused) {
    // Taken before the options below are appended: afterwards a case with --shape alone would have
    // more than two entries and show fit.json as its second value.
    const std::string shown = options[1] + (options.size() > 2 ? " " + options[3] : "");
    options.insert(options.end(), {"--model", "fit.json", "--output", "out"});
    SimulateArguments arguments;
    EXPECT_THROW(parseSimulateArguments(options, arguments), UsageFailure) << shown;
  }
}

}  // namespace
}  // namespace vesculan::cli
