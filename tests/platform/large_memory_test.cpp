/*
 * Obtains large blocks and checks that each starts on a 2 MiB boundary, can be written to its last
 * byte and can be released, as can a null pointer.
 */
#include "platform/large_memory.hpp"

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

namespace vesculan::platform {
namespace {

TEST(LargeMemory, IsAlignedToAHugePageAndUsableToItsEnd) {
  constexpr size_t kHugePage = size_t{2} << 20;
  // Below, at and just above one page of 2097152 bytes.
  for (const size_t bytes : {size_t{1}, kHugePage, kHugePage + 1}) {
    void* memory = obtainLargeMemory(bytes);
    ASSERT_NE(memory, nullptr) << bytes;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % kHugePage, 0u) << bytes;
    std::memset(memory, 0xab, bytes);
    EXPECT_EQ(static_cast<unsigned char*>(memory)[bytes - 1], 0xab);
    releaseLargeMemory(memory);
  }
  releaseLargeMemory(nullptr);
}

}  // namespace
}  // namespace vesculan::platform
