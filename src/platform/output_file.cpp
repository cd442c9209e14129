#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>

#include "platform/raw_io.hpp"
#include "vesculan/files.hpp"

namespace vesculan {

namespace {

constexpr int kNameAttempts = 100;
constexpr int kMaxLinksFollowed = 40;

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

// The path with every symbolic link at its end followed (a link to a missing file gives the
// missing file's path). Returns 0 or the system's reason.
int followLinks(std::string& path) {
  for (int followed = 0; followed <= kMaxLinksFollowed; ++followed) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(status.st_mode)) return 0;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length < 0) return errno;
    if (static_cast<size_t>(length) >= sizeof target) return ENAMETOOLONG;
    const std::string named(target, static_cast<size_t>(length));
    path = named.front() == '/' ? named : folderPrefixOf(path) + named;
  }
  return ELOOP;
}

}  // namespace

OutputFile::~OutputFile() { abandon(); }

int OutputFile::create(const std::filesystem::path& target) {
  if (descriptor_ >= 0 || !temporaryPath_.empty()) return EBUSY;
  if (target.empty()) return ENOENT;
  direct_ = false;
  inPlace_ = false;
  emptyOnWrite_ = false;
  replacedPath_.clear();
  targetPath_ = target.string();
  std::string path = targetPath_;
  if (const int error = followLinks(path); error != 0) return error;

  struct stat status {};
  const bool exists = ::stat(path.c_str(), &status) == 0;
  if (!exists && errno != ENOENT) return errno;
  // A folder stays a folder: the bytes have nowhere to go.
  if (exists && S_ISDIR(status.st_mode)) return EISDIR;
  if (exists && !S_ISREG(status.st_mode)) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) return errno;
    descriptor_ = descriptor;
    direct_ = true;
    temporaryPath_ = path;
    return 0;
  }

  // An existing file is refused as opening it for writing would refuse it (a replacement by
  // rename needs no write permission on the file, but the user has not given it).
  int existing = -1;
  if (exists) {
    existing = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (existing < 0) return errno;
  }
  // A file with other names (hard links), in a folder that takes no new file, or whose owner
  // a new file cannot be given keeps its identity: it is written in place, emptied by the
  // first write.
  const auto writeInPlace = [&] {
    descriptor_ = existing;
    direct_ = true;
    inPlace_ = true;
    emptyOnWrite_ = true;
    temporaryPath_ = path;
    return 0;
  };
  int error = 0;
  if (exists && status.st_nlink > 1) return writeInPlace();
  descriptor_ = createBeside(path, temporaryPath_, &error);
  if (descriptor_ < 0) {
    if (existing >= 0 && (error == EACCES || error == EPERM)) return writeInPlace();
    if (existing >= 0) ::close(existing);
    return error;
  }
  if (exists) {
    // The new file stands in for the old one: its owner and group, and its mode.
    if (::fchown(descriptor_, status.st_uid, status.st_gid) != 0) {
      abandon();
      return writeInPlace();
    }
    if (::fchmod(descriptor_, status.st_mode & 07777) != 0) {
      error = errno;
      ::close(existing);
      abandon();
      return error;
    }
    ::close(existing);
  }
  replacedPath_ = path;
  return 0;
}

int OutputFile::write(std::string_view bytes) {
  if (descriptor_ < 0) return EBADF;
  if (emptyOnWrite_) {
    if (::ftruncate(descriptor_, 0) != 0) return errno;
    emptyOnWrite_ = false;
  }
  return platform::writeAll(descriptor_, bytes.data(), bytes.size());
}

int OutputFile::finishWriting() {
  if (descriptor_ < 0) return EBADF;
  if (emptyOnWrite_) {
    if (::ftruncate(descriptor_, 0) != 0) return errno;
    emptyOnWrite_ = false;
  }
  // Some file systems and devices cannot sync; that is no reason to refuse a file that was
  // written.
  if ((!direct_ || inPlace_) && ::fsync(descriptor_) != 0 && errno != EINVAL &&
      errno != EROFS) {
    return errno;
  }
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (::close(descriptor) != 0 && errno != EINTR) return errno;
  return 0;
}

int OutputFile::replaceTarget() {
  if (descriptor_ >= 0 || temporaryPath_.empty()) return EBADF;
  if (direct_) {
    temporaryPath_.clear();
    return 0;
  }
  if (::rename(temporaryPath_.c_str(), replacedPath_.c_str()) != 0) {
    const int error = errno;
    abandon();
    return error;
  }
  temporaryPath_.clear();
  return 0;
}

void OutputFile::abandon() noexcept {
  if (descriptor_ >= 0) {
    ::close(descriptor_);
    descriptor_ = -1;
  }
  if (!temporaryPath_.empty()) {
    if (!direct_) ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
  }
}

int writeOutputFile(const std::filesystem::path& path, std::string_view bytes) {
  OutputFile file;
  int error = file.create(path);
  if (error == 0) error = file.write(bytes);
  if (error == 0) error = file.finishWriting();
  if (error == 0) error = file.replaceTarget();
  return error;
}

bool isSameFile(const std::filesystem::path& first,
                const std::filesystem::path& second) noexcept {
  struct stat firstStatus {};
  struct stat secondStatus {};
  return ::stat(first.c_str(), &firstStatus) == 0 && ::stat(second.c_str(), &secondStatus) == 0 &&
         firstStatus.st_dev == secondStatus.st_dev && firstStatus.st_ino == secondStatus.st_ino;
}

bool isExistingFolder(const std::filesystem::path& path) noexcept {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

int checkFolderWritable(const std::filesystem::path& folder) {
  std::string probe = folder.string();
  if (!probe.empty() && probe.back() != '/') probe += '/';
  probe += "write-check";
  std::string temporaryPath;
  int error = 0;
  const int descriptor = createBeside(probe, temporaryPath, &error);
  if (descriptor < 0) return error;
  ::close(descriptor);
  ::unlink(temporaryPath.c_str());
  return 0;
}

}  // namespace vesculan
