#pragma once
// The DCT-I (FFTW's REDFT00) of length + 1 points through a real FFT of length points:
//   Y(k) = x(0) + (-1)^k x(N) + 2 sum_{j=1}^{N-1} x(j) cos(pi j k / N),  N = length.
// The input is folded into N points (sums and sine-weighted differences of x(j) and
// x(N - j)), transformed by FFTW's real-to-complex codelets, and the even outputs are the
// real parts, the odd ones a running sum of the imaginary parts. About twice as fast as
// FFTW's own REDFT00, whose codelets are not vectorised. Its rounding errors are larger
// than REDFT00's (on a 3000 x 3000 grid, counts come out up to 3.4e-6 from a whole number
// instead of 1.5e-8), still five orders of magnitude inside the engine's check.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "estimate/fftw_resources.hpp"

namespace vesculan {

class CosineTransform {
 public:
  static constexpr int32_t kMostBatched = 8;

  // length even and >= 2; up to batchSize (<= kMostBatched) sequences per call. Plans without measuring and
  // without touching any data; the caller holds fftwPlannerLock(). work is an array of
  // workDoubles(length, batchSize) doubles that the plan is made for; every other work
  // array used later must come from fftw_malloc as well.
  CosineTransform(int32_t length, int32_t batchSize, double* work);

  static size_t workDoubles(int32_t length, int32_t batchSize);

  // Transforms count (<= batchSize) sequences of length + 1 values in place, sequence i at
  // values + i * stride, using work (workDoubles doubles, private to the caller).
  void apply(double* values, int64_t stride, int32_t count, double* work) const;

 private:
  static int64_t workStride(int32_t length);

  int32_t length_;
  int32_t batchSize_;
  std::vector<double> sines_;    // sin(pi j / N), j = 0..N/2
  std::vector<double> cosines_;  // 2 cos(pi j / N)
  FftwPlan plan_;
};

}  // namespace vesculan
