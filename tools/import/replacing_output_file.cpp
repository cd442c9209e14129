/*
 * Collects output in a temporary file beside the target and renames it over the target at the end,
 * so readers see the old contents until then. Callers use write any number of times, then
 * finishWriting, then replaceTarget. Destroying the object before the rename deletes the
 * temporary.
 */
#include "replacing_output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "import_failure.hpp"

namespace vesculan::import {
namespace {

constexpr size_t kBufferSize = 64 * 1024;

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// The mask can only be read by setting it, so it is briefly 0 for the whole process. A mask of 022
// gives 0644, where mkstemp alone gives 0600.
mode_t modeForNewFiles() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

ReplacingOutputFile::ReplacingOutputFile(std::filesystem::path target)
    : target_(std::move(target)) {
  struct stat status;
  if (::stat(target_.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    throw ImportFailure("cannot write " + quoted(target_) + ": it is a folder");
  }
  // Same folder as the target, because rename cannot cross file systems.
  const std::filesystem::path folder = target_.parent_path();
  std::string pattern =
      (folder / (target_.filename().string() + ".partial-XXXXXX")).string();
  descriptor_ = ::mkstemp(pattern.data());
  if (descriptor_ < 0) {
    const int error = errno;
    throw ImportFailure("cannot create a file in folder " +
                        quoted(folder.empty() ? std::filesystem::path(".") : folder) + ": " +
                        std::strerror(error));
  }
  temporary_ = pattern;
  if (::fchmod(descriptor_, modeForNewFiles()) != 0) fail("write", errno);
  buffer_.reserve(kBufferSize);
}

ReplacingOutputFile::~ReplacingOutputFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
  if (!replaced_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void ReplacingOutputFile::fail(const std::string& what, int error) const {
  throw ImportFailure("cannot " + what + " " + quoted(target_) + ": " + std::strerror(error));
}

void ReplacingOutputFile::write(std::string_view bytes) {
  // With 60 KiB held, a 10 KiB piece first flushes the 60; a piece over 64 KiB is appended whole
  // and flushed at once.
  if (buffer_.size() + bytes.size() > kBufferSize) flush();
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferSize) flush();
}

void ReplacingOutputFile::flush() {
  const char* next = buffer_.data();
  size_t left = buffer_.size();
  while (left > 0) {
    const ssize_t written = ::write(descriptor_, next, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      fail("write", errno);
    }
    next += written;
    left -= static_cast<size_t>(written);
  }
  buffer_.clear();
}

void ReplacingOutputFile::finishWriting() {
  flush();
  // EINVAL and EROFS mean the descriptor does not support syncing, so they are tolerated.
  if (::fsync(descriptor_) != 0 && errno != EINVAL && errno != EROFS) fail("write", errno);
  const int descriptor = descriptor_;
  // Cleared before closing so the destructor cannot close it again if fail throws.
  descriptor_ = -1;
  if (::close(descriptor) != 0 && errno != EINTR) fail("write", errno);
}

void ReplacingOutputFile::replaceTarget() {
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) fail("replace", errno);
  replaced_ = true;
}

}  // namespace vesculan::import
