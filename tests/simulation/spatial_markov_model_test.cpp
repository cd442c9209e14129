/*
 * Checks the rate matrices a SpatialMarkovModel gives along a direction, the transition
 * probabilities that follow from them, and the ways to build a model: from matrices, from JSON and
 * from fitted chains. Expected values come from closed forms, such as a mean length of minus the
 * inverse of the diagonal rate, or from a small cyclic matrix whose reverse differs from it. That
 * matrix matters because a reversible model is its own adjoint and could not show a mix-up of
 * opposite directions. Matrices are flat and stored row by row, and axes are numbered east, north,
 * vertical.
 */
#include "vesculan/spatial_markov_model.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "simulation/reversible_test_model.hpp"
#include "vesculan/error.hpp"

namespace vesculan {
namespace {

using ::testing::HasSubstr;

// A three-class cycle that is not reversible: 1 -> 2 -> 3 -> 1 is likelier than the reverse.
// Its stationary vector is uniform.
const std::vector<double> kCycle = {-1.0, 0.8, 0.2, 0.2, -1.0, 0.8, 0.8, 0.2, -1.0};

// Row i and column j count from 0, while class codes passed to the model count from 1.
double entry(const std::vector<double>& matrix, int K, int i, int j) {
  return matrix[static_cast<size_t>(i) * K + j];
}

// ASSERT_EQ leaves this helper alone, not the calling test, and keeps the loop from reading past
// the shorter vector. A tolerance of 0 asks for equal values.
void expectNear(const std::vector<double>& actual, const std::vector<double>& expected,
                double tolerance) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << i;
}

TEST(SpatialMarkovModel, AlongAnAxisTakesThatAxissRates) {
  const SpatialMarkovModel model = testing::testModel();
  const std::span<const double> east = model.axisRates(PrincipalAxis::east);
  const std::span<const double> north = model.axisRates(PrincipalAxis::north);
  // The vectors have lengths 3 and 0.5 on purpose: the length of the direction must not scale the
  // rates.
  expectNear(model.ratesAlong(std::vector<double>{3, 0}), {east.begin(), east.end()}, 1e-15);
  expectNear(model.ratesAlong(std::vector<double>{0, 0.5}), {north.begin(), north.end()}, 1e-15);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_NEAR(model.meanLength(PrincipalAxis::east, k), testing::kTestEastLengths[k - 1], 1e-9);
    // North rates are twice the east ones, so the mean lengths are half as long.
    EXPECT_NEAR(model.meanLength(PrincipalAxis::north, k), testing::kTestEastLengths[k - 1] / 2,
                1e-9);
  }
}

TEST(SpatialMarkovModel, InterpolatesRatesEllipsoidally) {
  const SpatialMarkovModel model = testing::testModel();
  const int K = model.classCount();
  const std::span<const double> east = model.axisRates(PrincipalAxis::east);
  const std::span<const double> north = model.axisRates(PrincipalAxis::north);
  // The three azimuths lie between north and east, so both cosines are positive and no adjoint
  // enters.
  for (const double azimuth : {10.0, 45.0, 80.0}) {
    const double radians = azimuth * M_PI / 180;
    // Azimuths run clockwise from north, so the sine is the east part and the cosine the north
    // part: azimuth 10 gives about (0.17, 0.98).
    const std::vector<double> cosines = {std::sin(radians), std::cos(radians)};
    const std::vector<double> rates = model.ratesAlong(cosines);
    for (int i = 0; i < K; ++i) {
      double rowSum = 0;
      for (int j = 0; j < K; ++j) {
        rowSum += entry(rates, K, i, j);
        // The diagonal is not interpolated by the formula below. It has to be minus the sum of the
        // other rates in its row, which the row sum checks; a root of squares taken on the
        // diagonals would in general break that.
        if (i == j) continue;
        const double a = cosines[0] * east[i * K + j];
        const double b = cosines[1] * north[i * K + j];
        EXPECT_NEAR(entry(rates, K, i, j), std::sqrt(a * a + b * b), 1e-15);
      }
      EXPECT_NEAR(rowSum, 0, 1e-15);
    }
  }
}

