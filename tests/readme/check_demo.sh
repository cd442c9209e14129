#!/usr/bin/env bash
# Runs scripts/demo.sh on this build and checks what it shows and leaves behind.
set -euo pipefail
source_dir=$1
build_dir=$2
folder="$build_dir/readme-demo"
output=$("$source_dir/scripts/demo.sh" "$build_dir" "$folder")
fail() { echo "demo check failed: $*"; echo "$output"; exit 1; }
grep -qx 'Stop - Program terminated.' <<<"$output" || fail "no closing line"
grep -q "== $folder/VesculanOmni_1.txt (70 lines)" <<<"$output" || fail "no result file listing"
grep -qx '   .5366;  .3493;  .1141;' <<<"$output" || fail "class proportions"
grep -q "Figure of the transiograms: $folder/VesculanOmni.svg" <<<"$output" || fail "no figure line"
test -s "$folder/VesculanOmni.svg" || fail "no figure"
grep -q '<svg' "$folder/VesculanOmni.svg" || fail "figure is not SVG"
test ! -e "$folder/VesculanOmni_2.txt" || fail "three classes write one file"
grep -qx 'Lags:        19 of width 2, the last centred at 37 cell widths' <<<"$output" ||
  fail "no summary of vesculan"
grep -qx "== Its VesculanOmni_1.txt is the console program's, byte for byte" <<<"$output" ||
  fail "vesculan's result file differs"
test -s "$folder/meuse_soil.txt.transiograms/summary.json" || fail "no summary.json"
echo "demo ran as the README shows"
