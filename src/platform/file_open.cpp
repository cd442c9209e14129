/*
 * Opens files by trying access modes in turn, refuses folders, and empties regular files on
 * request. Each function checks the opened descriptor with fstat, and interrupted calls are
 * repeated, so callers never see EINTR from open or ftruncate.
 */
#include "platform/file_open.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/raw_io.hpp"

namespace vesculan::platform {
namespace {

int openRetrying(const char* name, int flags, mode_t mode = 0) {
  for (;;) {
    int descriptor = ::open(name, flags | O_CLOEXEC, mode);
    if (descriptor >= 0 || errno != EINTR) return descriptor;
  }
}

OpenedFile failedWith(int error) noexcept {
  OpenedFile failed;
  failed.error = error;
  return failed;
}

}  // namespace

OpenedFile openWithFallbacks(const char* name) noexcept {
  OpenedFile opened;
  struct stat status {};
  opened.existedBefore = ::stat(name, &status) == 0;
  if (opened.existedBefore && S_ISDIR(status.st_mode)) return failedWith(EISDIR);

  // O_EXCL makes creation fail if another process creates the name after the stat above, so
  // existedBefore stays true to what was opened.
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
      // The read-write attempt's reason is the one reported; later fallbacks do not overwrite it.
      if (firstError == 0) firstError = errno;
      continue;
    }
    struct stat openedStatus {};
    // The name may have come to mean a folder since the first stat, so the descriptor itself is
    // checked.
    if (::fstat(descriptor, &openedStatus) == 0 && S_ISDIR(openedStatus.st_mode)) {
      closeDescriptor(descriptor);
      return failedWith(EISDIR);
    }
    opened.descriptor = descriptor;
    opened.mode = way.mode;
    opened.isRegularFile = S_ISREG(openedStatus.st_mode);
    return opened;
  }
  return failedWith(firstError);
}

int openForReading(const char* name, int* error) noexcept {
  const int descriptor = openRetrying(name, O_RDONLY);
  if (descriptor < 0) {
    *error = errno;
    return -1;
  }
  struct stat status {};
  // Opening a folder read-only succeeds on POSIX systems, so it has to be detected afterwards and
  // its descriptor closed.
  if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
    closeDescriptor(descriptor);
    *error = EISDIR;
    return -1;
  }
  return descriptor;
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