TEST(SpatialMarkovModel, OppositeDirectionsTakeTheAdjoint) {
  // The columns of the matrix sum to 0 as well as its rows, which is why the derived proportions
  // come out as 1/3 each.
  const SpatialMarkovModel model({kCycle}, {}, RateUnit::cell);
  for (double p : model.proportions()) EXPECT_NEAR(p, 1.0 / 3, 1e-12);
  // The adjoint describes the same chain read backwards: its rate from i to j is p_j r_ji / p_i.
  const std::vector<double> adjoint = model.adjoint(kCycle);
  // Uniform proportions: the adjoint is the transpose.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(entry(adjoint, 3, i, j), entry(kCycle, 3, j, i), 1e-15);
  // West is opposite to east. South gives the same matrix because a model with one matrix uses it
  // for north too.
  expectNear(model.ratesAlong(std::vector<double>{-1, 0}), adjoint, 1e-15);
  expectNear(model.ratesAlong(std::vector<double>{0, -2}), adjoint, 1e-15);
  // Reversing twice must give the original back.
  expectNear(model.adjoint(adjoint), kCycle, 1e-15);
  // A reversible model is its own adjoint.
  const SpatialMarkovModel reversible = testing::testModel();
  const std::span<const double> east = reversible.axisRates(PrincipalAxis::east);
  expectNear(reversible.adjoint(east), {east.begin(), east.end()}, 1e-14);
}

// East and north symmetric, the cycle downwards: every axis keeps the uniform proportions.
SpatialMarkovModel layeredCycleModel() {
  // A symmetric matrix with rows summing to 0 has the uniform vector as its stationary one, as the
  // cycle does. Doubling the rates for north does not change that, so the three axes agree and the
  // model is accepted.
  const std::vector<double> symmetric = {-1, 0.5, 0.5, 0.5, -1, 0.5, 0.5, 0.5, -1};
  std::vector<double> north = symmetric;
  for (double& rate : north) rate *= 2;
  return SpatialMarkovModel({symmetric, north, kCycle}, {}, RateUnit::cell);
}

TEST(SpatialMarkovModel, TheVerticalAxisPointsDownAndUpTakesItsAdjoint) {
  const SpatialMarkovModel model = layeredCycleModel();
  EXPECT_EQ(model.axisCount(), 3);
  EXPECT_TRUE(model.knowsVertical());
  const std::span<const double> vertical = model.axisRates(PrincipalAxis::vertical);
  // Compared without a tolerance: the model must hand back the rates as they were given.
  EXPECT_EQ(std::vector<double>(vertical.begin(), vertical.end()), kCycle);
  EXPECT_DOUBLE_EQ(model.meanLength(PrincipalAxis::vertical, 2), 1);
  // A positive third cosine points down and takes the vertical rates as they are; a negative one
  // takes their adjoint.
  expectNear(model.ratesAlong(std::vector<double>{0, 0, 4}), kCycle, 1e-15);
  expectNear(model.ratesAlong(std::vector<double>{0, 0, -1}), model.adjoint(kCycle), 1e-15);
  // Two cosines are east and north alone.
  expectNear(model.ratesAlong(std::vector<double>{1, 0}),
             model.ratesAlong(std::vector<double>{1, 0, 0}), 0);
  // Down the cycle 1 -> 2 is likelier than 2 -> 1; up it is the other way round.
  const std::vector<double> down = model.transitionProbabilities(std::vector<double>{0, 0, 1}, 1);
  const std::vector<double> up = model.transitionProbabilities(std::vector<double>{0, 0, -1}, 1);
  EXPECT_GT(entry(down, 3, 0, 1), entry(down, 3, 1, 0));
  // With equal proportions, going up from class 1 to 2 is as likely as going down from 2 to 1. In
  // general the ratio p_2 / p_1 would enter.
  EXPECT_NEAR(entry(up, 3, 0, 1), entry(down, 3, 1, 0), 1e-12);
}

TEST(SpatialMarkovModel, InterpolatesOverAllThreeAxes) {
  const SpatialMarkovModel model = layeredCycleModel();
  const int K = 3;
  // Divided by the length, the parts are 1/3, -2/3 and 2/3. The negative north part calls for the
  // adjoint of the north rates.
  const std::vector<double> cosines = {1, -2, 2};  // length 3
  const std::vector<double> rates = model.ratesAlong(cosines);
  const std::span<const double> east = model.axisRates(PrincipalAxis::east);
  const std::vector<double> south = model.adjoint(model.axisRates(PrincipalAxis::north));
  const std::span<const double> down = model.axisRates(PrincipalAxis::vertical);
  for (int i = 0; i < K; ++i) {
    double rowSum = 0;
    for (int j = 0; j < K; ++j) {
      rowSum += entry(rates, K, i, j);
      if (i == j) continue;
      const double a = east[i * K + j] / 3;
      const double b = 2 * south[i * K + j] / 3;
      const double c = 2 * down[i * K + j] / 3;
      // For classes 1 and 2 the parts are 0.5 / 3, 2 * 1 / 3 and 2 * 0.8 / 3, and the root of
      // their squares is about 0.870.
      EXPECT_NEAR(entry(rates, K, i, j), std::sqrt(a * a + b * b + c * c), 1e-15);
    }
    EXPECT_NEAR(rowSum, 0, 1e-15);
  }
}

