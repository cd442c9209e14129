/*
 * Compares CosineTransform with FFTW's own real-to-real transform over several lengths and batch
 * sizes, then checks the lengths picked by the smooth-length helpers. The expected values are
 * computed from copies before apply runs, because it overwrites its input. Plans are made under
 * fftwPlannerLock, since FFTW's planner is not thread-safe, and the lock must be free again before
 * an FftwPlan is destroyed.
 */
#include "estimate/cosine_transform.hpp"

#include <cmath>
#include <mutex>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "estimate/fftw_resources.hpp"
#include "estimate/transform_size.hpp"

namespace vesculan {
namespace {

// FFTW's own REDFT00 of length + 1 points, the definition the engine's transform follows.
std::vector<double> referenceCosineTransform(const std::vector<double>& input) {
  const int points = static_cast<int>(input.size());
  FftwArray values(input.size());
  std::copy(input.begin(), input.end(), values.data());
  FftwPlan plan;  // destroyed after the lock is released (destroying takes it too)
  {
    std::lock_guard<std::mutex> lock(fftwPlannerLock());
    // FFTW_ESTIMATE plans without touching the array, so the input copied in above survives; a
    // measuring flag would overwrite it. The transform runs in place.
    plan = FftwPlan(fftw_plan_r2r_1d(points, values.data(), values.data(), FFTW_REDFT00,
                                     FFTW_ESTIMATE));
  }
  fftw_execute(plan.get());
  return std::vector<double>(values.data(), values.data() + points);
}

TEST(CosineTransform, EqualsTheLibrarysRedft00ForEvenLengthsAndPartialBatches) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> count(0, 1000);
  for (int32_t length : {2, 4, 6, 8, 10, 30, 98, 210, 3000}) {
    for (int32_t batch : {1, 3, 8}) {
      const int64_t stride = length + 5;  // sequences apart by more than their length
      std::vector<double> values(static_cast<size_t>(stride * batch));
      for (double& value : values) value = count(random);
      // Both the constructor and apply get this array. Declared before the transform, it also
      // outlives it.
      FftwArray work(CosineTransform::workDoubles(length, batch));
      std::unique_ptr<CosineTransform> transform;
      {
        std::lock_guard<std::mutex> lock(fftwPlannerLock());
        transform = std::make_unique<CosineTransform>(length, batch, work.data());
      }
      // Batches of 3 and 8 are run with 2 and 7 sequences; a batch of 1 can't be made smaller and
      // runs full.
      const int32_t used = batch == 1 ? 1 : batch - 1;  // a partial batch
      std::vector<std::vector<double>> expected;
      for (int32_t sequence = 0; sequence < used; ++sequence) {
        const double* first = values.data() + sequence * stride;
        expected.push_back(referenceCosineTransform(std::vector<double>(first, first + length + 1)));
      }
      const std::vector<double> before = values;
      transform->apply(values.data(), stride, used, work.data());
      for (int32_t sequence = 0; sequence < used; ++sequence) {
        for (int32_t k = 0; k <= length; ++k) {
          const double want = expected[static_cast<size_t>(sequence)][static_cast<size_t>(k)];
          // The tolerance grows with the length and the size of the value: at length 3000 a wanted
          // 0 may be off by 3e-6.
          ASSERT_NEAR(values[static_cast<size_t>(sequence * stride + k)], want,
                      1e-9 * (1.0 + std::fabs(want)) * length)
              << "length " << length << ", sequence " << sequence << ", k " << k;
        }
        // Values between the sequences are left alone.
        for (int64_t gap = length + 1; gap < stride; ++gap) {
          ASSERT_EQ(values[static_cast<size_t>(sequence * stride + gap)],
                    before[static_cast<size_t>(sequence * stride + gap)]);
        }
      }
    }
  }
}

// For example, 11 is prime and goes to 12 = 2^2 * 3, and 2999 goes to 3000 = 2^3 * 3 * 5^3. The
// even variant turns 1 into 2 and 13 into 14 = 2 * 7, while a length that already fits, such as
// 3000, is returned unchanged.
TEST(TransformSize, SmoothLengthsHaveOnlyFactorsUpToSeven) {
  EXPECT_EQ(smoothLengthAtLeast(1), 1);
  EXPECT_EQ(smoothLengthAtLeast(11), 12);
  EXPECT_EQ(smoothLengthAtLeast(2999), 3000);
  EXPECT_EQ(smoothLengthAtLeast(1999), 2000);
  EXPECT_EQ(smoothEvenLengthAtLeast(1), 2);
  EXPECT_EQ(smoothEvenLengthAtLeast(3), 4);
  EXPECT_EQ(smoothEvenLengthAtLeast(13), 14);
  EXPECT_EQ(smoothEvenLengthAtLeast(3000), 3000);
  EXPECT_EQ(smoothEvenLengthAtLeast(2999), 3000);
}

}  // namespace
}  // namespace vesculan
