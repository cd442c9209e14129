// libFuzzer target over the sample grid reader and the free-form reader (clang only).
#include <cstddef>
#include <cstdint>

#include "reader_fuzz_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return vesculan::fuzzing::runReaderFuzzInput(data, size);
}
