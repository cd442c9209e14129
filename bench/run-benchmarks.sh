#!/usr/bin/env bash
# Pair-count benchmarks: the engine alone (Google Benchmark, with its transforms alone and
# the reference loop in the same run) and whole runs of vesculan-omni on seeded synthetic
# grids, each with the cores used, the wall time and the peak memory (/usr/bin/time -v).
#
#   bench/run-benchmarks.sh [BUILD_FOLDER]     (default build/release, built here if needed)
#
# Set QUICK=1 to leave out the 3000 x 3000 cases, PART=engine or PART=runs for one half.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
build=${1:-$source_dir/build/release}
quick=${QUICK:-0}
part=${PART:-all}

if [ ! -x /usr/bin/time ]; then
  echo "needs /usr/bin/time (Debian package time; see scripts/dependencies.txt)" >&2
  exit 1
fi
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVESCULAN_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j 3 --target pair_count_benchmark make_grid vesculan-omni >/dev/null
build=$(cd "$build" && pwd)

program=$build/vesculan-omni
benchmark=$build/bench/pair_count_benchmark
make_grid=$build/bench/make_grid
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

all_cores=$(nproc)
echo "Machine: $(nproc --all) cores online, $all_cores usable by this process"
echo

# Runs a command under /usr/bin/time -v and prints cores, wall time and peak memory.
timed() {
  local label=$1 cores=$2
  shift 2
  local report=$scratch/time.txt
  /usr/bin/time -v -o "$report" "$@" >"$scratch/out.txt" 2>"$scratch/err.txt" || {
    echo "$label: failed"; cat "$scratch/err.txt"; return 1; }
  local wall rss
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$report")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$report")
  printf '%-44s cores %2s  wall %10s  peak %7.1f MiB\n' "$label" "$cores" "$wall" \
    "$(awk -v kb="$rss" 'BEGIN { print kb / 1024 }')"
}

if [ "$part" != runs ]; then
echo "== The engine alone (same process: engine, transforms alone, plain loop) =="
small_filter='^(engine|reference|engineTransformsOnly)/(20|100|300|1000)/'
"$benchmark" --benchmark_filter="$small_filter" 2>/dev/null | grep -E '^(engine|reference)'
if [ "$quick" != 1 ]; then
  # columns/rows/classes/width/lags (0: all)/directions (0: omni, 1: four quarters and omni)
  for filter in 'engineTransformsOnly/3000' 'engine/3000/3000/35/2/0/0' 'engine/3000/3000/35/2/0/1' \
                'engine/3000/3000/35/2/200/1' 'engine/3000/3000/35/1/0/0' \
                'engine/3000/3000/35/1/200/0' 'lagMap/3000/3000/35/100' 'engineWithBudget/8000'; do
    timed "$filter" "$all_cores" "$benchmark" --benchmark_filter="^$filter"
    grep -E '^(engine|lagMap)' "$scratch/out.txt" || cat "$scratch/out.txt"
  done
  echo "-- 2 cores"
  timed "engine/3000/3000/35/2/0/0" 2 taskset -c 0,1 "$benchmark" \
    --benchmark_filter='^engine/3000/3000/35/2/0/0'
  grep -E '^engine' "$scratch/out.txt"
fi
echo
fi

[ "$part" = engine ] && exit 0
echo "== Whole runs of vesculan-omni (reading, counting, writing) =="
# columns rows classes width seed
cases=("100 80 5 2 1" "300 300 5 1 2" "1000 1000 8 2 3")
[ "$quick" != 1 ] && cases+=("3000 3000 35 2 4")
for entry in "${cases[@]}"; do
  read -r columns rows classes width seed <<<"$entry"
  folder=$scratch/run-$columns-$rows-$classes
  mkdir -p "$folder"
  "$make_grid" "$columns" "$rows" "$classes" "$seed" "$folder/sampledata.txt"
  pins=("$all_cores")
  [ "$columns" = 3000 ] && pins+=(2)
  for cores in "${pins[@]}"; do
    if [ "$cores" = "$all_cores" ]; then pin=(); else pin=(taskset -c 0,1); fi
    (cd "$folder" && timed "run $columns x $rows x $classes, width $width" "$cores" \
      "${pin[@]}" sh -c "echo $width | '$program'")
  done
done
