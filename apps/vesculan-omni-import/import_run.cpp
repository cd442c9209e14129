#include "import_run.hpp"

#include <cstdio>
#include <new>
#include <optional>
#include <vector>

#include "raster/class_mapping.hpp"
#include "import_arguments.hpp"
#include "raster/import_failure.hpp"
#include "import_summary.hpp"
#include "legend_writer.hpp"
#include "raster/raster_source.hpp"
#include "raster/raster_window.hpp"
#include "replacing_output_file.hpp"
#include "sample_file_writer.hpp"

namespace vesculan::import {
namespace {

void writeStandardOutput(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    throw ImportFailure("cannot write to standard output");
  }
}

std::string importRaster(const ImportArguments& arguments) {
  RasterSource source(arguments.rasterPath, arguments.bandNumber);
  const RasterDescription& raster = source.description();
  const RasterWindow window = chooseWindow(arguments.window, raster.columnCount, raster.rowCount);
  ClassifiedGrid grid;
  {
    const RasterCells cells = source.readCells(window);
    grid = classifyCells(cells, arguments.noDataValues);
  }
  std::vector<std::string> categoryNames;
  for (const ClassEntry& entry : grid.classes) {
    categoryNames.push_back(source.categoryName(static_cast<double>(entry.rasterValue)));
  }

  const ImportedFiles files{arguments.outputPath, legendPathFor(arguments.outputPath)};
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
    prepareRasterLibrary();
    std::optional<std::string> summary;
    std::optional<ImportFailure> failure;
    try {
      summary = importRaster(parsed);
    } catch (const ImportFailure& caught) {
      failure = caught;
    }
    releaseRasterLibrary();
    if (failure) throw *failure;
    writeStandardOutput(*summary);
    return 0;
  } catch (const ImportFailure& failure) {
    std::fprintf(stderr, "vesculan-omni-import: %s\n", failure.what());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "vesculan-omni-import: not enough memory\n");
  }
  return 1;
}

}  // namespace vesculan::import
