#include "progress_indicator.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "vesculan/files.hpp"

namespace vesculan {
namespace {

constexpr std::chrono::milliseconds kRefreshInterval{250};

// The progress line is no output of the run: a refused write is passed over.
void writeToStandardError(std::string_view bytes) {
  (void)writeAllBytes(STDERR_FILENO, bytes);
}

// The line is drawn only for a person watching standard error.
bool standardErrorIsTerminal() noexcept { return ::isatty(STDERR_FILENO) == 1; }

std::string formatTimeLeft(double seconds) {
  const long whole = std::max(1L, std::lround(seconds));
  char text[48];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%ld h %02ld min", whole / 3600, whole % 3600 / 60);
  } else if (whole >= 60) {
    std::snprintf(text, sizeof text, "%ld min %02ld s", whole / 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld s", whole);
  }
  return text;
}

}  // namespace

ProgressIndicator::ProgressIndicator()
    : ProgressIndicator(standardErrorIsTerminal(), writeToStandardError,
                        [] { return std::chrono::steady_clock::now(); }) {}

ProgressIndicator::ProgressIndicator(bool enabled, Writer writer, Clock clock)
    : enabled_(enabled), writer_(std::move(writer)), clock_(std::move(clock)) {}

ProgressIndicator::~ProgressIndicator() { finish(); }

std::string ProgressIndicator::describe(double shareDone, double elapsedSeconds) {
  const double share = std::clamp(shareDone, 0.0, 1.0);
  char text[32];
  std::snprintf(text, sizeof text, " %3d%% done", static_cast<int>(share * 100.0));
  std::string line = text;
  if (share > 0.0 && share < 1.0) {
    line += ", " + formatTimeLeft(elapsedSeconds * (1.0 - share) / share) + " left";
  }
  return line;
}

void ProgressIndicator::update(double shareDone) {
  if (!enabled_ || finished_) return;
  const auto now = clock_();
  if (!started_) {
    started_ = true;
    start_ = now;
    return;
  }
  if (now - start_ <= quietStart_) return;
  if (shownLength_ > 0 && now - lastShown_ < kRefreshInterval) return;
  lastShown_ = now;
  const std::string text =
      describe(shareDone, std::chrono::duration<double>(now - start_).count());
  // The cursor stands where the indicator begins: the new text, blanks over what is left of
  // the old one, and back to the beginning.
  std::string bytes = text;
  const size_t length = std::max(shownLength_, text.size());
  bytes.append(length - text.size(), ' ');
  bytes.append(length, '\b');
  writer_(bytes);
  shownLength_ = length;
}

void ProgressIndicator::finish() {
  if (finished_) return;
  finished_ = true;
  if (shownLength_ == 0) return;
  std::string bytes(shownLength_, ' ');
  bytes.append(shownLength_, '\b');
  writer_(bytes);
  shownLength_ = 0;
}

}  // namespace vesculan
