#!/usr/bin/env bash
# Builds an outside project that holds the library's sources (add_subdirectory): it must
# leave that project's cache alone, bring no tests, benchmarks or Python module, and give a
# library the project's program links and runs with.
set -euo pipefail
source_root=$1
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake -S "$here/project" -B "$scratch/build" -DVESCULAN_SOURCE_DIR="$source_root" >/dev/null

cache="$scratch/build/CMakeCache.txt"
for entry in 'CMAKE_BUILD_TYPE:[A-Z]*=.' 'Python3_EXECUTABLE:' 'BUILD_SHARED_LIBS:' \
             'VESCULAN_BUILD_TESTS:BOOL=ON' 'VESCULAN_BUILD_BENCHMARKS:BOOL=ON'; do
  if grep -q "^$entry" "$cache"; then
    echo "the subproject set the cache entry: $(grep "^$entry" "$cache")"; exit 1
  fi
done
if ! (cd "$scratch/build" && ctest -N) | grep -q '^Total Tests: 0$'; then
  echo "the subproject registered tests:"; (cd "$scratch/build" && ctest -N); exit 1
fi
targets=$(cmake --build "$scratch/build" --target help)
for target in vesculan_unit_tests vesculan_e2e_tests vesculan_test_support \
              vesculan_python_core pair_count_benchmark; do
  if grep -qw -- "$target" <<<"$targets"; then
    echo "the subproject has the target $target"; exit 1
  fi
done

cmake --build "$scratch/build" --target consumer -j 3 >/dev/null
mkdir "$scratch/out1" "$scratch/out2"
output=$("$scratch/build/consumer" "$scratch/out1" "$scratch/out2")
test "$(head -n 1 <<<"$output")" = "version 1.0.0"
grep -q '^pairs(1,2,1) 2 pairs(1,1,2) 2 fromPairs(2,2) 0$' <<<"$output"
cmp "$scratch/out1/VesculanOmni_1.txt" "$scratch/out2/VesculanOmni_1.txt"
echo "the library built and linked inside an outside project, without its tests"
