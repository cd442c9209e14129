#include "platform/replacing_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace vesculan::platform {

namespace {

constexpr int kNameAttempts = 100;

std::string baseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder with its separator, ready to take a file name ("" for the working directory).
std::string folderPrefixOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A name beside the target that no other writer picks: the process, a clock reading and the
// attempt; a name taken all the same is refused by O_EXCL and the next one tried.
std::string temporaryNameFor(const std::string& targetPath, int attempt) {
  const auto ticks = static_cast<unsigned long long>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".partial-%ld-%llx-%d", static_cast<long>(::getpid()),
                ticks & 0xffffffffULL, attempt);
  return folderPrefixOf(targetPath) + "." + baseNameOf(targetPath) + suffix;
}

// Opens a new file beside targetPath; returns the descriptor (or -1 with *error set).
int createBeside(const std::string& targetPath, std::string& temporaryPath, int* error) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporaryPath = temporaryNameFor(targetPath, attempt);
    const int descriptor =
        ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) return descriptor;
    if (errno != EEXIST && errno != EINTR) break;
  }
  *error = errno;
  temporaryPath.clear();
  return -1;
}

}  // namespace

ReplacingFile::~ReplacingFile() { abandon(); }

int ReplacingFile::create(const std::string& targetPath) {
  if (descriptor_ >= 0 || !temporaryPath_.empty()) return EBUSY;
  if (targetPath.empty()) return ENOENT;
  targetPath_ = targetPath;
  int error = 0;
  descriptor_ = createBeside(targetPath, temporaryPath_, &error);
  return descriptor_ >= 0 ? 0 : error;
}

int ReplacingFile::write(std::string_view bytes) {
  if (descriptor_ < 0) return EBADF;
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(descriptor_, bytes.data() + written, bytes.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<size_t>(count);
  }
  return 0;
}

int ReplacingFile::finishWriting() {
  if (descriptor_ < 0) return EBADF;
  // Some file systems (pipes, read-only mounts of special kinds) cannot sync; that is no
  // reason to refuse a file that was written.
  if (::fsync(descriptor_) != 0 && errno != EINVAL && errno != EROFS) return errno;
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (::close(descriptor) != 0 && errno != EINTR) return errno;
  return 0;
}

int ReplacingFile::replaceTarget() {
  if (descriptor_ >= 0 || temporaryPath_.empty()) return EBADF;
  if (::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
    const int error = errno;
    abandon();
    return error;
  }
  temporaryPath_.clear();
  return 0;
}

void ReplacingFile::abandon() noexcept {
  if (descriptor_ >= 0) {
    ::close(descriptor_);
    descriptor_ = -1;
  }
  if (!temporaryPath_.empty()) {
    ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
  }
}

bool isExistingFolder(const std::string& path) noexcept {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

int checkFolderWritable(const std::string& folder) {
  std::string probe = folder;
  if (!probe.empty() && probe.back() != '/') probe += '/';
  probe += "write-check";
  ReplacingFile file;
  if (const int error = file.create(probe); error != 0) return error;
  file.abandon();
  return 0;
}

}  // namespace vesculan::platform
