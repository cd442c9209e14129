/*
 * Sorts errno values into catalogue failures with one switch for opening and one for writing; each
 * switch has a default, so an unlisted value still yields a failure.
 */
#include "model/errno_failures.hpp"

#include <cerrno>

namespace vesculan {

Failure openFailureForErrno(int error) noexcept {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return Failure::openAccessDenied;
    case EEXIST:
      return Failure::openFileExists;
    case ENOENT:
    case ENOTDIR:
      return Failure::openNotFound;
    case EMFILE:
    case ENFILE:
      return Failure::openTooManyOpenFiles;
    case ENOMEM:
      return Failure::outOfMemory;
    // EINVAL and ENAMETOOLONG, for example, end here, and so does 0.
    default:
      return Failure::openInvalidArgument;
  }
}

Error makeOpenFailure(int error, std::string_view name) {
  const Failure failure = openFailureForErrno(error);
  // The name is passed even for outOfMemory, because makeFailureReport drops it when the operation
  // is none.
  return makeFailureReport(
      failure, failure == Failure::outOfMemory ? ErrorOperation::none : ErrorOperation::open,
      name);
}

Failure writeFailureForErrno(int error) noexcept {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return Failure::diskFull;
    default:
      return Failure::writeDenied;
  }
}

}  // namespace vesculan
