#pragma once
// Reading a typed answer from standard input the way the console program does, and the
// console such a read talks to: the program's standard output, whose last line may still
// wait for its line end, and its rules for what may be typed.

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

// Reads one free-form read request from standard input (named "CON" in reports) and gives
// its first value as a 32-bit integer: blanks, tabs, commas or line ends separate values,
// r*v repeats, a slash ends the request, and the rest of the line of the value is passed.
// A null value (nothing before a comma or a slash) gives initial. Standard input is an
// interactive terminal when it and standard output both are; console, when given, then
// hears of the request before and after it reads and checks every typed line. Throws Error
// (operation READ, "CON") for what cannot be read as an integer and at the end of the input.
int32_t readStandardInputInteger(TypedRequestConsole* console, int32_t initial = 0);

}  // namespace vesculan
