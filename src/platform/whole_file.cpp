/*
 * Reads a regular file into memory under a byte limit and reports failed system calls as an
 * outcome with an errno value. The path is opened first, then type and stated size are checked
 * through the open descriptor, so the checks and the read concern the same file. The stated size
 * sets only the first buffer; the bytes actually read decide the final length.
 */
#include "vesculan/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vesculan {

namespace {

constexpr size_t kGrowthStep = 65536;

// Closes the descriptor on every return path of the read. Copying is deleted because two owners
// would close the same number twice.
class DescriptorCloser {
 public:
  explicit DescriptorCloser(int descriptor) : descriptor_(descriptor) {}
  ~DescriptorCloser() { ::close(descriptor_); }
  DescriptorCloser(const DescriptorCloser&) = delete;
  DescriptorCloser& operator=(const DescriptorCloser&) = delete;

 private:
  int descriptor_;
};

WholeFileContent failed(WholeFileOutcome outcome, int error, uint64_t size = 0) {
  WholeFileContent content;
  content.outcome = outcome;
  content.error = error;
  content.statedSize = size;
  return content;
}

}  // namespace

WholeFileContent readWholeFile(const std::filesystem::path& path, size_t maxBytes) {
  int descriptor;
  do {
    descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return failed(WholeFileOutcome::cannotOpen, errno);
  const DescriptorCloser closer(descriptor);

  struct stat status {};
  // errno is copied into the result before closer's destructor runs, whose close could change it.
  if (::fstat(descriptor, &status) != 0) return failed(WholeFileOutcome::cannotRead, errno);
  if (S_ISDIR(status.st_mode)) return failed(WholeFileOutcome::isFolder, 0);
  if (!S_ISREG(status.st_mode)) return failed(WholeFileOutcome::notRegularFile, 0);
  const auto statedSize = static_cast<uint64_t>(status.st_size);
  if (statedSize > maxBytes) return failed(WholeFileOutcome::tooLarge, 0, statedSize);

  WholeFileContent content;
  content.statedSize = statedSize;
  content.bytes.resize(static_cast<size_t>(statedSize));
  size_t filled = 0;
  for (;;) {
    // A file that grows while it is read gets room up to the limit, and not beyond.
    if (filled == content.bytes.size()) {
      // With maxBytes 100, a 100-byte file fills the buffer and the one-byte probe returns 0, so
      // it is accepted; a 101st byte makes it tooLarge.
      if (content.bytes.size() >= maxBytes) {
        // At the limit: a file that ends here is read, one with more is too large.
        char more;
        ssize_t count;
        do {
          count = ::read(descriptor, &more, 1);
        } while (count < 0 && errno == EINTR);
        if (count < 0) return failed(WholeFileOutcome::cannotRead, errno);
        if (count == 0) break;
        return failed(WholeFileOutcome::tooLarge, 0, statedSize);
      }
      // Without spare room the next read would ask for 0 bytes, and its 0 would pass for the end
      // of the file.
      content.bytes.resize(std::min(maxBytes, content.bytes.size() + kGrowthStep));
    }
    const ssize_t count =
        ::read(descriptor, content.bytes.data() + filled, content.bytes.size() - filled);
    if (count < 0) {
      if (errno == EINTR) continue;
      return failed(WholeFileOutcome::cannotRead, errno);
    }
    if (count == 0) break;
    filled += static_cast<size_t>(count);
  }
  content.bytes.resize(filled);
  return content;
}

}  // namespace vesculan
