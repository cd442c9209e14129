// vesculan-omni-plot: draws the result files of a VesculanOmni run as one SVG figure.
// Exit status 0 when the figure was written, 1 on a failure, 2 for a command line that
// cannot be understood.

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "plot_run.hpp"
#include "usage_error.hpp"
#include "vesculan/error.hpp"

#ifndef VESCULAN_VERSION
#define VESCULAN_VERSION "unknown"
#endif

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int complain(const std::string& message, int status) {
  std::fprintf(stderr, "%s: %s\n", vesculan::plot::kPlotProgramName, message.c_str());
  return status;
}

// What was printed reached standard output, or the run fails: a figure written with its
// summary line lost is not reported as a success.
int finishStandardOutput() {
  return std::fflush(stdout) == 0 ? kExitSuccess
                                  : complain("cannot write to standard output", kExitFailure);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vesculan::plot;
  try {
    const PlotCommand command =
        parsePlotCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (command.helpWanted) {
      std::fputs(plotUsageText().c_str(), stdout);
      return finishStandardOutput();
    }
    if (command.versionWanted) {
      std::printf("%s %s\n", kPlotProgramName, VESCULAN_VERSION);
      return finishStandardOutput();
    }
    const PlotSummary summary = drawTransiogramFigure(command);
    std::printf("%s: wrote %s (%d x %d panels, %d lags)\n", kPlotProgramName,
                summary.figurePath.c_str(), summary.drawnClasses, summary.drawnClasses,
                summary.lagCount);
    return finishStandardOutput();
  } catch (const UsageError& error) {
    return complain(std::string(error.what()) + " (see " + kPlotProgramName + " --help)",
                    kExitUsage);
  } catch (const vesculan::Error& error) {
    return complain(error.what(), kExitFailure);
  } catch (const std::bad_alloc&) {
    return complain("out of memory", kExitFailure);
  } catch (const std::exception& error) {
    return complain(error.what(), kExitFailure);
  }
}
