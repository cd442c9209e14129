/*
 * Computes a batch of cosine transforms by folding each sequence into half the symmetric length,
 * running one real FFT over the batch, and unfolding the spectrum over the input. The constructor
 * prepares the sine and cosine tables and the plan; apply only reads them and writes to the
 * caller's values and work.
 */
#include "estimate/cosine_transform.hpp"

#include <cmath>
#include <cstring>

#include "estimate/fftw_resources.hpp"

namespace vesculan {

int64_t CosineTransform::workStride(int32_t length) {
  // length + 2 doubles for the in-place real FFT; 64 bytes apart keeps every sequence at
  // the alignment of the first.
  return (static_cast<int64_t>(length) + 2 + 7) / 8 * 8;
}

size_t CosineTransform::workDoubles(int32_t length, int32_t batchSize) {
  return static_cast<size_t>(workStride(length)) * static_cast<size_t>(batchSize);
}

// The batch is capped because apply keeps one odd start per sequence in an array of kMostBatched.
CosineTransform::CosineTransform(int32_t length, int32_t batchSize, double* work)
    : length_(length), batchSize_(batchSize < kMostBatched ? batchSize : kMostBatched) {
  const int32_t half = length / 2;
  sines_.resize(static_cast<size_t>(half) + 1);
  cosines_.resize(static_cast<size_t>(half) + 1);
  const double step = std::acos(-1.0) / static_cast<double>(length);
  for (int32_t j = 0; j <= half; ++j) {
    sines_[static_cast<size_t>(j)] = std::sin(step * j);
    cosines_[static_cast<size_t>(j)] = 2.0 * std::cos(step * j);
  }
  const int fftLength = length;
  const int stride = static_cast<int>(workStride(length));
  // The transform is in place: sequences lie stride doubles apart on input, which is stride / 2
  // complex numbers on output, so the stride has to be even.
  plan_ = FftwPlan(fftw_plan_many_dft_r2c(1, &fftLength, batchSize_, work, nullptr, 1, stride,
                                          reinterpret_cast<fftw_complex*>(work), nullptr, 1,
                                          stride / 2, FFTW_ESTIMATE));
}

void CosineTransform::apply(double* values, int64_t stride, int32_t count, double* work) const {
  const int32_t n = length_;
  const int32_t half = n / 2;
  const int64_t step = workStride(n);
  double oddStarts[kMostBatched];
  for (int32_t sequence = 0; sequence < batchSize_; ++sequence) {
    double* z = work + sequence * step;
    if (sequence >= count) {
      // The plan transforms batchSize_ sequences whatever count is, so unused places are filled
      // with zeros instead of stale values.
      std::memset(z, 0, static_cast<size_t>(n) * sizeof(double));
      continue;
    }
    const double* x = values + sequence * stride;
    // Gathers Y(1) directly, as the start of the running sum for the odd outputs. The middle value
    // is left out because its cosine, cos(pi / 2), is 0.
    double oddStart = x[0] - x[n];
    z[0] = x[0] + x[n];
    for (int32_t j = 1; j < half; ++j) {
      const double sum = x[j] + x[n - j];
      const double difference = x[j] - x[n - j];
      z[j] = sum - sines_[static_cast<size_t>(j)] * difference;
      z[n - j] = sum + sines_[static_cast<size_t>(j)] * difference;
      oddStart += cosines_[static_cast<size_t>(j)] * difference;
    }
    // The middle value is its own mirror: the sum doubles it and the difference vanishes.
    z[half] = 2.0 * x[half];
    oddStarts[sequence] = oddStart;
  }
  fftw_execute_dft_r2c(plan_.get(), work, reinterpret_cast<fftw_complex*>(work));
  for (int32_t sequence = 0; sequence < count; ++sequence) {
    const double* spectrum = work + sequence * step;  // (re, im) of frequencies 0..N/2
    double* y = values + sequence * stride;
    // This overwrites the input, which is why the odd starts were saved before the FFT. For length
    // 4, frequencies 0, 1, 2 give y[0], y[2], y[4].
    for (int32_t m = 0; m <= half; ++m) y[2 * m] = spectrum[2 * m];
    double odd = oddStarts[sequence];
    y[1] = odd;
    // Neighbouring odd outputs differ by twice an imaginary part, so each needs the one before it.
    // For length 4, y[3] is y[1] minus twice the imaginary part of frequency 1.
    for (int32_t m = 1; 2 * m + 1 <= n; ++m) {
      odd -= 2.0 * spectrum[2 * m + 1];
      y[2 * m + 1] = odd;
    }
  }
}

}  // namespace vesculan
