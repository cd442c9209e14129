#pragma once
// Local minimisation of a smooth function with an analytic gradient within bounds, and
// optionally under homogeneous linear equality constraints A x = 0, through NLopt:
// L-BFGS for bounds alone, SLSQP where equalities come in.

#include <functional>
#include <vector>

namespace vesculan {

// Returns f(x) and, when gradient is not null, writes df/dx into it.
using SmoothFunction = std::function<double(const double* x, double* gradient)>;

struct BoundedProblem {
  int variableCount = 0;
  SmoothFunction objective;
  std::vector<double> lower;              // variableCount values
  std::vector<double> upper;              // variableCount values
  std::vector<double> equalityMatrix;     // equalityCount x variableCount, row by row
  int equalityCount = 0;
  double relativeStepTolerance = 1e-12;  // stop when no variable moves by more, relatively
  int evaluationLimit = 20000;
};

// Minimises from start (moved into the bounds first) and returns the best point found.
// Refuses the fit when the minimiser fails outright (bad arguments, out of memory); an
// exception thrown by the objective stops it and travels on.
std::vector<double> minimiseWithinBounds(const BoundedProblem& problem,
                                         std::vector<double> start);

}  // namespace vesculan