TEST(SpatialMarkovModel, AModelOfEastAndNorthKnowsNoVertical) {
  const SpatialMarkovModel flat = testing::testModel();
  EXPECT_FALSE(flat.knowsVertical());
  EXPECT_THROW(flat.axisRates(PrincipalAxis::vertical), Error);
  // A direction with a vertical part is refused when the model has no vertical rates, but a third
  // cosine of 0 is allowed, as it needs none. A single cosine is refused too.
  EXPECT_THROW(flat.ratesAlong(std::vector<double>{1, 0, 0.5}), Error);
  EXPECT_NO_THROW(flat.ratesAlong(std::vector<double>{1, 0, 0}));
  EXPECT_THROW(flat.ratesAlong(std::vector<double>{1}), Error);
  // An isotropic model takes its one matrix along every axis.
  const SpatialMarkovModel isotropic({kCycle}, {}, RateUnit::cell);
  EXPECT_TRUE(isotropic.knowsVertical());
  expectNear(isotropic.ratesAlong(std::vector<double>{0, 0, 1}), kCycle, 1e-15);
}

TEST(SpatialMarkovModel, TransitionProbabilitiesFormASemigroup) {
  const SpatialMarkovModel model = testing::testModel();
  const std::vector<double> direction = {1, 1};
  const std::vector<double> once = model.transitionProbabilities(direction, 3);
  // Two steps of lag 3 must equal one of lag 6, so the matrix for 6 is compared with the square of
  // the matrix for 3.
  const std::vector<double> twice = model.transitionProbabilities(direction, 6);
  const int K = 4;
  for (int i = 0; i < K; ++i) {
    double rowSum = 0;
    for (int j = 0; j < K; ++j) {
      rowSum += entry(once, K, i, j);
      double product = 0;
      for (int m = 0; m < K; ++m) product += entry(once, K, i, m) * entry(once, K, m, j);
      EXPECT_NEAR(entry(twice, K, i, j), product, 1e-12);
    }
    // From any class, the chain must be in one of the classes after the lag, so a row sums to 1.
    EXPECT_NEAR(rowSum, 1, 1e-12);
  }
  // At lag 0 nothing has changed, which gives the identity matrix.
  expectNear(model.transitionProbabilities(direction, 0),
             {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-15);
  // Far away the classes follow the proportions.
  const std::vector<double> far = model.transitionProbabilities(direction, 500);
  for (int i = 0; i < K; ++i)
    for (int j = 0; j < K; ++j)
      EXPECT_NEAR(entry(far, K, i, j), testing::kTestProportions[j], 1e-9);
}

// One model to be refused, written as an aggregate: the initializers below depend on the order of
// these fields.
struct RefusalCase {
  std::string name;
  std::vector<std::vector<double>> rates;
  std::vector<double> proportions;
  std::string named;  // what the refusal names
};

TEST(SpatialMarkovModel, RefusesInvalidModelsNamingTheEntries) {
  const std::vector<double> rates = {-1, 0.5, 0.5, 0.5, -1, 0.5, 0.5, 0.5, -1};
  std::vector<double> badRow = rates;
  // Index 5 is row 2, column 3, so that row sums to 0.5 - 1 + 0.6 = 0.1.
  badRow[5] = 0.6;
  std::vector<double> negative = rates;
  // The third entry is raised to 1.25 so that the row still sums to 0. The sign of r_12 is then
  // the fault to be reported, not the row sum.
  negative[1] = -0.25;
  negative[2] = 1.25;
  // Each case must reach its own message. Proportions (0.5, 0.3, 0.2) give (p R)_1 = -0.5 + 0.15 +
  // 0.1 = -0.25, so they are not stationary. With (0.5, 0.25, 0.25) the balance already fails
  // along east, the axis the message names. In the vertical case the proportions derived from the
  // other axes are uniform, and (p R)_1 = (-1 + 0.5) / 3 = -0.166667.
  const std::vector<RefusalCase> cases = {
      {"a row not summing to 0", {badRow}, {}, "rates of row 2 sum to 0.1"},
      {"a negative rate", {negative}, {}, "isotropic rate r_12 = -0.25 is negative"},
      {"not stationary", {rates}, {0.5, 0.3, 0.2}, "not a stationary vector"},
      {"north not stationary", {rates, kCycle}, {0.5, 0.25, 0.25}, "along east"},
      {"proportions not summing to 1", {rates}, {0.5, 0.5, 0.5}, "sum to 1.5"},
      {"too few proportions", {rates}, {0.5, 0.5}, "2 proportions for 3 classes"},
      {"not square", {{-1, 1, 0}}, {}, "not square"},
      {"axes of other sizes", {rates, {-1, 1, 1, -1}}, {}, "north rate matrix has 4 entries"},
      {"four axes", {rates, rates, rates, rates}, {}, "not 4"},
      {"a vertical row not summing to 0", {rates, rates, badRow}, {}, "vertical rates of row 2"},
      {"a negative vertical rate", {rates, rates, negative}, {}, "vertical rate r_12 = -0.25"},
      {"vertical not stationary",
       {rates, rates, {-1, 1, 0, 0.5, -1, 0.5, 0, 1, -1}},
       {},
       "(p R)_1 = -0.166667 along vertical"},
      {"vertical of another size", {rates, rates, {-1, 1, 1, -1}}, {}, "vertical rate matrix"},
  };
  for (const RefusalCase& c : cases) {
    try {
      SpatialMarkovModel(c.rates, c.proportions, RateUnit::cell);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), ErrorCode::modelInvalid) << c.name;
      // The text is matched in part, so wording around the named entry may change without breaking
      // the test.
      EXPECT_THAT(error.what(), HasSubstr(c.named)) << c.name;
    }
  }
  // Within the tolerances the model is accepted.
  std::vector<double> nearlyZero = rates;
  // Row 1 now sums to 1e-11 instead of 0, the size of error that rounding can leave in rates.
  nearlyZero[0] += 1e-11;
  EXPECT_NO_THROW(SpatialMarkovModel({nearlyZero}, {}, RateUnit::cell));
}

