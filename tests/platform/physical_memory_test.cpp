#include "platform/physical_memory.hpp"

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace vesculan::platform {
namespace {

// MemTotal of /proc/meminfo in bytes; 0 when it cannot be read.
std::uint64_t memTotalBytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  std::uint64_t kibibytes = 0;
  std::string unit;
  while (meminfo >> name >> kibibytes >> unit) {
    if (name == "MemTotal:") return kibibytes * 1024;
  }
  return 0;
}

TEST(PhysicalMemory, IsTheMachinesTotalMemory) {
  const std::uint64_t expected = memTotalBytes();
  if (expected == 0) GTEST_SKIP() << "no /proc/meminfo to compare with";
  const std::uint64_t bytes = physicalMemoryBytes();
  const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  // Both count the same memory, one in pages and one in kibibytes.
  EXPECT_LT(bytes > expected ? bytes - expected : expected - bytes, page) << bytes;
}

}  // namespace
}  // namespace vesculan::platform
