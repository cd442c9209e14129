// Runs every file of the given folders (or the given files) through the fuzz entry point,
// so that each build exercises the fuzz corpus without libFuzzer.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "reader_fuzz_entry.hpp"

namespace fs = std::filesystem;

namespace {

void replay(const fs::path& path, int& count) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  vesculan::fuzzing::runReaderFuzzInput(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        bytes.size());
  ++count;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 0;
  for (int index = 1; index < argc; ++index) {
    const fs::path path = argv[index];
    if (fs::is_directory(path)) {
      std::vector<fs::path> files;
      for (const auto& entry : fs::directory_iterator(path)) files.push_back(entry.path());
      for (const fs::path& file : files) replay(file, count);
    } else {
      replay(path, count);
    }
  }
  std::printf("%d inputs replayed\n", count);
  return count > 0 ? 0 : 1;
}
