#include "figure/plot_files.hpp"

#include <system_error>

#include "vesculan/files.hpp"
#include "vesculan/files.hpp"
#include "figure/plot_error.hpp"

namespace vesculan::plot {

namespace {

std::string reasonOf(int error) { return std::generic_category().message(error); }

}  // namespace

std::string readWholeFile(const std::string& path) {
  WholeFileContent content = vesculan::readWholeFile(path, kMaxResultFileBytes);
  switch (content.outcome) {
    case WholeFileOutcome::read: return std::move(content.bytes);
    case WholeFileOutcome::cannotOpen:
      throw PlotError(path, "cannot open: " + reasonOf(content.error));
    case WholeFileOutcome::cannotRead:
      throw PlotError(path, "cannot read: " + reasonOf(content.error));
    case WholeFileOutcome::isFolder:
      throw PlotError(path, "is a folder, not a result file");
    case WholeFileOutcome::notRegularFile:
      throw PlotError(path, "is not a regular file");
    case WholeFileOutcome::tooLarge: break;
  }
  if (content.statedSize > kMaxResultFileBytes) {
    throw PlotError(path, "is too large to be a result file (" +
                              std::to_string(content.statedSize) + " bytes)");
  }
  throw PlotError(path, "is too large to be a result file");
}

void writeFileReplacing(const std::string& path, std::string_view bytes) {
  if (path.empty()) throw PlotError("the output file name is empty");
  OutputFile file;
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
