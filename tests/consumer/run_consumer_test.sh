#!/usr/bin/env bash
# Installs the build into a scratch prefix, builds the consumer project against it and runs it.
set -euo pipefail
build=$1
source_dir=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
test -x "$scratch/prefix/bin/vesculan-omni"
test -f "$scratch/prefix/share/man/man1/vesculan-omni.1"
test -x "$scratch/prefix/bin/vesculan"
test -f "$scratch/prefix/share/man/man1/vesculan.1"
"$scratch/prefix/bin/vesculan" --version | grep -q '^vesculan 1\.0\.0$'
# The public headers only.
unexpected=$(cd "$scratch/prefix/include" && find . -type f ! -path './vesculan/*.hpp')
nested=$(cd "$scratch/prefix/include/vesculan" && find . -mindepth 2 -type f)
if [ -n "$unexpected$nested" ]; then
  echo "headers installed outside include/vesculan/: $unexpected $nested"; exit 1
fi
cmake -S "$source_dir/project" -B "$scratch/build" -DCMAKE_PREFIX_PATH="$scratch/prefix" >/dev/null
cmake --build "$scratch/build" >/dev/null
mkdir "$scratch/out1" "$scratch/out2"
output=$("$scratch/build/consumer" "$scratch/out1" "$scratch/out2")
expected="version 1.0.0
lags 2 classes 2
pairs(1,2,1) 2 pairs(1,1,2) 2 fromPairs(2,2) 0
p(1,2,1) 1.0000 p(1,1,2) 1.0000 p(2,1,2) none
proportions 0.6667 0.3333
refused: 6101 broken.txt: a character that is not allowed in an integer"
if [ "$output" != "$expected" ]; then
  echo "unexpected output:"; echo "$output"; exit 1
fi
test "$(head -c 54 "$scratch/out1/VesculanOmni_1.txt" | tr -d '\r')" = \
  " Tolerance width (data pairs into one lag)          1"
cmp "$scratch/out1/VesculanOmni_1.txt" "$scratch/out2/VesculanOmni_1.txt"
echo "consumer project built and ran against the installed package"
