/*
 * Reads result files whole and writes a figure so that its name holds either the earlier file or
 * the complete new one. Reading checks type and size through the open descriptor, then reads to
 * the end of the file under kMaxResultFileBytes. Writing goes through a new file in the same
 * folder, in the order create, write, sync, close, rename. System failures leave as PlotError with
 * the path and the system's reason.
 */
#include "plot/plot_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "plot/plot_error.hpp"

namespace vesculan::plot {

namespace {

std::string reasonOf(int error) { return std::generic_category().message(error); }

// Closes the descriptor at the end of a scope unless it was released.
class DescriptorGuard {
 public:
  explicit DescriptorGuard(int descriptor) : descriptor_(descriptor) {}
  ~DescriptorGuard() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  DescriptorGuard(const DescriptorGuard&) = delete;
  DescriptorGuard& operator=(const DescriptorGuard&) = delete;
  // Closes now and returns 0 or the system's reason.
  int close() {
    // After a first close the member is -1, so a later call or the destructor does nothing.
    if (descriptor_ < 0) return 0;
    const int result = ::close(descriptor_);
    // Cleared even when close failed: Linux has given up the descriptor by then, and a second
    // close could hit a number already reused.
    descriptor_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int descriptor_;
};

// The folder part of path with its separator ("" for a bare name, "/" for the root).
std::string folderPrefixOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// For "out/fig.svg" this gives "fig.svg", and folderPrefixOf gives "out/"; joined they are the
// path again.
std::string baseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates a new file next to path under a name no other file has; returns its descriptor and
// sets temporaryPath. The mode 0666 is cut down by the umask, as for any new file.
int createTemporaryBeside(const std::string& path, std::string& temporaryPath) {
  // The same folder keeps both names on one file system, which rename needs. For "out/fig.svg" in
  // process 4711 the first name tried is "out/.fig.svg.tmp-4711-0".
  const std::string stem = folderPrefixOf(path) + "." + baseNameOf(path) + ".tmp-" +
                           std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporaryPath = stem + std::to_string(attempt);
    // O_EXCL makes the open fail when the name exists, so another file is not overwritten.
    const int descriptor =
        ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) return descriptor;
    // A taken name or an interrupted call moves on to the next number; other errors would recur
    // under any name and end the search.
    if (errno != EEXIST && errno != EINTR) {
      const int error = errno;
      throw PlotError(path, "cannot create a temporary file beside it: " + reasonOf(error));
    }
  }
  throw PlotError(path, "cannot create a temporary file beside it: every name tried is taken");
}

// Returns 0 or the errno value. A write may take fewer bytes than asked, so the loop goes on from
// the offset reached; empty input makes no write call.
int writeAllBytes(int descriptor, std::string_view bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<size_t>(count);
  }
  return 0;
}

}  // namespace

std::string readWholeFile(const std::string& path) {
  int descriptor;
  do {
    descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    // Saved first, since building the message may change errno.
    const int error = errno;
    throw PlotError(path, "cannot open: " + reasonOf(error));
  }
  DescriptorGuard guard(descriptor);
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    const int error = errno;
    throw PlotError(path, "cannot read: " + reasonOf(error));
  }
  if (S_ISDIR(status.st_mode)) throw PlotError(path, "is a folder, not a result file");
  if (!S_ISREG(status.st_mode)) throw PlotError(path, "is not a regular file");
  if (static_cast<uint64_t>(status.st_size) > kMaxResultFileBytes) {
    throw PlotError(path, "is too large to be a result file (" +
                              std::to_string(status.st_size) + " bytes)");
  }

  std::string bytes;
  bytes.resize(static_cast<size_t>(status.st_size));
  size_t filled = 0;
  for (;;) {
    // A file that grows while it is read gets room up to the limit, and not beyond.
    if (filled == bytes.size()) {
      if (bytes.size() >= kMaxResultFileBytes) {
        throw PlotError(path, "is too large to be a result file");
      }
      bytes.resize(std::min(kMaxResultFileBytes, bytes.size() + 65536));
    }
    const ssize_t count = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
    if (count < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      throw PlotError(path, "cannot read: " + reasonOf(error));
    }
    if (count == 0) break;
    filled += static_cast<size_t>(count);
  }
  // Drops the unfilled tail left by a growth step, or by a file that shrank after fstat.
  bytes.resize(filled);
  return bytes;
}

void writeFileReplacing(const std::string& path, std::string_view bytes) {
  if (path.empty()) throw PlotError("the output file name is empty");
  std::string temporaryPath;
  const int descriptor = createTemporaryBeside(path, temporaryPath);
  DescriptorGuard guard(descriptor);
  // Takes the error by value, so closing and unlinking cannot change the reason reported. It
  // always throws, so the steps after a call to it run only on success.
  auto failWith = [&](const std::string& what, int error) {
    guard.close();
    ::unlink(temporaryPath.c_str());
    throw PlotError(path, what + ": " + reasonOf(error));
  };
  if (const int error = writeAllBytes(descriptor, bytes); error != 0) {
    failWith("cannot write", error);
  }
  // EINVAL and EROFS mean that the target does not support syncing, which does not count as a
  // failed write.
  if (::fsync(descriptor) != 0 && errno != EINVAL && errno != EROFS) {
    failWith("cannot write", errno);
  }
  // Closed before the rename because close can still report a failed write. In that case the close
  // inside failWith does nothing.
  if (const int error = guard.close(); error != 0) failWith("cannot write", error);
  // The rename replaces an existing file in one step; until then the file at path is untouched.
  if (::rename(temporaryPath.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporaryPath.c_str());
    throw PlotError(path, "cannot put the figure in place: " + reasonOf(error));
  }
}

}  // namespace vesculan::plot
