/*
 * Computes the weighted squared misfit between exp(R h) and the observed transiograms and, on
 * request, its gradient in R. evaluate decomposes R once, lets sumChunk work through blocks of
 * lags in the eigenbasis, then adds the blocks and transforms the summed gradient back a single
 * time. If decompose reports failure, evaluateByPade does the whole job lag by lag on the calling
 * thread. Both paths take misfit and residual from lagMisfit, so they weigh the data alike. The
 * lags and the pool are held without ownership and must outlive the objective.
 */
#include "fitting/markov_chain_objective.hpp"

#include <cmath>
#include <complex>
#include <vector>

#include <unsupported/Eigen/MatrixFunctions>

namespace vesculan {
namespace {

using Complex = std::complex<double>;

// Above this condition number of the pseudo-eigenvectors the spectral path is left for Pade.
constexpr double kLargestTrustedCondition = 1e7;
// Lags per chunk of work.
constexpr int kLagsPerChunk = 8;

// The misfit of one lag and, when residual is given, d misfit / d T(h) (rows without pairs
// stay 0).
double lagMisfit(const FittedLags& lags, int position, const Eigen::MatrixXd& transition,
                 Eigen::MatrixXd* residual) {
  const int classes = lags.classCount;
  double misfit = 0.0;
  for (int from = 1; from <= classes; ++from) {
    const double weight = lags.weight(position, from);
    // A row of weight 0 is skipped before its observations are read, since a NaN there would
    // survive a multiplication by 0. Its residual row must still be cleared: callers reuse the
    // matrix, which holds the previous lag's values or none at all.
    if (weight == 0.0) {
      if (residual) residual->row(from - 1).setZero();
      continue;
    }
    for (int to = 1; to <= classes; ++to) {
      const double difference = transition(from - 1, to - 1) - lags.observed(position, from, to);
      misfit += weight * difference * difference;
      // Derivative of the term above: weight 2 and difference 0.1 add 0.02 to the misfit and give
      // a residual of 0.4.
      if (residual) (*residual)(from - 1, to - 1) = 2.0 * weight * difference;
    }
  }
  return misfit;
}

// (e^x - e^y) / (x - y), from exponentials already at hand where x and y lie apart.
Complex dividedDifference(Complex x, Complex y, Complex expX, Complex expY) {
  const Complex d = x - y;
  const double size = std::norm(d);
  // size is the squared distance, so the quotient serves for |x - y| above 1e-3; multiplying by
  // conj(d) / size is division by d. Closer together, the subtraction would cancel leading digits,
  // and at x = y it would be 0 / 0.
  if (size > 1e-6) return (expX - expY) * std::conj(d) / size;
  const Complex d2 = d * d;
  // Series of sinh(d/2) / (d/2) about the midpoint of x and y. With |d| at most 1e-3 the first
  // term left out is of order d^6, far below double precision, and d = 0 gives e^x exactly.
  return std::exp(0.5 * (x + y)) * (1.0 + d2 / 24.0 + d2 * d2 / 1920.0);
}

// R = P D P^-1 with P real and D block diagonal: 1 x 1 blocks for real eigenvalues, 2 x 2
// blocks [[a, b], [-b, a]] for the pairs a +- ib. With Q block diagonal, [[1, 1], [i, -i]]
// on each pair, V = P Q diagonalises R: V^-1 R V = diag(lambda).
struct RealSpectrum {
  Eigen::MatrixXd vectors;         // P
  Eigen::MatrixXd inverse;         // P^-1
  Eigen::VectorXcd values;         // lambda, pairs as a + ib then a - ib
  std::vector<char> startsPair;    // index i begins a 2 x 2 block
};

bool decompose(const Eigen::MatrixXd& rates, RealSpectrum& spectrum) {
  Eigen::EigenSolver<Eigen::MatrixXd> solver(rates, true);
  if (solver.info() != Eigen::Success) return false;
  const Eigen::MatrixXd blocks = solver.pseudoEigenvalueMatrix();
  const Eigen::Index classes = rates.rows();
  spectrum.vectors = solver.pseudoEigenvectors();
  spectrum.values.resize(classes);
  spectrum.startsPair.assign(static_cast<size_t>(classes), 0);
  for (Eigen::Index i = 0; i < classes; ++i) {
    // A non-zero entry right of the diagonal marks a 2 x 2 block. Both its eigenvalues are written
    // here and the second index is skipped, so startsPair stays 0 there; the loops over blocks
    // below step in the same way.
    if (i + 1 < classes && blocks(i, i + 1) != 0.0) {
      spectrum.startsPair[i] = 1;
      spectrum.values(i) = Complex(blocks(i, i), blocks(i, i + 1));
      spectrum.values(i + 1) = Complex(blocks(i, i), -blocks(i, i + 1));
      ++i;
    } else {
      spectrum.values(i) = blocks(i, i);
    }
  }
  Eigen::PartialPivLU<Eigen::MatrixXd> lu(spectrum.vectors);
  spectrum.inverse = lu.inverse();
  // Condition number in the 1-norm: largest absolute column sum of P times that of its inverse. A
  // singular P gives an infinite or NaN value or a huge one, which the test below turns into
  // false, sending evaluate to the Pade path.
  const double condition = spectrum.vectors.cwiseAbs().colwise().sum().maxCoeff() *
                           spectrum.inverse.cwiseAbs().colwise().sum().maxCoeff();
  return std::isfinite(condition) && condition < kLargestTrustedCondition &&
         spectrum.inverse.allFinite();
}

// P exp(hD): the columns of P mixed within each block.
void scaleByBlockExponential(const RealSpectrum& spectrum, double h, Eigen::MatrixXd& out) {
  const Eigen::Index classes = spectrum.vectors.rows();
  for (Eigen::Index i = 0; i < classes; ++i) {
    const Complex lambda = spectrum.values(i);
    const double growth = std::exp(h * lambda.real());
    if (!spectrum.startsPair[i]) {
      out.col(i) = growth * spectrum.vectors.col(i);
      continue;
    }
    // The exponential of h [[a, b], [-b, a]] is e^(ha) [[cos hb, sin hb], [-sin hb, cos hb]]; the
    // two columns below are P times it. Real arithmetic suffices, at order K^2 per lag.
    const double cosine = growth * std::cos(h * lambda.imag());
    const double sine = growth * std::sin(h * lambda.imag());
    out.col(i) = cosine * spectrum.vectors.col(i) - sine * spectrum.vectors.col(i + 1);
    out.col(i + 1) = sine * spectrum.vectors.col(i) + cosine * spectrum.vectors.col(i + 1);
    ++i;
  }
}

// Q^T N Q^-T for real N.
void toEigenBasis(const RealSpectrum& spectrum, const Eigen::MatrixXd& real,
                  Eigen::MatrixXcd& rows, Eigen::MatrixXcd& out) {
  const Eigen::Index classes = real.rows();
  const Complex i1(0.0, 1.0);
  for (Eigen::Index i = 0; i < classes; ++i) {
    if (!spectrum.startsPair[i]) {
      rows.row(i) = real.row(i).cast<Complex>();
      continue;
    }
    // Q^T has the rows (1, i) and (1, -i) on a pair, so rows i and i + 1 become complex conjugates
    // of each other.
    rows.row(i) = real.row(i).cast<Complex>() + i1 * real.row(i + 1).cast<Complex>();
    rows.row(i + 1) = real.row(i).cast<Complex>() - i1 * real.row(i + 1).cast<Complex>();
    ++i;
  }
  for (Eigen::Index i = 0; i < classes; ++i) {
    if (!spectrum.startsPair[i]) {
      out.col(i) = rows.col(i);
      continue;
    }
    // Q^-T is 0.5 [[1, 1], [-i, i]] on a pair, applied from the right to the rows just formed. The
    // halves belong to this side only, as Q^T has none.
    out.col(i) = 0.5 * (rows.col(i) - i1 * rows.col(i + 1));
    out.col(i + 1) = 0.5 * (rows.col(i) + i1 * rows.col(i + 1));
    ++i;
  }
}

// The real part of Q^-T S Q^T.
Eigen::MatrixXd fromEigenBasis(const RealSpectrum& spectrum, const Eigen::MatrixXcd& sum) {
  const Eigen::Index classes = sum.rows();
  const Complex i1(0.0, 1.0);
  Eigen::MatrixXcd rows(classes, classes);
  for (Eigen::Index i = 0; i < classes; ++i) {
    if (!spectrum.startsPair[i]) {
      rows.row(i) = sum.row(i);
      continue;
    }
    // Q^-T from the left: the pair's rows are combined with 0.5 (1, 1) and 0.5 (-i, i), which
    // undoes the mixing of rows in toEigenBasis.
    rows.row(i) = 0.5 * (sum.row(i) + sum.row(i + 1));
    rows.row(i + 1) = 0.5 * i1 * (sum.row(i + 1) - sum.row(i));
    ++i;
  }
  Eigen::MatrixXd out(classes, classes);
  for (Eigen::Index i = 0; i < classes; ++i) {
    if (!spectrum.startsPair[i]) {
      // For real rates the exact result is real, because conjugate eigenvalues contribute
      // conjugate terms; the imaginary part dropped is rounding only.
      out.col(i) = rows.col(i).real();
      continue;
    }
    out.col(i) = (rows.col(i) + rows.col(i + 1)).real();
    out.col(i + 1) = (i1 * (rows.col(i) - rows.col(i + 1))).real();
    ++i;
  }
  return out;
}

struct ChunkSum {
  double misfit = 0.0;
  Eigen::MatrixXcd gradient;  // sum of h (Q^T P^T G P^-T Q^-T) o Phi, in the eigenbasis
};

void sumChunk(const FittedLags& lags, const RealSpectrum& spectrum, int first, int last,
              bool withGradient, ChunkSum& chunk) {
  const Eigen::Index classes = spectrum.vectors.rows();
  // The work matrices are allocated once per chunk and overwritten at every lag; being local, they
  // are not shared between workers.
  Eigen::MatrixXd scaled(classes, classes), transition(classes, classes);
  Eigen::MatrixXd residual(classes, classes), left(classes, classes), projected(classes, classes);
  Eigen::MatrixXcd rows(classes, classes), basis(classes, classes);
  Eigen::VectorXcd exponents(classes), exponentials(classes);
  const Eigen::MatrixXd vectorsTransposed = spectrum.vectors.transpose();
  const Eigen::MatrixXd inverseTransposed = spectrum.inverse.transpose();
  if (withGradient) chunk.gradient = Eigen::MatrixXcd::Zero(classes, classes);
  for (int position = first; position < last; ++position) {
    const double h = lags.distances[position];
    scaleByBlockExponential(spectrum, h, scaled);
    // One of three real K^3 products per lag; the other two project the residual below and are
    // skipped when only the misfit is wanted. noalias() is allowed because no target appears among
    // its own factors.
    transition.noalias() = scaled * spectrum.inverse;
    chunk.misfit += lagMisfit(lags, position, transition, withGradient ? &residual : nullptr);
    if (!withGradient) continue;
    left.noalias() = vectorsTransposed * residual;
    projected.noalias() = left * inverseTransposed;
    toEigenBasis(spectrum, projected, rows, basis);
    // The divided differences are taken at h lambda, so the separate factor h in the sum comes
    // from the chain rule d(hR)/dR.
    exponents = spectrum.values * h;
    exponentials = exponents.array().exp();
    for (Eigen::Index b = 0; b < classes; ++b)
      for (Eigen::Index a = 0; a < classes; ++a)
        chunk.gradient(a, b) +=
            h * basis(a, b) *
            dividedDifference(exponents(a), exponents(b), exponentials(a), exponentials(b));
  }
}

// Runs task(chunk) for every chunk, on the pool's workers where there is a pool.
template <typename Task>
void forEachChunk(WorkerPool* pool, int chunkCount, const Task& task) {
  if (!pool || pool->threadCount() == 1 || chunkCount == 1) {
    for (int chunk = 0; chunk < chunkCount; ++chunk) task(chunk);
    return;
  }
  const int workers = pool->threadCount();
  pool->run([&](int32_t worker) {
    // Workers stride through the chunks without a shared counter: with 3 workers and 8 chunks,
    // worker 1 takes 1, 4 and 7. Each chunk is run once, provided the workers are numbered from 0.
    for (int chunk = worker; chunk < chunkCount; chunk += workers) task(chunk);
  });
}

}  // namespace

double MarkovChainObjective::evaluate(const Eigen::MatrixXd& rates,
                                      Eigen::MatrixXd* gradient) const {
  RealSpectrum spectrum;
  if (!decompose(rates, spectrum)) return evaluateByPade(rates, gradient);
  // Rounded up, so the last chunk may be short: 17 lags make 3 chunks, of 8, 8 and 1.
  const int chunkCount = (lags_.lagCount() + kLagsPerChunk - 1) / kLagsPerChunk;
  std::vector<ChunkSum> chunks(static_cast<size_t>(chunkCount));
  forEachChunk(pool_, chunkCount, [&](int chunk) {
    const int first = chunk * kLagsPerChunk;
    const int last = std::min(first + kLagsPerChunk, lags_.lagCount());
    // Each task writes to its own element of chunks and only reads the lags and the spectrum, so
    // no lock is needed.
    sumChunk(lags_, spectrum, first, last, gradient != nullptr, chunks[chunk]);
  });
  double misfit = 0.0;
  for (const ChunkSum& chunk : chunks) misfit += chunk.misfit;
  if (gradient) {
    // The sum is still in the eigenbasis, which is the same at every lag; the two products with
    // P^-T and P^T are therefore needed once, not per lag.
    Eigen::MatrixXcd sum = chunks.front().gradient;
    for (size_t chunk = 1; chunk < chunks.size(); ++chunk) sum += chunks[chunk].gradient;
    *gradient = spectrum.inverse.transpose() * fromEigenBasis(spectrum, sum) *
                spectrum.vectors.transpose();
  }
  return misfit;
}

double MarkovChainObjective::evaluateByPade(const Eigen::MatrixXd& rates,
                                            Eigen::MatrixXd* gradient) const {
  const Eigen::Index classes = rates.rows();
  // The gradient is accumulated over the lags, so whatever the caller's matrix held is replaced by
  // zeros first.
  if (gradient) *gradient = Eigen::MatrixXd::Zero(classes, classes);
  Eigen::MatrixXd residual(classes, classes);
  Eigen::MatrixXd block = Eigen::MatrixXd::Zero(2 * classes, 2 * classes);
  double misfit = 0.0;
  for (int position = 0; position < lags_.lagCount(); ++position) {
    const double h = lags_.distances[position];
    const Eigen::MatrixXd scaledRates = rates * h;
    const Eigen::MatrixXd transition = scaledRates.exp();
    misfit += lagMisfit(lags_, position, transition, gradient ? &residual : nullptr);
    if (!gradient) continue;
    // The other three corners are refilled at each lag; the lower left one keeps the zeros set
    // before the loop, and the block stays upper triangular as the adjoint formula requires.
    block.topLeftCorner(classes, classes) = scaledRates.transpose();
    block.bottomRightCorner(classes, classes) = scaledRates.transpose();
    block.topRightCorner(classes, classes) = residual;
    const Eigen::MatrixXd blockExponential = block.exp();
    *gradient += h * blockExponential.topRightCorner(classes, classes);
  }
  return misfit;
}

Eigen::MatrixXd MarkovChainObjective::pairErrors(const Eigen::MatrixXd& rates) const {
  const int classes = lags_.classCount;
  Eigen::MatrixXd errors = Eigen::MatrixXd::Zero(classes, classes);
  for (int position = 0; position < lags_.lagCount(); ++position) {
    const Eigen::MatrixXd scaledRates = rates * lags_.distances[position];
    // Uses the Pade exponential directly, with no decomposition to test. The entries add up to the
    // misfit evaluate returns at the same rates, apart from rounding.
    const Eigen::MatrixXd transition = scaledRates.exp();
    for (int from = 1; from <= classes; ++from) {
      const double weight = lags_.weight(position, from);
      if (weight == 0.0) continue;
      for (int to = 1; to <= classes; ++to) {
        const double difference =
            transition(from - 1, to - 1) - lags_.observed(position, from, to);
        errors(from - 1, to - 1) += weight * difference * difference;
      }
    }
  }
  return errors;
}

}  // namespace vesculan
