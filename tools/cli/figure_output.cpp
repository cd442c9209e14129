/*
 * Draws the transiogram figure and, for a lag map, counts class pairs by cell offset and writes
 * them as a table and a drawing. In writeLagMap, countLagMap fills the arrays, LagMapCounts adds
 * the totals per from-class, and both outputs read the same numbers through at(). The table is
 * streamed piece by piece into a staged file, while each SVG is built whole in memory first.
 * Counting and plotting errors leave as CliFailure, and an interrupt seen while writing the table
 * leaves as Interrupted.
 */
#include "figure_output.hpp"

#include <optional>

#include "cli_failure.hpp"
#include "counting_progress.hpp"
#include "estimate/pair_count_job.hpp"
#include "lag_map_table.hpp"
#include "platform/folder_operations.hpp"
#include "platform/interrupt_request.hpp"
#include "platform/raw_io.hpp"
#include "plot/lag_map_figure.hpp"
#include "plot/plot_error.hpp"
#include "transiogram_figure.hpp"
#include "vesculan/error.hpp"

namespace vesculan::cli {
namespace {

// The pairs of one class pair and offset, and the pairs of its from-class at that offset.
class LagMapCounts {
 public:
  // Sums the pairs over every to-class, which gives the denominator of each probability. If class
  // 1 has 3 pairs to class 1 and 1 pair to class 2 at some offset, its total there is 4. The inner
  // loop relies on pairIndex storing the offsets of one class pair side by side, beginning at (-M,
  // -M).
  explicit LagMapCounts(LagMapCountArrays arrays) : arrays_(std::move(arrays)) {
    const int classes = arrays_.classCount;
    const size_t offsets = static_cast<size_t>(arrays_.side()) * arrays_.side();
    fromPairs_.assign(static_cast<size_t>(classes) * offsets, 0);
    for (int from = 1; from <= classes; ++from) {
      for (int to = 1; to <= classes; ++to) {
        const size_t base = arrays_.pairIndex(from, to, -arrays_.maxOffset, -arrays_.maxOffset);
        for (size_t offset = 0; offset < offsets; ++offset) {
          fromPairs_[static_cast<size_t>(from - 1) * offsets + offset] +=
              arrays_.pairs[base + offset];
        }
      }
    }
  }

  OffsetCounts at(int from, int to, int dr, int dc) const {
    // The index within the block of class pair (1, 1) serves as the plain offset index, which
    // needs that block to start at 0. Note the order: this method takes dr before dc, pairIndex
    // takes dc first.
    const size_t offset = arrays_.pairIndex(1, 1, dc, dr);
    const size_t offsets = static_cast<size_t>(arrays_.side()) * arrays_.side();
    return {arrays_.pairs[arrays_.pairIndex(from, to, dc, dr)],
            fromPairs_[static_cast<size_t>(from - 1) * offsets + offset]};
  }

