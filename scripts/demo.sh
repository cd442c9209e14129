#!/usr/bin/env bash
# Runs the console program on the bundled soil map in a scratch folder and shows the result.
# Usage: scripts/demo.sh [BUILD_DIR [DEMO_DIR]]   (defaults: build/release, build/demo)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$root" && cd "${1:-build/release}" && pwd)
folder=${2:-$root/build/demo}
rm -rf "$folder"
mkdir -p "$folder"
cp "$root/examples/meuse_soil.txt" "$folder/sampledata.txt"
width=2

echo "== Running vesculan-omni in $folder with tolerance width $width"
(cd "$folder" && printf '%s\n' "$width" | "$build/vesculan-omni" | tr -d '\r')
echo
for file in "$folder"/VesculanOmni_*.txt; do
  echo "== $file ($(wc -l <"$file") lines); first lines, cut at 100 characters:"
  head -n 8 "$file" | tr -d '\r' | cut -c 1-100
done
echo
"$build/vesculan-omni-plot" "$folder"
echo "== Figure of the transiograms: $folder/VesculanOmni.svg"
echo
# The same map through the command vesculan, writing into a folder beside the map.
cp "$root/examples/meuse_soil.txt" "$folder/meuse_soil.txt"
echo "== Running vesculan transiograms on $folder/meuse_soil.txt with width $width"
"$build/vesculan" transiograms "$folder/meuse_soil.txt" --width "$width" --legacy-files
if cmp -s "$folder/meuse_soil.txt.transiograms/VesculanOmni_1.txt" "$folder/VesculanOmni_1.txt"; then
  echo "== Its VesculanOmni_1.txt is the console program's, byte for byte"
fi
