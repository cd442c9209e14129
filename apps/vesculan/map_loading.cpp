/*
 * Decides how an input is to be read and hands it to the sample reader or the raster reader.
 * Standard input, FIFOs and devices give their bytes once, so they are read whole and the format
 * is guessed from memory; other paths are looked at briefly for the guess and then read by name.
 * Both ways use the same test on the same number of leading bytes, and both refuse raster options
 * for a sample file.
 */
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "cli_failure.hpp"
#include "loaded_map.hpp"
#include "folder_operations.hpp"
#include "raster_map_reader.hpp"
#include "sample_map_reader.hpp"
#include "streamed_input.hpp"

namespace vesculan::cli {

namespace {

constexpr size_t kGuessedBytes = 4096;

// The map in bytes read already, from a stream that cannot be read again.
LoadedMap loadStreamedMap(const TransiogramsArguments& arguments) {
  std::string bytes = readWholeStream(arguments.input);
  bool sample = arguments.format == InputFormat::sample;
  if (arguments.format == InputFormat::guessed) {
    // substr stops at the end of the bytes, so a shorter stream is judged whole.
    sample = looksLikeSampleText(std::string_view(bytes).substr(0, kGuessedBytes));
  }
  if (sample) {
    // Can only be checked once the format is settled, since a guessed input may turn out to be
    // either kind. Band 1 counts as not given.
    if (arguments.window || arguments.band != 1) {
      throw CliFailure("--band and --window are for rasters, and '" + arguments.input +
                       "' is read as a sample file; give --format raster if it is a raster");
    }
    return readSampleMap(arguments.input, arguments.noData, &bytes);
  }
  return readRasterMap(arguments.input, arguments, &bytes);
}

}  // namespace

bool looksLikeSampleFile(const std::string& path) {
  std::string start;
  // When the start cannot be read the answer is true, so under a guessed format loadMap sends the
  // file to the sample reader.
  if (platform::readFileStart(path.c_str(), kGuessedBytes, start) != 0) return true;
  return looksLikeSampleText(start);
}

// Skips blanks, takes an optional sign and digits, then looks at what follows. "12 7" and "-3,4"
// pass; "3.5" fails at the point, and empty or blank text fails for want of a digit.
bool looksLikeSampleText(std::string_view start) {
  size_t begin = 0;
  while (begin < start.size() && std::isspace(static_cast<unsigned char>(start[begin]))) ++begin;
  size_t end = begin;
  if (end < start.size() && (start[end] == '-' || start[end] == '+')) ++end;
  const size_t digits = end;
  while (end < start.size() && std::isdigit(static_cast<unsigned char>(start[end]))) ++end;
  // A sign alone is no number.
  if (end == digits) return false;
  // The number must end there: a separator of the free-form layout, or the file's end.
  return end == start.size() || start[end] == ' ' || start[end] == '\t' || start[end] == ',' ||
         start[end] == '\r' || start[end] == '\n' || start[end] == '/';
}

CliFailure inputNotFound(const std::string& path, int error) {
  if (error == ELOOP) {
    return CliFailure("cannot open '" + path +
                      "': its symbolic links form a loop (or a chain too long to follow); "
                      "check where they point");
  }
  // strerror(0) would describe success, so error 0 gets words of its own.
  return CliFailure("cannot open '" + path +
                    "': " + (error != 0 ? std::string(std::strerror(error)) : "no such file") +
                    "; check the name");
}

LoadedMap loadMap(const TransiogramsArguments& arguments) {
  const std::string& path = arguments.input;
  // Comes before the path is looked up, as this name stands for a stream and not for a file.
  if (path == kStandardInputName) return loadStreamedMap(arguments);
  int error = 0;
  const platform::PathKind kind = platform::pathKind(path.c_str(), &error);
  if (kind == platform::PathKind::missing) throw inputNotFound(path, error);
  if (kind == platform::PathKind::folder) {
    throw CliFailure("'" + path + "' is a folder; INPUT is a sample file or a raster");
  }
  // A FIFO or a device gives its bytes once: they are read whole before anything else.
  if (kind == platform::PathKind::other) return loadStreamedMap(arguments);
  bool sample = arguments.format == InputFormat::sample;
  // The guess reads the start of the file and the reader then begins again from the path, which is
  // why streams had to leave by the branches above.
  if (arguments.format == InputFormat::guessed) sample = looksLikeSampleFile(path);
  if (sample) {
    if (arguments.window || arguments.band != 1) {
      throw CliFailure("--band and --window are for rasters, and '" + path +
                       "' is read as a sample file; give --format raster if it is a raster");
    }
    return readSampleMap(path, arguments.noData);
  }
  return readRasterMap(path, arguments);
}

}  // namespace vesculan::cli
