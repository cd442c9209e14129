#pragma once
// The weighted least-squares misfit of T(h) = exp(R h) to the experimental transiograms,
// with its exact gradient with respect to R.
//
// The gradient runs through the eigendecomposition R = V diag(lambda) V^-1: the adjoint of
// the Frechet derivative of exp at hR applied to G is
//   V^-T [ (V^T G V^-T) o Phi ] V^T,  Phi_ab = (e^{h lambda_a} - e^{h lambda_b}) / (h lambda_a - h lambda_b),
// the divided differences of exp (e^{h lambda} where they meet, by their series where they
// come close). The decomposition is kept real, V = P Q with P the real pseudo-eigenvectors
// (R = P D P^-1, D block diagonal with a 2 x 2 block per complex pair) and Q block diagonal,
// so the products of order K^3 are real and only the order-K^2 steps are complex. Where P
// is ill-conditioned (R near a defective matrix) the decomposition is not trusted, and each
// lag takes the Pade exponential of the block matrix [[hR^T, G], [0, hR^T]] instead, whose
// upper right block is the same adjoint.
//
// Lags are taken in fixed chunks, on the workers of a pool where one is given; the chunks'
// sums are added in chunk order, so the result does not depend on the number of threads.

#include <Eigen/Dense>

#include "fitting/fit_data.hpp"
#include "estimate/worker_pool.hpp"

namespace vesculan {

class MarkovChainObjective {
 public:
  explicit MarkovChainObjective(const FittedLags& lags, WorkerPool* pool = nullptr)
      : lags_(lags), pool_(pool) {}

  // The misfit at rates; when gradient is given, it receives d misfit / d R for every
  // entry of R (classCount x classCount).
  double evaluate(const Eigen::MatrixXd& rates, Eigen::MatrixXd* gradient) const;

  // The same through the Pade path alone (the check of the spectral path).
  double evaluateByPade(const Eigen::MatrixXd& rates, Eigen::MatrixXd* gradient) const;

  // Each class pair's share of the misfit at rates.
  Eigen::MatrixXd pairErrors(const Eigen::MatrixXd& rates) const;

 private:
  const FittedLags& lags_;
  WorkerPool* pool_;
};

}  // namespace vesculan
