#pragma once
// Settings the tests give a program's counts through the environment, so that what they check
// of the progress line and of Ctrl-C does not hang on the machine's speed. Unset (as in any
// normal run) they change nothing.
//
//   VESCULAN_PROGRESS_DELAY_MS  how long a count runs before its progress line may show,
//                               instead of the program's own delay
//   VESCULAN_COUNT_HOLD_MS      how long the first report of a running count holds it, so
//                               that Ctrl-C surely finds it running; an interrupt ends the
//                               hold at once
//
// Each takes whole milliseconds; any other value counts as unset.

#include <chrono>
#include <optional>

namespace vesculan::cli {

struct CountTestSettings {
  std::optional<std::chrono::milliseconds> progressDelay;
  std::optional<std::chrono::milliseconds> hold;
};

// The settings as the environment gives them.
CountTestSettings countTestSettings();

// Whole milliseconds written as decimal digits (at most a day); nullopt for anything else.
std::optional<std::chrono::milliseconds> parseMilliseconds(const char* text);

}  // namespace vesculan::cli
