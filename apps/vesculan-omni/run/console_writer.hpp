#pragma once
// The console program's writer of standard output: each line goes out at once, with its
// CR LF left pending (the console's consoleLineLeftOpen). Write failures change nothing.

#include <string_view>

#include "run/console_line.hpp"

namespace vesculan {

class ConsoleWriter {
 public:
  explicit ConsoleWriter(ConsoleLine& console) noexcept : console_(console) {}

  // Ends the line left open, then shows text (nothing for an empty text) as the console's
  // new open line. Async-signal-safe.
  void writeLine(std::string_view text) const noexcept;

 private:
  ConsoleLine& console_;
};

}  // namespace vesculan
