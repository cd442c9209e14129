/*
 * Reads a whole input into one string in a single pass, from standard input or from a path opened
 * here. A loop polls the descriptor with a timeout, looks for an interrupt request and reads one
 * step, until the end, an error or the byte limit. A descriptor opened here is closed before an
 * interrupt, a read error or an excess is thrown; standard input is left open.
 */
#include "streamed_input.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "cli_failure.hpp"
#include "interrupt_request.hpp"

namespace vesculan::cli {
namespace {

constexpr size_t kReadStep = size_t{1} << 20;
constexpr int kInterruptCheckMilliseconds = 200;

std::string nameOf(const std::string& path) {
  return path == kStandardInputName ? "standard input" : "'" + path + "'";
}

[[noreturn]] void refuseReading(const std::string& path, const char* what, int error) {
  throw CliFailure(std::string("cannot ") + what + " " + nameOf(path) + ": " +
                   std::strerror(error));
}

// At most 2 GiB, and half the machine's memory: room for the sample file of a grid of
// 32000 x 32000 cells of one digit, and an endless device refused within seconds.
size_t largestStream() {
  constexpr size_t kLargestStream = size_t{2} << 30;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return kLargestStream;
  // Half of the pages, rounded down, times the page size: 262144 pages of 4096 bytes give a limit
  // of 512 MiB.
  return std::min(kLargestStream, static_cast<size_t>(pages) / 2 * static_cast<size_t>(pageSize));
}

}  // namespace

std::string readWholeStream(const std::string& path, size_t maxBytes) {
  const size_t limit = maxBytes != 0 ? maxBytes : largestStream();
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
    // Waiting for a writer's bytes, Ctrl-C still stops the run.
    pollfd waiting{descriptor, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, kInterruptCheckMilliseconds);
    if (platform::interruptRequested()) {
      if (!standardInput) ::close(descriptor);
      throw Interrupted();
    }
    if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
    const size_t filled = bytes.size();
    // The string grows by a full step before the read and is cut back to what arrived. After EINTR
    // the old size must return too, or a step of zero bytes would stay in the data.
    bytes.resize(filled + kReadStep);
    const ssize_t count = ::read(descriptor, bytes.data() + filled, kReadStep);
    if (count < 0 && errno == EINTR) {
      bytes.resize(filled);
      continue;
    }
    bytes.resize(filled + (count > 0 ? static_cast<size_t>(count) : 0));
    if (count < 0) error = errno;
    // Tested after the append, so an input of exactly limit bytes passes, and an endless one
    // overshoots by at most one step.
    if (count <= 0 || bytes.size() > limit) break;
  }
  if (!standardInput) ::close(descriptor);
  if (error != 0) refuseReading(path, "read", error);
  if (bytes.size() > limit) {
    throw CliFailure(nameOf(path) + " holds more than " + std::to_string(limit) +
                     " bytes, more than a map read from a stream may; save it to a file and "
                     "count that");
  }
  return bytes;
}

}  // namespace vesculan::cli
