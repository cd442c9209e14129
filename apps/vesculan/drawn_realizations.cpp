/*
 * Draws every realization of a model into one buffer sized beforehand, then counts the class
 * frequencies from that buffer, so both parts of the result describe the same draw.
 */
#include "drawn_realizations.hpp"

#include <string>

#include "cli_failure.hpp"
#include "counting_progress.hpp"
#include "interrupt_request.hpp"
#include "vesculan/error.hpp"

namespace vesculan::cli {

DrawnRealizations drawRealizations(const SpatialMarkovModel& model, const SimulationShape& shape,
                                   SimulationOptions options, bool quiet) {
  // The cast comes first so that the whole product is taken in size_t: 3 x 30000 x 30000 cells
  // would overflow a 32-bit int.
  const size_t cells = static_cast<size_t>(shape.layers) * shape.rows * shape.columns;
  DrawnRealizations drawn;
  try {
    drawn.codes.resize(cells * static_cast<size_t>(options.realizations));
    runWithProgress(quiet, [&](const ProgressCallback& progress) {
      options.progress = progress;
      simulate(model, shape, options, drawn.codes);
    });
  } catch (const Error& error) {
    throw CliFailure(std::string("cannot simulate: ") + error.what());
  }
  // Ctrl-C is honoured before the frequencies, which might otherwise be counted from an unfinished
  // draw.
  stopIfInterrupted();
  drawn.frequencies = classFrequencies(drawn.codes, static_cast<int64_t>(cells),
                                       model.classCount());
  return drawn;
}

}  // namespace vesculan::cli