TEST(SpatialMarkovModel, JsonRoundTripKeepsEveryValue) {
  // The three models cover two, one and three axes and both units, so the forms the JSON can take
  // are all written and read.
  const std::vector<SpatialMarkovModel> models = {
      testing::testModel(), SpatialMarkovModel({kCycle}, {}, RateUnit::mapUnit),
      layeredCycleModel()};
  for (const SpatialMarkovModel& model : models) {
    const SpatialMarkovModel back = SpatialMarkovModel::fromJson(model.toJson());
    EXPECT_EQ(back.unit(), model.unit());
    EXPECT_EQ(back.axisCount(), model.axisCount());
    for (int index = 0; index < model.axisCount(); ++index) {
      const auto axis = static_cast<PrincipalAxis>(index);
      const std::span<const double> a = model.axisRates(axis);
      const std::span<const double> b = back.axisRates(axis);
      // Equality without a tolerance: the text must carry enough digits to restore each double
      // exactly.
      EXPECT_EQ(std::vector<double>(a.begin(), a.end()), std::vector<double>(b.begin(), b.end()));
    }
    const std::span<const double> p = model.proportions();
    const std::span<const double> q = back.proportions();
    EXPECT_EQ(std::vector<double>(p.begin(), p.end()), std::vector<double>(q.begin(), q.end()));
    // Only a model with vertical rates names the vertical axis.
    EXPECT_EQ(model.toJson().find("vertical") != std::string::npos, model.axisCount() == 3);
  }
  // The process number in the name keeps test processes running at the same time from writing the
  // same file.
  const auto file = std::filesystem::temp_directory_path() /
                    ("spatial_model_" + std::to_string(::getpid()) + ".json");
  models[0].writeJson(file);
  EXPECT_EQ(SpatialMarkovModel::readJson(file).toJson(), models[0].toJson());
  std::filesystem::remove(file);
  // The file has just been removed, so this checks that reading a missing file throws.
  EXPECT_THROW(SpatialMarkovModel::readJson(file), Error);
}

