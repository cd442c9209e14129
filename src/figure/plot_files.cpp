#include "figure/plot_files.hpp"

#include <system_error>

#include "platform/replacing_file.hpp"
#include "platform/whole_file.hpp"
#include "figure/plot_error.hpp"

namespace vesculan::plot {

namespace {

std::string reasonOf(int error) { return std::generic_category().message(error); }

}  // namespace

std::string readWholeFile(const std::string& path) {
  platform::WholeFileContent content = platform::readWholeRegularFile(path, kMaxResultFileBytes);
  switch (content.outcome) {
    case platform::WholeFileOutcome::read: return std::move(content.bytes);
    case platform::WholeFileOutcome::cannotOpen:
      throw PlotError(path, "cannot open: " + reasonOf(content.error));
    case platform::WholeFileOutcome::cannotRead:
      throw PlotError(path, "cannot read: " + reasonOf(content.error));
    case platform::WholeFileOutcome::isFolder:
      throw PlotError(path, "is a folder, not a result file");
    case platform::WholeFileOutcome::notRegularFile:
      throw PlotError(path, "is not a regular file");
    case platform::WholeFileOutcome::tooLarge: break;
  }
  if (content.statedSize > kMaxResultFileBytes) {
    throw PlotError(path, "is too large to be a result file (" +
                              std::to_string(content.statedSize) + " bytes)");
  }
  throw PlotError(path, "is too large to be a result file");
}

void writeFileReplacing(const std::string& path, std::string_view bytes) {
  if (path.empty()) throw PlotError("the output file name is empty");
  platform::ReplacingFile file;
  if (const int error = file.create(path); error != 0) {
    throw PlotError(path, "cannot create a temporary file beside it: " + reasonOf(error));
  }
  int error = file.write(bytes);
  if (error == 0) error = file.finishWriting();
  if (error != 0) throw PlotError(path, "cannot write: " + reasonOf(error));
  if (const int renameError = file.replaceTarget(); renameError != 0) {
    throw PlotError(path, "cannot put the figure in place: " + reasonOf(renameError));
  }
}

}  // namespace vesculan::plot
