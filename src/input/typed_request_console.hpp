#pragma once
// The console a read request on an interactive terminal talks to: the console program's
// standard output, whose last line may still wait for its line end, and its rules for what
// may be typed.

#include <cstdint>
#include <string>

namespace vesculan {

class TypedRequestConsole {
 public:
  // Before the request reads: the typed line should start below a console line still open.
  virtual void beforeTypedRequest() noexcept = 0;
  // The request has ended: the terminal has shown the typed line with its own line end.
  virtual void afterTypedRequest() noexcept = 0;
  // A block of got bytes just read from the terminal into a block of capacity bytes, from
  // the source named sourceName: throws Error (operation READ) for a block the console's
  // rules refuse.
  virtual void checkTypedBlock(const char* block, int32_t got, int32_t capacity,
                               const std::string& sourceName) const = 0;

 protected:
  ~TypedRequestConsole() = default;
};

}  // namespace vesculan
