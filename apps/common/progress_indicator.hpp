#pragma once
// A one-line indicator of long work on standard error, for programs built on the library
// (the console program keeps standard error for failure reports): share done and time left.
//
// Shown only when standard error is a terminal, and only once the work has run for more
// than 2 seconds (or the time showAfter sets); updated at most four times a second. It is
// written where the cursor stands (the run's console line may be left open there) and moved
// over with backspaces, so erasing it leaves the terminal line exactly as it was. When standard
// error is not a terminal nothing is written.
//
// Use: create it before the work, call update from the progress callback, call finish() when
// the work ends (the destructor calls it too).

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vesculan {

class ProgressIndicator {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Writer = std::function<void(std::string_view bytes)>;

  // On standard error, enabled when it is a terminal.
  ProgressIndicator();
  // With a given destination and clock (for tests).
  ProgressIndicator(bool enabled, Writer writer, Clock clock);
  ~ProgressIndicator();
  ProgressIndicator(const ProgressIndicator&) = delete;
  ProgressIndicator& operator=(const ProgressIndicator&) = delete;

  // Shows the line only once the work has run for longer than this (2 seconds unless set).
  void showAfter(std::chrono::milliseconds quietStart) { quietStart_ = quietStart; }

  // Records the share done (0 to 1); shows or refreshes the line when due.
  void update(double shareDone);
  // Erases the line if it is shown. Further updates show nothing.
  void finish();

  // The text for a share done after elapsed seconds, for example " 42% done, 1 min 05 s
  // left".
  static std::string describe(double shareDone, double elapsedSeconds);

 private:
  bool enabled_;
  bool finished_ = false;
  bool started_ = false;
  Writer writer_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_{};
  std::chrono::steady_clock::time_point lastShown_{};
  size_t shownLength_ = 0;  // characters of the line now on the terminal
  std::chrono::milliseconds quietStart_{2000};
};

}  // namespace vesculan