 private:
  LagMapCountArrays arrays_;
  std::vector<int64_t> fromPairs_;  // [from - 1][dr + M][dc + M]
};

void writeLagMapTable(OutputStaging& staging, const LagMapCounts& counts, int classCount,
                      int maxOffset) {
  const std::string name = "lag-map.csv";
  int error = 0;
  const int descriptor = platform::createNewFile(staging.stagedPath(name).c_str(), &error);
  if (descriptor < 0) staging.failWriting(name, error);
  writeLagMapCsvTo(
      classCount, maxOffset,
      [&](int from, int to, int dr, int dc) { return counts.at(from, to, dr, dc); },
      [&](std::string_view bytes) {
        // Once error is set, later pieces are dropped, so the first failure is the one reported.
        // The value -1 marks an interrupt and cannot be mistaken for a system error number, as
        // those are positive.
        if (error == 0) error = platform::writeAll(descriptor, bytes.data(), bytes.size());
        if (error == 0 && platform::interruptRequested()) error = -1;
      });
  // The file is finished before anything is thrown, so an interrupt or write error does not skip
  // it. Its own error counts only when the writing went well.
  const int finishError = platform::finishNewFile(descriptor);
  if (error == -1) throw Interrupted();
  if (error == 0) error = finishError;
  if (error != 0) staging.failWriting(name, error);
  staging.addWrittenOutput(name);
}

std::string lagMapFigure(const LagMapCounts& counts, const LoadedMap& map,
                         const TransiogramsArguments& arguments) {
  const int classCount = map.grid.classCount();
  const int maxOffset = *arguments.lagMapOffset;
  std::vector<int> drawn = arguments.figure.classes;
  if (drawn.empty()) {
    for (int code = 1; code <= classCount; ++code) drawn.push_back(code);
  }
  plot::LagMapData data;
  data.title = "Lag maps of " + fileNameOf(arguments.input);
  data.subtitle = "offsets up to " + std::to_string(maxOffset) + " cells";
  data.maxOffset = maxOffset;
  data.cellSize = map.cellSize;
  data.unit = map.unit.value_or("");
  std::vector<plot::ClassPair> pairs;
  for (const int code : drawn) {
    // Class codes start at 1 and index the list directly, so a named class must lie between 1 and
    // the class count.
    const ClassDescription& described = map.classes[static_cast<size_t>(code - 1)];
    data.classes.push_back({code, described.name.value_or(""), 0});
  }
  // The auto-transiograms' maps, or every pair of the classes named.
  for (const int from : drawn) {
    for (const int to : drawn) {
      // With no classes named, three classes give the panels 1-1, 2-2 and 3-3. Naming 1 and 3
      // gives 1-1, 1-3, 3-1 and 3-3.
      if (arguments.figure.classes.empty() && from != to) continue;
      plot::LagMapPanel panel;
      panel.fromClass = from;
      panel.toClass = to;
      // Rows vary slowest, and the centre is included: a maxOffset of 2 gives 25 values for each
      // panel.
      for (int dr = -maxOffset; dr <= maxOffset; ++dr) {
        for (int dc = -maxOffset; dc <= maxOffset; ++dc) {
          const OffsetCounts offset = counts.at(from, to, dr, dc);
          // An offset without pairs from this class has no probability, which is not the same as a
          // probability of 0.
          panel.probabilities.push_back(
              offset.fromPairs > 0 ? std::optional<double>(static_cast<double>(offset.pairs) /
                                                           static_cast<double>(offset.fromPairs))
                                   : std::nullopt);
        }
      }
      pairs.push_back({from, to});
      data.panels.push_back(std::move(panel));
    }
  }
  return plot::renderLagMapFigure(data, pairs);
}

}  // namespace

void writeFigure(OutputStaging& staging, const Transiograms& result, const LoadedMap& map,
                 const std::string& input, const FigureOptions& figure) {
  std::string document;
  try {
    document =
        renderTransiogramFigure(figureDataOfResult(result, map.classes, figure,
                                                   figureTitleFor(input), map.cellSize, map.unit),
                                figure);
  } catch (const plot::PlotError& error) {
    throw CliFailure(std::string("cannot draw the figure: ") + error.what());
  }
  staging.writeOutput("transiograms.svg", document);
}

void writeLagMap(OutputStaging& staging, const LoadedMap& map,
                 const TransiogramsArguments& arguments) {
  LagMapJob job;
  // The job only points to the grid, so map has to outlive the count.
  job.grid = &map.grid;
  job.maxOffset = *arguments.lagMapOffset;
  job.threadCount = arguments.threads;
  // Optional because LagMapCounts has no default constructor and its value is made inside the
  // callback.
  std::optional<LagMapCounts> counts;
  try {
    runWithProgress(arguments.quiet, [&](const ProgressCallback& progress) {
      job.progress = progress;
      counts.emplace(countLagMap(job));
    });
  } catch (const Error& error) {
    throw CliFailure(std::string("cannot count the lag map: ") + error.what() +
                     "; give a smaller --lag-map");
  }
  // The table is staged before the drawing starts, so a plot error comes after lag-map.csv has
  // been written.
  writeLagMapTable(staging, *counts, map.grid.classCount(), job.maxOffset);
  std::string document;
  try {
    document = lagMapFigure(*counts, map, arguments);
  } catch (const plot::PlotError& error) {
    throw CliFailure(std::string("cannot draw the lag map: ") + error.what());
  }
  staging.writeOutput("lag-map.svg", document);
}

}  // namespace vesculan::cli
