#pragma once
// The console's late line end: a console line is written without its CR LF, which follows
// before the next console line, before a console read, or at the end of the run. One
// ConsoleLine stands for one console (standard output); its writer and its reader share it,
// and a typed read checks its lines by the console's rules.

#include "vesculan/typed_input.hpp"

namespace vesculan {

struct ConsoleLine final : TypedRequestConsole {
  // Set after every console line; cleared only when a read request on the interactive
  // console ends (the terminal has shown the typed line end).
  bool consoleLineLeftOpen = false;

  // Writes the pending CR LF if a line is left open; the mark stays as it is.
  // Async-signal-safe.
  void writePendingConsoleLineEnd() const noexcept;

  void beforeTypedRequest() noexcept override { writePendingConsoleLineEnd(); }
  void afterTypedRequest() noexcept override { consoleLineLeftOpen = false; }
  // The console program's typed-line rules (typed_line_rules.hpp).
  void checkTypedBlock(const char* block, int32_t got, int32_t capacity,
                       const std::string& sourceName) const override;
};

}  // namespace vesculan
