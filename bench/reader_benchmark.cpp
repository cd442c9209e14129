// Reading the largest sample file the program accepts (3000 x 3000 cells, 9 million values)
// with readSampleGrid, against `wc -w` on the same file and against one bare pass over its
// bytes in blocks of the same size. The file is made once, from a fixed seed: codes 1 to 35
// with about 5 % no-data cells (-9999).

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "input/sample_grid_reader.hpp"
#include "model/limits.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kSide = 3000;

struct BenchmarkFile {
  fs::path folder;
  fs::path path;
  int64_t size = 0;
};

// The one record shared by the whole program, created on the first call. writeBenchmarkFile fills
// it, and the benchmarks then take the path and size from it, so that function has to run first.
BenchmarkFile& benchmarkFile() {
  static BenchmarkFile file;
  return file;
}

// xorshift64*: the same file on every machine.
uint64_t nextRandom(uint64_t& state) {
  // The state must not be zero, since shifts and exclusive-ors would keep it zero for good. The
  // product wraps modulo 2^64.
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return state * 2685821657736338717ull;
}

void writeBenchmarkFile() {
  BenchmarkFile& file = benchmarkFile();
  std::string pattern = (fs::temp_directory_path() / "vesculan-bench-XXXXXX").string();
  // mkdtemp overwrites the X characters in place, so the string has to be writable and holds the
  // real folder name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  file.folder = pattern;
  file.path = file.folder / "sampledata.txt";
  std::FILE* out = std::fopen(file.path.c_str(), "wb");
  if (out == nullptr) std::abort();
  std::fprintf(out, "%d %d\n1 35\n", kSide, kSide);
  uint64_t state = 0x5eed5eed5eedull;
  std::string line;
  for (int32_t row = 0; row < kSide; ++row) {
    line.clear();
    for (int32_t column = 0; column < kSide; ++column) {
      // The shift leaves 31 bits, so the remainders fit an int.
      const uint64_t draw = nextRandom(state) >> 33;
      // One draw decides both questions: 40 is a multiple of 20 and gives -9999, while 41 gives 41
      // % 35 + 1 = 7. As 20 and 35 share the factor 5, the no-data cells are taken from codes 1,
      // 6, 11 and so on up to 31.
      const int code = draw % 20 == 0 ? -9999 : static_cast<int>(draw % 35) + 1;
      line += std::to_string(code);
      line += column + 1 < kSide ? ' ' : '\n';
    }
    std::fwrite(line.data(), 1, line.size(), out);
  }
  // Closing flushes the buffered tail; the size taken before that could be too small.
  std::fclose(out);
  file.size = static_cast<int64_t>(fs::file_size(file.path));
}

void BM_ReadSampleGrid(benchmark::State& state) {
  for (auto _ : state) {
    // Opened anew in each round, so the time includes opening the file.
    vesculan::TextSource source = vesculan::TextSource::openFile(benchmarkFile().path.c_str());
    const vesculan::Grid grid = vesculan::readSampleGrid(source, vesculan::kConsoleGridLimits);
    benchmark::DoNotOptimize(grid.cells()[0]);
  }
  state.SetBytesProcessed(state.iterations() * benchmarkFile().size);
  state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_ReadSampleGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WordCount(benchmark::State& state) {
  // The C locale spares wc the decoding of multibyte characters, and the quotes keep a temporary
  // path with spaces in one piece.
  const std::string command =
      "LC_ALL=C wc -w < '" + benchmarkFile().path.string() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("wc failed");
  }
  state.SetBytesProcessed(state.iterations() * benchmarkFile().size);
}
// wc runs in a child process, whose work the CPU time of this one would miss, hence real time.
BENCHMARK(BM_WordCount)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: every byte read in kFileBlockSize blocks and looked at once.
void BM_OnePassOverBytes(benchmark::State& state) {
  char block[vesculan::kFileBlockSize];
  for (auto _ : state) {
    const int descriptor = ::open(benchmarkFile().path.c_str(), O_RDONLY);
    int64_t lines = 0;
    for (ssize_t got; (got = ::read(descriptor, block, sizeof block)) > 0;) {
      // The search length is what remains of the bytes got, not of the block, because the last
      // read can be short. Once next reaches the end the length is 0 and memchr returns null.
      for (const char* next = block; (next = static_cast<const char*>(
                                          std::memchr(next, '\n', block + got - next)));) {
        ++lines;
        ++next;
      }
    }
    ::close(descriptor);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * benchmarkFile().size);
}
BENCHMARK(BM_OnePassOverBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  writeBenchmarkFile();
  std::printf("sample file: %s, %lld bytes\n", benchmarkFile().path.c_str(),
              static_cast<long long>(benchmarkFile().size));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  // With an error code passed in, a failed removal does not throw and the exit status stays 0.
  fs::remove_all(benchmarkFile().folder, ignored);
  return 0;
}
