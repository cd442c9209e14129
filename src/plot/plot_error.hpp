#pragma once
// What goes wrong while drawing a figure: the file and line it concerns, when it concerns
// one, and what was wrong. The plot tool's own failures; the console program's failure
// catalogue does not apply here.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vesculan::plot {

class PlotError : public std::runtime_error {
 public:
  explicit PlotError(std::string detail);
  PlotError(std::string file, std::string detail);
  PlotError(std::string file, int64_t line, std::string detail);

  const std::string& file() const { return file_; }  // empty when no file is concerned
  int64_t line() const { return line_; }             // 0 when no line is concerned
  const std::string& detail() const { return detail_; }

 private:
  std::string file_;
  int64_t line_ = 0;
  std::string detail_;
};

// A command line that cannot be carried out as written: an unknown option, a missing or
// malformed value. Told apart from PlotError so the program can answer with its usage status.
class UsageError : public PlotError {
 public:
  using PlotError::PlotError;
};

}  // namespace vesculan::plot
