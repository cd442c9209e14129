/*
 * Wraps read, write, writev and close so that interruptions and short transfers are handled in one
 * place. The writers all end in writeAll, which advances through the bytes until none are left or
 * an error occurs.
 */
#include "platform/raw_io.hpp"

#include <cerrno>
#include <sys/uio.h>
#include <unistd.h>

#include "vesculan/files.hpp"

namespace vesculan::platform {

ssize_t readBlock(int descriptor, char* buffer, size_t capacity, int* error) noexcept {
  for (;;) {
    ssize_t got = ::read(descriptor, buffer, capacity);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    *error = errno;
    return -1;
  }
}

int writeAll(int descriptor, const char* bytes, size_t count) noexcept {
  while (count > 0) {
    ssize_t written = ::write(descriptor, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // No progress without an error would otherwise loop forever.
    if (written == 0) return EIO;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return 0;
}

int writeAllGathered(int descriptor, const char* first, size_t firstCount, const char* second,
                     size_t secondCount) noexcept {
  while (firstCount > 0) {
    // iovec takes non-const pointers, though writev only reads through them.
    iovec parts[2] = {{const_cast<char*>(first), firstCount},
                      {const_cast<char*>(second), secondCount}};
    const ssize_t written = ::writev(descriptor, parts, secondCount > 0 ? 2 : 1);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    size_t taken = static_cast<size_t>(written);
    // The write may end inside second: with 10 and 20 bytes and 14 written, 4 came from second and
    // 16 remain for writeAll. If it ends inside first, the loop gathers again.
    if (taken >= firstCount) {
      taken -= firstCount;
      second += taken;
      secondCount -= taken;
      firstCount = 0;
    } else {
      first += taken;
      firstCount -= taken;
    }
  }
  return writeAll(descriptor, second, secondCount);
}

void writeIgnoringResult(int descriptor, const char* bytes, size_t count) noexcept {
  // Restoring errno keeps a report from disturbing an error its caller, or code interrupted by a
  // signal, has yet to read.
  int saved = errno;
  (void)writeAll(descriptor, bytes, count);
  errno = saved;
}

int closeDescriptor(int descriptor) noexcept {
  if (::close(descriptor) == 0) return 0;
  return errno == EINTR ? 0 : errno;  // Linux closes the descriptor even on EINTR
}

}  // namespace vesculan::platform

namespace vesculan {

int writeAllBytes(int descriptor, std::string_view bytes) noexcept {
  return platform::writeAll(descriptor, bytes.data(), bytes.size());
}

}  // namespace vesculan
