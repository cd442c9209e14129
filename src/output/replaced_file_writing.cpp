#include "output/replaced_file_writing.hpp"

#include <cerrno>

#include "model/errno_failures.hpp"
#include "model/failure_report.hpp"
#include "vesculan/files.hpp"

namespace vesculan {
namespace {

// A folder in the target's place is no refused write: it is said so.
Error folderInThePlace(const std::string& path) {
  return makeFailureReport(Failure::openAccessDenied, ErrorOperation::open, path,
                           "it is a folder; give the name of a file");
}

[[noreturn]] void failWriting(int error, const std::string& path) {
  if (error == EISDIR) throw folderInThePlace(path);
  throw makeFailureReport(writeFailureForErrno(error), ErrorOperation::write, path);
}

}  // namespace

void writeFileReplacing(const std::string& path,
                        const std::function<void(const ByteSink&)>& produce) {
  OutputFile file;
  if (const int error = file.create(path); error != 0) {
    if (error == EISDIR) throw folderInThePlace(path);
    // No room for one more file is a full disk, as a write would find it.
    if (error == ENOSPC || error == EDQUOT) failWriting(error, path);
    throw makeOpenFailure(error, path);
  }
  produce([&](std::string_view bytes) {
    if (const int error = file.write(bytes); error != 0) failWriting(error, path);
  });
  if (const int error = file.finishWriting(); error != 0) failWriting(error, path);
  if (const int error = file.replaceTarget(); error != 0) failWriting(error, path);
}

}  // namespace vesculan
