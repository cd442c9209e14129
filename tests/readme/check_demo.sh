#!/usr/bin/env bash
# Runs scripts/demo.sh on this build, checks what it shows and leaves behind, and that the
# README and docs/console-program.md quote its output as it is.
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

# The summary the README quotes for the bundled map is the one vesculan prints.
quoted=$(sed -n '/^\$ vesculan transiograms examples\/meuse_soil.txt/,/^```/p' "$source_dir/README.md" |
  grep -E '^(Grid|Classes|Valid cells|Lags|Directions):')
test "$(wc -l <<<"$quoted")" -eq 5 || fail "the README quotes no summary of vesculan"
while IFS= read -r line; do
  grep -qxF -- "$line" <<<"$output" || fail "the README quotes '$line'"
done <<<"$quoted"
# The first lines of VesculanOmni_1.txt that the console program's page quotes, cut as it says.
page="$source_dir/docs/console-program.md"
quoted=$(sed -n '/cut at 86 characters:/,/^```$/p' "$page" | sed '1,/^```text$/d;$d')
written=$(head -n 8 "$folder/VesculanOmni_1.txt" | tr -d '\r' | cut -c 1-86 | sed 's/ *$//')
test "$quoted" = "$written" || fail "docs/console-program.md quotes other lines of VesculanOmni_1.txt"
echo "demo ran as the README shows"
