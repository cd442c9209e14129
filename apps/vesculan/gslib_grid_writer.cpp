/*
 * Streams a grid to a staged file in chunks of about 1 MiB, turning the library's cell order into
 * that of GSLIB on the way. The caller supplies the text of each value through appendValue, for
 * which appendClassCode and appendShare are building blocks.
 */
#include "gslib_grid_writer.hpp"

#include <charconv>
#include <string_view>

#include "cli_failure.hpp"
#include "interrupt_request.hpp"
#include "vesculan/files.hpp"

namespace vesculan::cli {
namespace {

// Bytes gathered before each write.
constexpr size_t kChunkBytes = 1 << 20;

}  // namespace

void appendClassCode(std::string& line, int32_t code) {
  line += std::to_string(code == 0 ? kGslibNoData : code);
}

void appendShare(std::string& line, double share) {
  // Six decimals, as printf's %.6f writes them, without its cost per value.
  char text[64];
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof text, share, std::chars_format::fixed, 6);
  line.append(text, written.ptr);
}

void writeGslibGrid(OutputStaging& staging, const std::string& name, const GslibGrid& grid) {
  OutputFile file;
  int error = file.create(staging.stagedPath(name));
  if (error != 0) staging.failWriting(name, error);
  std::string chunk = grid.title + "\n" + std::to_string(grid.names.size()) + "\n";
  for (const std::string& variable : grid.names) chunk += variable + "\n";
  // Ctrl-C stops the writing between chunks; the unfinished file is abandoned.
  const auto flush = [&] {
    // After a failed write the first error is kept and nothing more is written; the loops end on
    // it and it is reported after them.
    if (error == 0) error = file.write(chunk);
    chunk.clear();
    stopIfInterrupted();
  };
  const size_t nx = static_cast<size_t>(grid.columns);
  const size_t ny = static_cast<size_t>(grid.rows);
  const size_t nz = static_cast<size_t>(grid.layers);
  for (size_t z = 0; z < nz && error == 0; ++z)
    for (size_t y = 0; y < ny && error == 0; ++y) {
      // Flips layers and rows, as the file begins at the bottom and south but the library at the
      // top and north. With 2 layers, 3 rows and 4 columns, z = 0 and y = 0 give (1 x 3 + 2) x 4 =
      // 20, the south row of the bottom layer.
      const size_t first = ((nz - 1 - z) * ny + (ny - 1 - y)) * nx;
      for (size_t x = 0; x < nx; ++x) {
        for (size_t variable = 0; variable < grid.names.size(); ++variable) {
          if (variable > 0) chunk += ' ';
          grid.appendValue(chunk, variable, first + x);
        }
        chunk += '\n';
      }
      if (chunk.size() >= kChunkBytes) flush();
    }
  flush();
  if (error == 0) error = file.finishWriting();
  // The target is replaced only after writing has finished without an error.
  if (error == 0) error = file.replaceTarget();
  if (error != 0) staging.failWriting(name, error);
  staging.addWrittenOutput(name);
}

}  // namespace vesculan::cli
