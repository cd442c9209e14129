#pragma once
// One fuzz input through the readers. The first byte chooses what the rest is read as:
//   selector % 3 == 0: the sample grid file;
//   selector % 3 == 1: lines typed at an interactive terminal, read as the width is;
//   selector % 3 == 2: read requests of varying sizes, once in file blocks and once in
//                      console-sized blocks from a pipe, which must give the same values.
// Every outcome is allowed except a crash, a sanitizer report, a hang, or a broken
// invariant (then the process aborts).

#include <cstddef>
#include <cstdint>

namespace vesculan::fuzzing {

int runReaderFuzzInput(const uint8_t* data, size_t size);

}  // namespace vesculan::fuzzing
