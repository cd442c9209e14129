/*
 * Carries one import from the arguments to the exit status. The raster is opened, a window chosen,
 * its cells classified and their category names looked up; then the sample file and its legend are
 * written and put in place, and the summary is printed. Failures of the library and of the window
 * choice are turned into ImportFailure on the way, so runImport can report them in one place.
 */
#include "import_run.hpp"

#include <cstdio>
#include <new>
#include <optional>
#include <vector>

#include "classified_grid.hpp"
#include "import_arguments.hpp"
#include "import_failure.hpp"
#include "import_summary.hpp"
#include "legend_writer.hpp"
#include "vesculan/raster.hpp"
#include "raster_window_choice.hpp"
#include "vesculan/error.hpp"
#include "vesculan/files.hpp"
#include "replacing_output_file.hpp"
#include "sample_file_writer.hpp"

namespace vesculan::import {
namespace {

void writeStandardOutput(const std::string& text) {
  // The flush is part of the test: fwrite may only fill the buffer, and a full disk would then
  // show up only when it is emptied.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    throw ImportFailure("cannot write to standard output");
  }
}

// The window a sample grid can take: 3000 x 3000 cells.
constexpr cli::GridCapacity kSampleGridCapacity{kConsoleLargestGridSide, "a sample grid"};

// Neither output takes the place of the raster it is made from.
void refuseTheRasterAsOutput(const ImportArguments& arguments) {
  // The legend's path is derived from the output's, so it could name the raster even when the
  // output does not.
  for (const std::string& output :
       {arguments.outputPath, legendPathFor(arguments.outputPath).string()}) {
    if (isSameFile(output, arguments.rasterPath)) {
      throw ImportFailure("cannot write '" + output + "': it is the raster " +
                          arguments.rasterPath + " being read; choose another file with --output");
    }
  }
}

std::string importRaster(const ImportArguments& arguments) {
  refuseTheRasterAsOutput(arguments);
  // The optional lets the band be constructed inside the try block and still be used after it.
  std::optional<RasterBand> opened;
  try {
    opened.emplace(arguments.rasterPath, arguments.bandNumber, arguments.noDataValues);
  } catch (const Error& error) {
    throw ImportFailure(error.what());
  }
  const RasterBand& band = *opened;
  const RasterDescription& raster = band.description();
  RasterWindow window;
  try {
    window = cli::chooseWindow(arguments.window, raster.columns, raster.rows, kSampleGridCapacity);
  } catch (const cli::WindowRefusal& refusal) {
    throw ImportFailure(refusal.what());
  }
  ClassifiedGrid grid;
  std::vector<std::string> categoryNames;
  try {
    grid = classifyForSampleFile(band.read(window));
    // Names are added in the order of grid.classes, so the same index finds a class and its name
    // when the legend is written.
    for (const ClassEntry& entry : grid.classes) {
      categoryNames.push_back(band.categoryName(static_cast<double>(entry.rasterValue)));
    }
  } catch (const Error& error) {
    throw ImportFailure(error.what());
  }

  const ImportedFiles files{arguments.outputPath, legendPathFor(arguments.outputPath)};
  // Both files are written and finished before either target is replaced, so a failure while
  // writing the legend leaves the existing sample file alone.
  ReplacingOutputFile sampleFile(files.samplePath);
  writeSampleFile(grid, sampleFile);
  sampleFile.finishWriting();
  ReplacingOutputFile legendFile(files.legendPath);
  writeLegend(grid, categoryNames, legendFile);
  legendFile.finishWriting();
  // The sample file last: when anything before fails, an existing one stays as it was.
  legendFile.replaceTarget();
  sampleFile.replaceTarget();
  return formatImportSummary(raster, window, grid, files);
}

}  // namespace

int runImport(std::span<const std::string> arguments) {
  try {
    const ImportArguments parsed = parseImportArguments(arguments);
    if (parsed.helpRequested || parsed.versionRequested) {
      writeStandardOutput(parsed.helpRequested ? importHelpText() : importVersionText());
      return 0;
    }
    // The files are already in place when the summary is printed; a failure to print it still
    // gives status 1.
    writeStandardOutput(importRaster(parsed));
    return 0;
  } catch (const ImportFailure& failure) {
    std::fprintf(stderr, "vesculan-omni-import: %s\n", failure.what());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "vesculan-omni-import: not enough memory\n");
  }
  return 1;
}

}  // namespace vesculan::import
