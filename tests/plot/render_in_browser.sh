#!/usr/bin/env bash
# Draws the figure of a made-up run, renders it in headless Chromium and checks the picture:
#   render_in_browser.sh PLOT_TOOL FIXTURE_WRITER PNG_CHECK CLASSES WIDTH LAGS
# Set VESCULAN_PLOT_KEEP=FOLDER to keep the figure and the screenshot there.
set -euo pipefail
tool=$1 writer=$2 checker=$3 classes=$4 width=$5 lags=$6

fail() {
  echo "render_in_browser: $*" >&2
  exit 1
}
command -v chromium >/dev/null || fail "chromium is not installed (see scripts/dependencies.txt)"
command -v xmllint >/dev/null || fail "xmllint is not installed (see scripts/dependencies.txt)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/run" "$work/profile"
"$writer" "$work/run" "$classes" "$width" "$lags"
"$tool" "$work/run" >/dev/null
figure="$work/run/VesculanOmni.svg"
xmllint --noout "$figure" || fail "the figure is not well-formed XML"
read -r figure_width figure_height < <("$checker" size "$figure")

# Chromium refuses to start as root with its sandbox on.
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
if ! HOME="$work" timeout 90 chromium --headless --disable-gpu --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --disable-dev-shm-usage --hide-scrollbars --force-device-scale-factor=1 "${sandbox[@]}" \
    --user-data-dir="$work/profile" --screenshot="$work/figure.png" \
    --window-size="$figure_width,$figure_height" "file://$figure" >"$work/chromium.log" 2>&1; then
  cat "$work/chromium.log" >&2
  fail "chromium failed"
fi
[ -s "$work/figure.png" ] || { cat "$work/chromium.log" >&2; fail "chromium wrote no screenshot"; }

if [ -n "${VESCULAN_PLOT_KEEP:-}" ]; then
  mkdir -p "$VESCULAN_PLOT_KEEP"
  cp "$figure" "$VESCULAN_PLOT_KEEP/figure-$classes.svg"
  cp "$work/figure.png" "$VESCULAN_PLOT_KEEP/figure-$classes.png"
fi
"$checker" check "$figure" "$work/figure.png"
