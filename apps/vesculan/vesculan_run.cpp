/*
 * Runs the command that the parsed command line names and turns its outcome into an exit status.
 * Commands signal failure by throwing; the handlers here print the message on standard error and
 * pick the status.
 */
#include "vesculan_run.hpp"

#include <unistd.h>

#include <new>

#include "cli_failure.hpp"
#include "command_line.hpp"
#include "help_text.hpp"
#include "process_setup.hpp"
#include "standard_output.hpp"
#include "plot_command.hpp"
#include "simulate_command.hpp"
#include "transiograms_command.hpp"
#include "vesculan/error.hpp"
#include "vesculan/files.hpp"

namespace vesculan::cli {
namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsageFailure = 2;
// 128 plus 2, the number of SIGINT, as shells report a program ended by Ctrl-C.
constexpr int kInterrupted = 130;

// The write's result is dropped, since a failing standard error leaves nowhere to report it.
void report(const std::string& message) {
  (void)writeAllBytes(STDERR_FILENO, "vesculan: " + message + "\n");
}

std::string helpFor(const CommandLine& line) {
  if (line.helpFor == Command::transiograms) return transiogramsHelpText();
  if (line.helpFor == Command::plot) return plotHelpText();
  if (line.helpFor == Command::simulate) return simulateHelpText();
  return programHelpText();
}

}  // namespace

int runVesculan(std::span<const std::string> arguments) {
  // Comes first: a file opened while descriptor 0, 1 or 2 is closed would take that number, and
  // output meant for the stream would land in it.
  platform::reopenClosedStandardDescriptors();
  platform::ignoreBrokenPipe();
  try {
    const CommandLine line = parseCommandLine(arguments);
    switch (line.command) {
      case Command::help:
        writeStandardOutput(helpFor(line));
        break;
      case Command::version:
        writeStandardOutput(versionText());
        break;
      case Command::transiograms:
        runTransiogramsCommand(line.transiograms);
        break;
      case Command::plot:
        runPlotCommand(line.plot);
        break;
      case Command::simulate:
        runSimulateCommand(line.simulate);
        break;
    }
    return kSuccess;
  } catch (const UsageFailure& failure) {
    report(failure.what());
    return kUsageFailure;
  } catch (const Interrupted& failure) {
    report(failure.what());
    return kInterrupted;
  } catch (const CliFailure& failure) {
    // This handler and those below return nothing and fall through to kFailure.
    report(failure.what());
  } catch (const Error& error) {
    report(error.what());
  } catch (const std::bad_alloc&) {
    report("not enough memory; try a smaller map or --window");
  }
  return kFailure;
}

}  // namespace vesculan::cli
