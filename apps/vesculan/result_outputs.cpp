/*
 * Stages the files of one result in a fixed order: the table, the fit if asked for, then the
 * figures. The fit comes before the figures because they draw its curves. Between the steps the
 * run checks for Ctrl-C.
 */
#include "result_outputs.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "cli_failure.hpp"
#include "figure_output.hpp"
#include "interrupt_request.hpp"
#include "vesculan/files.hpp"
#include "vesculan/tidy_csv.hpp"

namespace vesculan::cli {
namespace {

// Written as it is composed, and stopped by Ctrl-C on the way.
void writeTidyCsv(OutputStaging& staging, const Transiograms& result,
                  std::optional<double> cellSize) {
  const std::string name = "transiograms.csv";
  OutputFile file;
  int error = file.create(staging.stagedPath(name));
  if (error != 0) staging.failWriting(name, error);
  // After the first error the remaining pieces are dropped, so that error is the one reported. The
  // value -1 marks an interrupt, apart from the error numbers of the file calls.
  writeTidyCsvTo(result, cellSize, [&](std::string_view bytes) {
    if (error == 0) error = file.write(bytes);
    if (error == 0 && platform::interruptRequested()) error = -1;
  });
  // Tested before the error report, which would otherwise take -1 for a failed write.
  if (error == -1) throw Interrupted();
  if (error == 0) error = file.finishWriting();
  if (error == 0) error = file.replaceTarget();
  if (error != 0) staging.failWriting(name, error);
  staging.addWrittenOutput(name);
}

}  // namespace

ModelFits writeResultOutputs(OutputStaging& staging, const Transiograms& result,
                             const LoadedMap& map, const TransiogramsArguments& arguments) {
  writeTidyCsv(staging, result, map.cellSize);
  stopIfInterrupted();
  // Without a model to fit this stays empty, and the figures below receive its empty curves.
  ModelFits fits;
  if (arguments.fitModel) {
    fits = writeModelFits(staging, result, *arguments.fitModel, map);
    stopIfInterrupted();
  }
  writeFigure(staging, result, map, arguments.input, arguments.figure, fits.curves);
  stopIfInterrupted();
  writeDirectionFigures(staging, result, map, arguments.input, arguments.figure, fits.curves);
  stopIfInterrupted();
  return fits;
}

}  // namespace vesculan::cli
