#!/usr/bin/env bash
# Builds the reader fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehavior-
# Sanitizer) in its own build folder and runs it for a short while on the committed corpus.
# Fails on a crash, a sanitizer report, a timeout (hang) or a memory blow-up.
#   scripts/fuzz.sh [seconds]        (default 20; FUZZ_BUILD and FUZZ_JOBS may be set)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
build=${FUZZ_BUILD:-$here/build/fuzz}
jobs=${FUZZ_JOBS:-3}
sanitizers="address,undefined"
flags="-fsanitize=fuzzer-no-link,$sanitizers -fno-sanitize-recover=all -fno-omit-frame-pointer"

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers" \
  -DVESCULAN_BUILD_BENCHMARKS=OFF -DVESCULAN_BUILD_IMPORT=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target reader_fuzzer

# New inputs go to a scratch folder; the committed corpus stays as it is.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/found"
mkdir -p "$build/fuzz-artifacts"  # a crashing input is kept here
cd "$work"
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$build/tests/reader_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/" \
  "$work/found" "$here/tests/fuzz/corpus"
echo "fuzzing the readers for ${seconds} s: no crash, no sanitizer report, no hang"
