// The four result files of a 35-class, 3000-lag result (about 29 MB in 12 000 lines),
// written by writeResultFiles, against the floor: the same bytes handed to the system with
// one write call. A third case writes the files onto /dev/null to show the cost of laying
// the lines out alone.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "model/transiograms_builder.hpp"
#include "output/result_file_format.hpp"
#include "vesculan/result_files.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vesculan;

constexpr int32_t kClasses = 35;
constexpr int32_t kLags = 3000;
constexpr int32_t kWidth = 1;

// Random pair counts of every class pair and lag.
const Transiograms& sampleTables() {
  // Built on the first call and kept. The benchmarks call this once before their loops so that
  // drawing the counts stays out of the measured time.
  static const Transiograms result = [] {
    TransiogramCounts counts;
    counts.classCount = kClasses;
    counts.lagCount = kLags;
    counts.width = kWidth;
    counts.directions = {Direction{}};
    std::mt19937 generator(7);
    std::uniform_int_distribution<int64_t> count(0, 100000);
    // 35 x 35 x 3000 = 3,675,000 counts. The cast comes first so that the product is formed in
    // size_t.
    counts.pairs.resize(static_cast<size_t>(kClasses) * kClasses * kLags);
    for (int64_t& pairs : counts.pairs) pairs = count(generator);
    counts.distanceSums.assign(kLags, 0.0);
    counts.lagPairs.assign(kLags, 0);
    counts.classCells.resize(kClasses);
    for (int64_t& cells : counts.classCells) cells = count(generator);
    // The total is summed from the class counts so that the two agree.
    for (const int64_t cells : counts.classCells) counts.validCells += cells;
    return TransiogramsBuilder::build(std::move(counts));
  }();
  return result;
}

// A scratch folder next to the working directory's file system (TMPDIR or /tmp).
class BenchFolder {
 public:
  // Makes a new folder and moves the whole process into it, so relative file names land there
  // until the destructor runs. Two of these should not overlap in time unless they are nested,
  // since each restores the directory it found.
  BenchFolder() {
    std::string pattern = (fs::temp_directory_path() / "vesculan-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(path_);
  }
  ~BenchFolder() {
    // Leaves the folder before deleting it, so that the process is not left in a directory that is
    // gone.
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }

 private:
  fs::path path_;
  fs::path previous_;
};

void writeAllResultFiles() { writeResultFiles(sampleTables(), "."); }

// Adds up the sizes under relative names, so it needs a live BenchFolder and files already
// written; file_size throws for a missing one.
uintmax_t resultBytes() {
  uintmax_t total = 0;
  for (int32_t number = 1; number <= result_file_format::kFileCount; ++number) {
    total += fs::file_size(result_file_format::fileName(number));
  }
  return total;
}

void BM_WriteResultFiles(benchmark::State& state) {
  sampleTables();
  BenchFolder folder;
  writeAllResultFiles();  // the files exist from here on: each round replaces them
  // Measured once, as each round writes the same tables.
  const uintmax_t bytes = resultBytes();
  for (auto _ : state) writeAllResultFiles();
  state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
  state.counters["fileBytes"] = static_cast<double>(bytes);
}

void BM_WriteResultFilesOntoDevNull(benchmark::State& state) {
  sampleTables();
  BenchFolder folder;
  writeAllResultFiles();
  // The sizes must be taken while the names are still regular files: file_size follows links, and
  // /dev/null has no file size to give.
  const uintmax_t bytes = resultBytes();
  for (int32_t number = 1; number <= result_file_format::kFileCount; ++number) {
    // create_symlink fails on a name that exists, so the file goes first.
    fs::remove(result_file_format::fileName(number));
    fs::create_symlink("/dev/null", result_file_format::fileName(number));
  }
  for (auto _ : state) writeAllResultFiles();
  state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
}

void BM_FloorOneWriteOfTheSameBytes(benchmark::State& state) {
  sampleTables();
  BenchFolder folder;
  writeAllResultFiles();
  std::string bytes;
  for (int32_t number = 1; number <= result_file_format::kFileCount; ++number) {
    const int descriptor = ::open(result_file_format::fileName(number), O_RDONLY);
    const size_t size = fs::file_size(result_file_format::fileName(number));
    // Each file is appended behind the earlier ones, so bytes ends up holding them all in number
    // order.
    const size_t start = bytes.size();
    bytes.resize(start + size);
    if (::read(descriptor, bytes.data() + start, size) != static_cast<ssize_t>(size)) {
      throw std::runtime_error("short read");
    }
    ::close(descriptor);
  }
  for (auto _ : state) {
    // Truncating makes each round start from an empty file. Opening and closing count towards the
    // time, and the file disappears with the scratch folder.
    const int descriptor = ::open("floor.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A partial write is treated as a failure rather than continued, because the floor is meant to
    // be a single call.
    if (::write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("short write");
    }
    ::close(descriptor);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes.size() * state.iterations()));
}

// Rounds repeat until about two seconds are measured, which evens out variation between single
// writes.
BENCHMARK(BM_WriteResultFiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WriteResultFilesOntoDevNull)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FloorOneWriteOfTheSameBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
