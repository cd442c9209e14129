#pragma once
// The console a read request on an interactive terminal talks to: the console program's
// standard output, whose last line may still wait for its line end.

namespace vesculan {

class TypedRequestConsole {
 public:
  // Before the request reads: the typed line should start below a console line still open.
  virtual void beforeTypedRequest() noexcept = 0;
  // The request has ended: the terminal has shown the typed line with its own line end.
  virtual void afterTypedRequest() noexcept = 0;

 protected:
  ~TypedRequestConsole() = default;
};

}  // namespace vesculan
