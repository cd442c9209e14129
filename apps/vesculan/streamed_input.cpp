#include "streamed_input.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli_failure.hpp"

namespace vesculan::cli {
namespace {

constexpr size_t kReadStep = 1 << 16;

[[noreturn]] void refuseReading(const std::string& path, const char* what, int error) {
  const std::string name = path == kStandardInputName ? "standard input" : "'" + path + "'";
  throw CliFailure(std::string("cannot ") + what + " " + name + ": " + std::strerror(error));
}

}  // namespace

std::string readWholeStream(const std::string& path) {
  const bool standardInput = path == kStandardInputName;
  int descriptor = STDIN_FILENO;
  if (!standardInput) {
    do {
      descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) refuseReading(path, "open", errno);
  }
  std::string bytes;
  int error = 0;
  for (;;) {
    const size_t filled = bytes.size();
    bytes.resize(filled + kReadStep);
    const ssize_t count = ::read(descriptor, bytes.data() + filled, kReadStep);
    if (count < 0 && errno == EINTR) {
      bytes.resize(filled);
      continue;
    }
    bytes.resize(filled + (count > 0 ? static_cast<size_t>(count) : 0));
    if (count < 0) error = errno;
    if (count <= 0) break;
  }
  if (!standardInput) ::close(descriptor);
  if (error != 0) refuseReading(path, "read", error);
  return bytes;
}

}  // namespace vesculan::cli
