#include "platform/file_open.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errno_failures.hpp"
#include "platform/raw_io.hpp"

namespace vesculan::platform {
namespace {

int openRetrying(const char* name, int flags, mode_t mode = 0) {
  for (;;) {
    int descriptor = ::open(name, flags | O_CLOEXEC, mode);
    if (descriptor >= 0 || errno != EINTR) return descriptor;
  }
}

[[noreturn]] void failOpen(int error, const char* name) {
  const Failure failure = openFailureForErrno(error);
  // Want of memory is no file operation's failure: it carries no operation and no name.
  throw makeFailureReport(failure,
                          failure == Failure::outOfMemory ? FailureOperation::none
                                                          : FailureOperation::open,
                          name);
}

}  // namespace

OpenedFile openWithFallbacks(const char* name) {
  OpenedFile opened;
  struct stat status {};
  opened.existedBefore = ::stat(name, &status) == 0;
  if (opened.existedBefore && S_ISDIR(status.st_mode)) failOpen(EISDIR, name);

  const int createFlags = opened.existedBefore ? 0 : (O_CREAT | O_EXCL);
  int firstError = 0;
  const struct {
    int flags;
    OpenedMode mode;
  } ways[] = {{O_RDWR, OpenedMode::readWrite},
              {O_RDONLY, OpenedMode::readOnly},
              {O_WRONLY, OpenedMode::writeOnly}};
  for (const auto& way : ways) {
    int descriptor = openRetrying(name, way.flags | createFlags, 0666);
    if (descriptor < 0) {
      if (firstError == 0) firstError = errno;
      continue;
    }
    struct stat openedStatus {};
    if (::fstat(descriptor, &openedStatus) == 0 && S_ISDIR(openedStatus.st_mode)) {
      closeDescriptor(descriptor);
      failOpen(EISDIR, name);
    }
    opened.descriptor = descriptor;
    opened.mode = way.mode;
    opened.isRegularFile = S_ISREG(openedStatus.st_mode);
    return opened;
  }
  failOpen(firstError, name);
}

int cutToZeroLength(int descriptor) noexcept {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return errno;
  // A device or a pipe has nothing to cut, and an empty file needs no cut (which a file
  // opened for reading only could not take).
  if (!S_ISREG(status.st_mode) || status.st_size == 0) return 0;
  for (;;) {
    if (::ftruncate(descriptor, 0) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

}  // namespace vesculan::platform
