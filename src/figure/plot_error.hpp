#pragma once
// What goes wrong while drawing a figure, as the library's Error: the file and line it
// concerns, when it concerns one, and what was wrong. A line of a result file that is not in
// the console program's layout is failure 6614; any other failure of a figure 6615.

#include <cstdint>
#include <string>

#include "vesculan/error.hpp"

namespace vesculan::plot {

class PlotError : public Error {
 public:
  explicit PlotError(std::string detail);
  PlotError(std::string file, std::string detail);
  PlotError(std::string file, int64_t line, std::string detail);

  const std::string& file() const { return fileName(); }  // empty when no file is concerned
};

}  // namespace vesculan::plot
