#!/usr/bin/env bash
# The console program of two builds side by side: whole runs (reading, counting, writing) on
# the same seeded grids, interleaved old, new, old, new, ..., and the median wall time and
# peak memory of each. The result files of the two are compared byte for byte as well.
#
#   bench/compare-console-builds.sh OLD_PROGRAM NEW_PROGRAM [ROUNDS]   (default 5 rounds)
#
# The grids come from the new build's bench/make_grid (build/release unless BUILD is set).
# Set CASES to a list of "columns rows classes width seed" entries to choose the runs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
old_program=$(realpath "$1")
new_program=$(realpath "$2")
rounds=${3:-5}
build=${BUILD:-$(dirname "$here")/build/release}
make_grid=$build/bench/make_grid
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [ -n "${CASES:-}" ]; then
  mapfile -t cases <<<"$CASES"
else
  cases=("300 300 5 1 2" "3000 3000 35 2 4")
fi

# Prints "seconds kilobytes cpu-seconds" of one run of program in folder with the width typed.
run_once() {
  local program=$1 folder=$2 width=$3
  (cd "$folder" && /usr/bin/time -f '%e %M %U %S' -o "$scratch/time" \
    sh -c "echo $width | '$program' >/dev/null 2>&1")
  awk '{ print $1, $2, $3 + $4 }' "$scratch/time"
}

median() { sort -g | awk '{ value[NR] = $1 } END { print value[int((NR + 1) / 2)] }'; }

echo "Machine: $(nproc) cores usable; $rounds interleaved rounds per case"
for entry in "${cases[@]}"; do
  read -r columns rows classes width seed <<<"$entry"
  for side in old new; do
    mkdir -p "$scratch/$side"
    rm -f "$scratch/$side"/VesculanOmni_*.txt
  done
  "$make_grid" "$columns" "$rows" "$classes" "$seed" "$scratch/old/sampledata.txt"
  cp "$scratch/old/sampledata.txt" "$scratch/new/sampledata.txt"
  : >"$scratch/old.times"
  : >"$scratch/new.times"
  for _ in $(seq "$rounds"); do
    run_once "$old_program" "$scratch/old" "$width" >>"$scratch/old.times"
    run_once "$new_program" "$scratch/new" "$width" >>"$scratch/new.times"
  done
  for file in "$scratch"/old/VesculanOmni_*.txt; do
    cmp -s "$file" "$scratch/new/$(basename "$file")" ||
      { echo "result files differ: $(basename "$file")"; exit 1; }
  done
  for side in old new; do
    seconds=$(cut -d' ' -f1 "$scratch/$side.times" | median)
    kilobytes=$(cut -d' ' -f2 "$scratch/$side.times" | median)
    cpu=$(cut -d' ' -f3 "$scratch/$side.times" | median)
    printf '%-26s %s: median %7.2f s wall, %8.2f s CPU, peak %8.1f MiB\n' \
      "$columns x $rows x $classes, width $width" "$side" "$seconds" "$cpu" \
      "$(awk -v kb="$kilobytes" 'BEGIN { print kb / 1024 }')"
  done
done
echo "result files identical byte for byte"
