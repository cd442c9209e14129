#!/usr/bin/env bash
# Draws the figures of the documentation from the Jura rock map (examples/jura_rock.txt) and
# renders them to PNG in headless Chromium:
#   scripts/draw-docs-figures.sh [BUILD_DIR]     (default build/release)
# docs/jura_rock_transiograms.png   one direction with its Markov chain fit (vesculan)
# docs/jura_rock_directions.png     four directions, each with its own Markov chain fit
# docs/jura_rock_lag_map.png        the lag maps of the auto-transiograms, offsets up to 12
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
map=$root/examples/jura_rock.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/vesculan" transiograms "$map" --fit markov --lag-map 12 --output "$work/one" --quiet \
  >/dev/null
"$build/vesculan" transiograms "$map" --directions 0,45,90,135 --fit markov \
  --output "$work/four" --quiet >/dev/null

shoot() {  # SVG PNG
  local size width height
  size=$(sed -n 's/.*viewBox="0 0 \([0-9.]*\) \([0-9.]*\)".*/\1 \2/p' "$1" | head -1)
  read -r width height <<<"$size"
  width=${width%.*} height=${height%.*}
  local sandbox=()
  [ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
  HOME="$work" chromium --headless --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --disable-dev-shm-usage --hide-scrollbars \
    --force-device-scale-factor=1 "${sandbox[@]}" --user-data-dir="$work/profile" \
    --screenshot="$2" --window-size="$width,$height" "file://$1" >/dev/null 2>&1
  [ -s "$2" ] || { echo "draw-docs-figures: chromium drew no $2" >&2; exit 1; }
}
shoot "$work/one/transiograms.svg" "$root/docs/jura_rock_transiograms.png"
shoot "$work/four/transiograms.svg" "$root/docs/jura_rock_directions.png"
shoot "$work/one/lag-map.svg" "$root/docs/jura_rock_lag_map.png"
echo "wrote docs/jura_rock_transiograms.png, jura_rock_directions.png, jura_rock_lag_map.png"
