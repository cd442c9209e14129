/*
 * Wraps the library's file access for the plot tool and turns its outcome codes into thrown errors
 * that carry the path. Reading is a single bounded call whose outcome is sorted afterwards;
 * writing goes through create, write, finish and replace in that order, and stops at the first
 * step that fails.
 */
#include "figure/plot_files.hpp"

#include <cerrno>
#include <system_error>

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
  // The size is quoted only when it exceeds the limit by itself. With a smaller stated size, the
  // number would contradict the message.
  if (content.statedSize > kMaxResultFileBytes) {
    throw PlotError(path, "is too large to be a result file (" +
                              std::to_string(content.statedSize) + " bytes)");
  }
  throw PlotError(path, "is too large to be a result file");
}

void writeFileReplacing(const std::string& path, std::string_view bytes) {
  if (path.empty()) throw PlotError("the output file name is empty");
  OutputFile file;
  // Both branches throw, so the code after a call to this runs only when the step before it
  // succeeded.
  const auto fail = [&](const char* what, int error) {
    if (error == EISDIR) throw PlotError(path, "is a folder; give the name of a file");
    throw PlotError(path, what + reasonOf(error));
  };
  if (const int error = file.create(path); error != 0) fail("cannot create: ", error);
  int error = file.write(bytes);
  if (error == 0) error = file.finishWriting();
  if (error != 0) fail("cannot write: ", error);
  // The replacement comes last, once the bytes are written and finished, so the target never
  // receives half a figure.
  if (const int renameError = file.replaceTarget(); renameError != 0) {
    fail("cannot put the figure in place: ", renameError);
  }
}

}  // namespace vesculan::plot
