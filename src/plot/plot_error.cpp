#include "plot/plot_error.hpp"

#include <utility>

namespace vesculan::plot {

namespace {

// "file:line: detail", "file: detail" or "detail", the way compilers name a place in a file.
std::string placeAndDetail(const std::string& file, int64_t line, const std::string& detail) {
  if (file.empty()) return detail;
  if (line <= 0) return file + ": " + detail;
  return file + ":" + std::to_string(line) + ": " + detail;
}

}  // namespace

PlotError::PlotError(std::string detail)
    : std::runtime_error(detail), detail_(std::move(detail)) {}

PlotError::PlotError(std::string file, std::string detail)
    : std::runtime_error(placeAndDetail(file, 0, detail)),
      file_(std::move(file)),
      detail_(std::move(detail)) {}

PlotError::PlotError(std::string file, int64_t line, std::string detail)
    : std::runtime_error(placeAndDetail(file, line, detail)),
      file_(std::move(file)),
      line_(line),
      detail_(std::move(detail)) {}

}  // namespace vesculan::plot