TEST(SpatialMarkovModel, ReadsMarkovFitFiles) {
  const std::string east = "[[-0.5, 0.5], [0.5, -0.5]]";
  const std::string north = "[[-1, 1], [1, -1]]";
  // Builds the JSON of one fit. The optional per-unit matrix has rates ten times smaller than the
  // east matrix, which makes it visible below which of the two was read.
  auto fit = [](double azimuth, const std::string& rates, bool perUnit) {
    std::string text = "{\"direction\": {\"azimuth\": " + std::to_string(azimuth) +
                       ", \"tolerance\": 22.5}, \"rate_matrix\": " + rates +
                       ", \"proportions\": [0.5, 0.5]";
    if (perUnit) text += ", \"rate_matrix_per_unit\": [[-0.05, 0.05], [0.05, -0.05]]";
    return text + "}";
  };
  // North comes before east here, so the axes must be found by azimuth and not by position. The
  // fit at 45 degrees belongs to neither axis and is left out.
  const SpatialMarkovModel two = SpatialMarkovModel::fromJson(
      "{\"model\": \"markov\", \"fits\": [" + fit(0, north, false) + ", " + fit(90, east, false) +
      ", " + fit(45, north, false) + "]}");
  EXPECT_EQ(two.axisCount(), 2);
  EXPECT_EQ(two.unit(), RateUnit::cell);
  // 1 / 0.5 = 2 cells along east and 1 / 1 = 1 along north.
  EXPECT_DOUBLE_EQ(two.meanLength(PrincipalAxis::east, 1), 2);
  EXPECT_DOUBLE_EQ(two.meanLength(PrincipalAxis::north, 1), 1);

  std::string single = fit(30, east, true);
  // Inserting after the opening brace adds the model key to a fit that stands alone, without a
  // list of fits.
  single.insert(1, "\"model\": \"markov\", ");
  const SpatialMarkovModel one = SpatialMarkovModel::fromJson(single);
  // A single fit serves all directions, whatever its azimuth.
  EXPECT_TRUE(one.isotropic());
  EXPECT_EQ(one.unit(), RateUnit::mapUnit);
  // 1 / 0.05 = 20 map units: the per-unit matrix is preferred where there is one. The matrix per
  // cell would have given 2.
  EXPECT_DOUBLE_EQ(one.meanLength(PrincipalAxis::north, 2), 20);

  try {
    SpatialMarkovModel::fromJson("{\"model\": \"markov\", \"fits\": [" + fit(0, north, false) +
                                 ", " + fit(45, east, false) + "]}");
    ADD_FAILURE() << "accepted fits without an east one";
  } catch (const Error& error) {
    EXPECT_THAT(error.what(), HasSubstr("azimuth 90"));
  }
  try {
    SpatialMarkovModel::fromJson("{\"model\": \"markov\", \"rate_matrix\": [1, }", "fit.json");
    ADD_FAILURE() << "accepted broken JSON";
  } catch (const Error& error) {
    // The stray closing brace is at byte 39 counted from 0. The second argument of fromJson is the
    // name put before the message.
    EXPECT_THAT(error.what(), HasSubstr("fit.json: not valid JSON at byte 39"));
  }
}

TEST(SpatialMarkovModel, ReadsTheVerticalFitOfAFitFile) {
  // Directions of 3-D input: cones named by azimuth and dip, or by their names.
  auto fit = [](const std::string& direction, double rate) {
    const std::string r = std::to_string(rate);
    return "{\"direction\": " + direction + ", \"rate_matrix\": [[-" + r + ", " + r + "], [" +
           r + ", -" + r + "]], \"proportions\": [0.5, 0.5]}";
  };
  struct Case {
    std::string name;
    std::vector<std::string> fits;
    int axes;
    std::vector<double> lengths;  // east, north, vertical
  };
  // The order of the fits varies, and several of them share azimuth 0, so a fit must be told apart
  // by its dip or label. In the first case rates 2, 0.25 and 0.5 give vertical 0.5, east 4 and
  // north 2. A horizontal fit serves both east and north. In the last case the cone dipping 30
  // degrees has rate 1; taken for north it would give length 1 instead of 2.
  const std::vector<Case> cases = {
      {"cones by dip",
       {fit("{\"azimuth\": 0, \"dip\": 90, \"tolerance\": 5}", 2),
        fit("{\"azimuth\": 90, \"dip\": 0, \"tolerance\": 5}", 0.25),
        fit("{\"azimuth\": 0, \"dip\": 0, \"tolerance\": 5}", 0.5)},
       3,
       {4, 2, 0.5}},
      {"named",
       {fit("{\"azimuth\": 90, \"tolerance\": 5}", 0.25), fit("\"vertical\"", 1),
        fit("{\"azimuth\": 0, \"tolerance\": 5}", 0.5)},
       3,
       {4, 2, 1}},
      {"horizontal and vertical",
       {fit("{\"label\": \"horizontal\", \"azimuth\": 0, \"tolerance\": 5}", 0.1),
        fit("{\"label\": \"vertical\", \"azimuth\": 0, \"tolerance\": 5}", 1)},
       3,
       {10, 10, 1}},
      {"a dipping cone is no axis",
       {fit("{\"azimuth\": 90, \"tolerance\": 5}", 0.25),
        fit("{\"azimuth\": 0, \"dip\": 30, \"tolerance\": 5}", 1),
        fit("{\"azimuth\": 0, \"tolerance\": 5}", 0.5)},
       2,
       {4, 2}},
  };
  for (const Case& c : cases) {
    std::string list;
    for (const std::string& each : c.fits) list += (list.empty() ? "" : ", ") + each;
    const SpatialMarkovModel model =
        SpatialMarkovModel::fromJson("{\"model\": \"markov\", \"fits\": [" + list + "]}");
    // Stops the test on a wrong number of axes, before mean lengths are asked for along an axis
    // the model may not have.
    ASSERT_EQ(model.axisCount(), c.axes) << c.name;
    for (size_t a = 0; a < c.lengths.size(); ++a)
      EXPECT_DOUBLE_EQ(model.meanLength(static_cast<PrincipalAxis>(a), 1), c.lengths[a])
          << c.name << " axis " << a;
  }
}

