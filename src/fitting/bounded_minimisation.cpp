/*
 * Hands a BoundedProblem to NLopt and translates between its C callbacks and C++.
 * minimiseWithinBounds clamps the start, configures the optimiser and runs it; during the run
 * callObjective evaluates the function and callEqualities the rows of A x. An exception from the
 * objective is parked in CallbackState, the run is stopped, and the exception is rethrown once
 * nlopt_optimize has returned.
 */
#include "fitting/bounded_minimisation.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include <nlopt.h>

#include "fitting/fit_refusal.hpp"

namespace vesculan {
namespace {

// NLopt holds only a void pointer to this, so the object must stay alive and in place until
// nlopt_optimize returns.
struct CallbackState {
  const BoundedProblem* problem;
  std::exception_ptr failure;
  nlopt_opt optimiser;
};

double callObjective(unsigned, const double* x, double* gradient, void* data) {
  auto* state = static_cast<CallbackState*>(data);
  try {
    const double value = state->problem->objective(x, gradient);
    if (std::isfinite(value)) return value;
    // A step too far: the minimiser backs off from an infinite value.
    if (gradient) std::fill(gradient, gradient + state->problem->variableCount, 0.0);
    return HUGE_VAL;
  } catch (...) {
    // An exception must not unwind through NLopt's C frames, so it is kept here and the stop is
    // requested below.
    state->failure = std::current_exception();
  }
  nlopt_force_stop(state->optimiser);
  return HUGE_VAL;
}

void callEqualities(unsigned count, double* result, unsigned variables, const double* x,
                    double* gradient, void* data) {
  const auto* problem = static_cast<const BoundedProblem*>(data);
  for (unsigned row = 0; row < count; ++row) {
    const double* coefficients = problem->equalityMatrix.data() + size_t{row} * variables;
    double value = 0.0;
    for (unsigned column = 0; column < variables; ++column) value += coefficients[column] * x[column];
    result[row] = value;
    // The constraints are linear, so the gradient is the matrix row itself, whatever x is.
    if (gradient) std::copy(coefficients, coefficients + variables, gradient + size_t{row} * variables);
  }
}

struct OptimiserDeleter {
  void operator()(nlopt_opt optimiser) const { nlopt_destroy(optimiser); }
};

}  // namespace

std::vector<double> minimiseWithinBounds(const BoundedProblem& problem,
                                         std::vector<double> start) {
  const unsigned variables = static_cast<unsigned>(problem.variableCount);
  // NLopt rejects a start outside its bounds as an invalid argument. std::clamp in turn needs
  // lower <= upper for each variable.
  for (unsigned index = 0; index < variables; ++index)
    start[index] = std::clamp(start[index], problem.lower[index], problem.upper[index]);
  const bool constrained = problem.equalityCount > 0;
  std::unique_ptr<nlopt_opt_s, OptimiserDeleter> optimiser(
      nlopt_create(constrained ? NLOPT_LD_SLSQP : NLOPT_LD_LBFGS, variables));
  if (!optimiser) refuseFit("the minimiser could not be set up");
  CallbackState state{&problem, nullptr, optimiser.get()};
  nlopt_opt opt = optimiser.get();
  nlopt_set_min_objective(opt, callObjective, &state);
  nlopt_set_lower_bounds(opt, problem.lower.data());
  nlopt_set_upper_bounds(opt, problem.upper.data());
  if (constrained) {
    const std::vector<double> tolerances(static_cast<size_t>(problem.equalityCount), 1e-14);
    nlopt_add_equality_mconstraint(opt, static_cast<unsigned>(problem.equalityCount),
                                   callEqualities, const_cast<BoundedProblem*>(&problem),
                                   tolerances.data());
  }
  nlopt_set_xtol_rel(opt, problem.relativeStepTolerance);
  nlopt_set_ftol_rel(opt, 1e-12);
  // Reaching this limit does not refuse the fit: the checks below let the point found so far
  // through.
  nlopt_set_maxeval(opt, problem.evaluationLimit);
  double best = 0.0;
  const nlopt_result result = nlopt_optimize(opt, start.data(), &best);
  // A forced stop is not among the results refused below, so without this line a failed objective
  // would pass for a finished minimisation.
  if (state.failure) std::rethrow_exception(state.failure);
  if (result == NLOPT_INVALID_ARGS || result == NLOPT_OUT_OF_MEMORY)
    refuseFit("the minimiser refused its problem");
  // NLOPT_FAILURE and NLOPT_ROUNDOFF_LIMITED leave the best point found in start.
  return start;
}

}  // namespace vesculan
