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
cmake -S "$source_dir/project" -B "$scratch/build" -DCMAKE_PREFIX_PATH="$scratch/prefix" >/dev/null
cmake --build "$scratch/build" >/dev/null
mkdir "$scratch/out"
output=$("$scratch/build/consumer" "$scratch/out")
expected="version 1.0.0
lags 2 classes 2
p(1,2) at lag 1: 1.0000
proportions 0.6667 0.3333
refused: 6101"
if [ "$output" != "$expected" ]; then
  echo "unexpected output:"; echo "$output"; exit 1
fi
test "$(head -c 54 "$scratch/out/VesculanOmni_1.txt" | tr -d '\r')" = \
  " Tolerance width (data pairs into one lag)          1"
echo "consumer project built and ran against the installed package"
