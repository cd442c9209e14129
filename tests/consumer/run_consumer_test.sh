#!/usr/bin/env bash
# Installs the build into a scratch prefix, moves the prefix elsewhere (the package must not
# depend on where it was installed) and builds the consumer project against it, by the
# package's name and by its former one, and runs it.
set -euo pipefail
build=$1
expects_raster=$2
source_dir=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/installed" >/dev/null
mv "$scratch/installed" "$scratch/prefix"
test -x "$scratch/prefix/bin/vesculan-omni"
test -f "$scratch/prefix/share/man/man1/vesculan-omni.1"
test -x "$scratch/prefix/bin/vesculan"
test -f "$scratch/prefix/share/man/man1/vesculan.1"
"$scratch/prefix/bin/vesculan" --version | grep -q '^vesculan 1\.0\.0$'
# The console program does without GDAL, also as installed.
if ldd "$scratch/prefix/bin/vesculan-omni" | grep -qi gdal; then
  echo "the installed vesculan-omni loads GDAL"; exit 1
fi
# The public headers only.
unexpected=$(cd "$scratch/prefix/include" && find . -type f ! -path './vesculan/*.hpp')
nested=$(cd "$scratch/prefix/include/vesculan" && find . -mindepth 2 -type f)
if [ -n "$unexpected$nested" ]; then
  echo "headers installed outside include/vesculan/: $unexpected $nested"; exit 1
fi
# The package's files name no absolute path: not the build's, not the prefix's, not a
# dependency's (those are found again when the package is loaded).
package_files=$(find "$scratch/prefix" -path '*/cmake/*' -name '*.cmake')
if grep -nE '"/[^"]|[;:]/|[[:space:]]/[a-z]' $package_files | grep -v '^[^:]*:[0-9]*:[[:space:]]*#'; then
  echo "absolute paths in the installed CMake package"; exit 1
fi

expected="version 1.0.0
lags 2 classes 2
pairs(1,2,1) 2 pairs(1,1,2) 2 fromPairs(2,2) 0
p(1,2,1) 1.0000 p(1,1,2) 1.0000 p(2,1,2) none
proportions 0.6667 0.3333
refused: 6101 broken.txt: a character that is not allowed in an integer"
for package in vesculan VesculanOmni; do
  consumer_build="$scratch/build-$package"
  cmake -S "$source_dir/project" -B "$consumer_build" -DCMAKE_PREFIX_PATH="$scratch/prefix" \
    -DCONSUMER_PACKAGE=$package >/dev/null
  cmake --build "$consumer_build" >/dev/null
  out="$scratch/out-$package"
  mkdir "$out" "$out/1" "$out/2"
  output=$("$consumer_build/consumer" "$out/1" "$out/2")
  if [ "$output" != "$expected" ]; then
    echo "unexpected output ($package):"; echo "$output"; exit 1
  fi
  test "$(head -c 54 "$out/1/VesculanOmni_1.txt" | tr -d '\r')" = \
    " Tolerance width (data pairs into one lag)          1"
  cmp "$out/1/VesculanOmni_1.txt" "$out/2/VesculanOmni_1.txt"
  if [ "$expects_raster" = ON ]; then
    test -x "$consumer_build/raster_consumer" || { echo "no $package::raster"; exit 1; }
    test "$("$consumer_build/raster_consumer" "$scratch/missing.tif")" = "raster refused: 6616"
  elif [ -e "$consumer_build/raster_consumer" ]; then
    echo "$package::raster in a build without GDAL"; exit 1
  fi
done
echo "consumer project built and ran against the installed package, moved"
