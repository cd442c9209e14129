#!/usr/bin/env bash
# Draws a figure, renders it in headless Chromium and checks the picture:
#   render_in_browser.sh PLOT_TOOL PNG_CHECK fixture FIXTURE_WRITER CLASSES WIDTH LAGS
#   render_in_browser.sh PLOT_TOOL PNG_CHECK run VESCULAN_OMNI SAMPLE_FILE WIDTH
#   render_in_browser.sh PLOT_TOOL PNG_CHECK sample SAMPLE_WRITER directions|lag-maps
#   render_in_browser.sh PLOT_TOOL PNG_CHECK command VESCULAN SAMPLE_FILE [OPTION...]
# "fixture" draws made-up result files; "run" runs the console program on a sample file;
# "sample" has the figure renderers draw a hand-made model; "command" has vesculan
# transiograms count a map and draw its figure. Each figure is rendered at its
# natural size and in a window of half that size, which it must fit.
# Set VESCULAN_PLOT_KEEP=FOLDER to keep the figure and the screenshots there.
set -euo pipefail
tool=$1 checker=$2 mode=$3
shift 3

fail() {
  echo "render_in_browser: $*" >&2
  exit 1
}
command -v chromium >/dev/null || fail "chromium is not installed (see scripts/dependencies.txt)"
command -v xmllint >/dev/null || fail "xmllint is not installed (see scripts/dependencies.txt)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/run" "$work/profile"
figure="$work/run/VesculanOmni.svg"
check=check
case "$mode" in
  fixture)
    "$1" "$work/run" "$2" "$3" "$4"
    name="classes-$2"
    "$tool" "$work/run" >/dev/null
    ;;
  run)
    cp "$2" "$work/run/sampledata.txt"
    (cd "$work/run" && printf '%s\n' "$3" | "$1" >/dev/null) || fail "the console program failed"
    name=$(basename "$2" .txt)
    "$tool" "$work/run" >/dev/null
    ;;
  sample)
    "$1" "$2" "$figure"
    name="$2"
    [ "$2" = lag-maps ] && check=check-lag-map
    ;;
  command)
    vesculan=$1 map=$2
    shift 2
    "$vesculan" transiograms "$map" --output "$work/out" --quiet "$@" >/dev/null ||
      fail "vesculan failed"
    figure="$work/out/transiograms.svg"
    name="command-$(basename "$map" .txt)"
    ;;
  *) fail "unknown mode $mode" ;;
esac
xmllint --noout "$figure" || fail "the figure is not well-formed XML"
read -r figure_width figure_height < <("$checker" size "$figure")

# Chromium refuses to start as root with its sandbox on.
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
shoot() {  # WIDTH HEIGHT PNG
  if ! HOME="$work" timeout 90 chromium --headless --disable-gpu --no-first-run \
      --disable-background-networking --disable-component-update --disable-sync \
      --disable-dev-shm-usage --hide-scrollbars --force-device-scale-factor=1 "${sandbox[@]}" \
      --user-data-dir="$work/profile" --screenshot="$3" \
      --window-size="$1,$2" "file://$figure" >"$work/chromium.log" 2>&1; then
    cat "$work/chromium.log" >&2
    fail "chromium failed"
  fi
  [ -s "$3" ] || { cat "$work/chromium.log" >&2; fail "chromium wrote no screenshot"; }
}
shoot "$figure_width" "$figure_height" "$work/figure.png"
half_width=$(( figure_width / 2 ))
half_height=$(( (figure_height * half_width + figure_width / 2) / figure_width ))
shoot "$half_width" "$half_height" "$work/figure-half.png"

if [ -n "${VESCULAN_PLOT_KEEP:-}" ]; then
  mkdir -p "$VESCULAN_PLOT_KEEP"
  cp "$figure" "$VESCULAN_PLOT_KEEP/figure-$name.svg"
  cp "$work/figure.png" "$VESCULAN_PLOT_KEEP/figure-$name.png"
  cp "$work/figure-half.png" "$VESCULAN_PLOT_KEEP/figure-$name-half.png"
fi
"$checker" "$check" "$figure" "$work/figure.png"
"$checker" "$check" "$figure" "$work/figure-half.png"
