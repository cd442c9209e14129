/*
 * Builds a figure's failure as a library error in three forms: a bare message, one about a file,
 * and one about a line of a file. They go through one helper, which derives the failure code,
 * operation and position from what it is given.
 */
#include "figure/plot_error.hpp"

#include <utility>

#include "model/failure_report.hpp"

namespace vesculan::plot {
namespace {

// The catalogue's entry: a malformed line of a result file, or any other failure.
Error plotFailure(const std::string& file, int64_t line, std::string detail) {
  const Failure failure = line > 0 ? Failure::resultFileMalformed : Failure::figureFailed;
  Error error = makeFailureReport(failure, file.empty() ? ErrorOperation::none : ErrorOperation::read,
                                  file, std::move(detail));
  // Lines count from 1: a line of 0, as the two shorter constructors pass, leaves the report
  // without a position.
  if (line > 0) error.at(line, 0);
  return error;
}

}  // namespace

PlotError::PlotError(std::string detail) : Error(plotFailure({}, 0, std::move(detail))) {}

PlotError::PlotError(std::string file, std::string detail)
    : Error(plotFailure(file, 0, std::move(detail))) {}

PlotError::PlotError(std::string file, int64_t line, std::string detail)
    : Error(plotFailure(file, line, std::move(detail))) {}

}  // namespace vesculan::plot