TEST(SpatialMarkovModel, FromFitsNamesTheAxesByAzimuth) {
  const MarkovChainModel east(2, {-0.25, 0.25, 0.25, -0.25}, {});
  const MarkovChainModel north(2, {-0.5, 0.5, 0.5, -0.5}, {});
  const SpatialMarkovModel model =
      SpatialMarkovModel::fromFits({{{0, 10}, north}, {{90, 10}, east}}, {}, 2.0);
  EXPECT_EQ(model.unit(), RateUnit::mapUnit);
  EXPECT_DOUBLE_EQ(model.meanLength(PrincipalAxis::east, 1), 8);
  EXPECT_DOUBLE_EQ(model.meanLength(PrincipalAxis::north, 2), 4);
  // Two fits need one at azimuth 90; a fit at 30 degrees is not taken for east. On its own, the
  // same direction is accepted as an isotropic model.
  EXPECT_THROW(SpatialMarkovModel::fromFits({{{0, 10}, north}, {{30, 10}, east}}), Error);
  EXPECT_TRUE(SpatialMarkovModel::fromFits({{{30, 10}, east}}).isotropic());
}

TEST(SpatialMarkovModel, FromFitsNamesTheVerticalAxisByTheVerticalFit) {
  const MarkovChainModel east(2, {-0.25, 0.25, 0.25, -0.25}, {});
  const MarkovChainModel north(2, {-0.5, 0.5, 0.5, -0.5}, {});
  const MarkovChainModel down(2, {-2, 2, 2, -2}, {});
  // The vertical cone lies at azimuth 0 too: it must not be taken for north.
  const SpatialMarkovModel cones = SpatialMarkovModel::fromFits(
      {{verticalDirection(5), down},
       {coneDirection(90, 0, 5), east},
       {coneDirection(0, 0, 5), north}});
  ASSERT_EQ(cones.axisCount(), 3);
  EXPECT_DOUBLE_EQ(cones.meanLength(PrincipalAxis::east, 1), 4);
  EXPECT_DOUBLE_EQ(cones.meanLength(PrincipalAxis::north, 1), 2);
  EXPECT_DOUBLE_EQ(cones.meanLength(PrincipalAxis::vertical, 1), 0.5);
  // The horizontal fit supplies both east and north, which is why the north length below is 4, the
  // same as east. A cone with dip 90 counts as vertical just as verticalDirection() does.
  const SpatialMarkovModel layered = SpatialMarkovModel::fromFits(
      {{horizontalDirection(5), east}, {coneDirection(0, 90, 5), down}});
  ASSERT_EQ(layered.axisCount(), 3);
  EXPECT_DOUBLE_EQ(layered.meanLength(PrincipalAxis::north, 1), 4);
  EXPECT_DOUBLE_EQ(layered.meanLength(PrincipalAxis::vertical, 1), 0.5);
  // Without the horizontal axes a vertical fit is not enough.
  EXPECT_THROW(SpatialMarkovModel::fromFits({{verticalDirection(5), down}, {{30, 10}, east}}),
               Error);
}

}  // namespace
}  // namespace vesculan
