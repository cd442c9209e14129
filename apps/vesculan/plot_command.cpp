/*
 * Draws the figure of a folder of stored results again and puts it in the target file. The drawing
 * is finished in memory before the output file is created, so a figure that cannot be drawn leaves
 * the target untouched.
 */
#include "plot_command.hpp"

#include <cstring>

#include "cli_failure.hpp"
#include "vesculan/error.hpp"
#include "vesculan/files.hpp"
#include "result_folder.hpp"
#include "transiogram_figure.hpp"

namespace vesculan::cli {

void runPlotCommand(const PlotArguments& arguments) {
  const StoredResults stored = readResultFolder(arguments.folder);
  std::string document;
  try {
    document = drawTransiogramFigure(
        figureDataOfResult(stored.result, stored.classes, arguments.figure,
                           figureTitleFor(stored.input), stored.cellSize, stored.unit),
        arguments.figure, arguments.maxLag);
  } catch (const Error& error) {
    throw CliFailure(std::string("cannot draw the figure: ") + error.what());
  }
  const std::string target = arguments.output.value_or(arguments.folder + "/transiograms.svg");
  // This has to come before create, so that an output naming one of the inputs is refused before
  // anything is written.
  for (const char* name : {"transiograms.csv", "summary.json"}) {
    const std::string input = arguments.folder + "/" + name;
    if (isSameFile(target, input)) {
      throw CliFailure("cannot write '" + target + "': it is " + input +
                       ", which the figure is drawn from; choose another file with --output");
    }
  }
  OutputFile file;
  // Each step runs only if the one before it returned 0, so error keeps the code of the first
  // failure for the message.
  int error = file.create(target);
  if (error == 0) error = file.write(document);
  if (error == 0) error = file.finishWriting();
  if (error == 0) error = file.replaceTarget();
  if (error != 0) {
    throw CliFailure("cannot write '" + target + "': " + std::strerror(error) +
                     "; choose another file with --output");
  }
}

}  // namespace vesculan::cli
