#!/usr/bin/env bash
# The whole program as a user runs it: oxhost renders a 6000 x 4000 canvas through the plug-in in
# RGB8, RGB16, CMYK8 and Lab16, timed by /usr/bin/time (wall clock and peak memory of the
# process), then once more with an abort answered 1.5 s after Start. Needs a build made with
# -DVL_BUILD_BENCH=ON (or any build with oxhost and oxplugin64) in BUILD (default build/bench).
#
#   bench/host/host_render.sh [BUILD]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build/bench}"
HOST="$BUILD/host/oxhost"
PLUGIN="$BUILD/module/oxplugin64.so"
[ -x "$HOST" ] && [ -f "$PLUGIN" ] || { echo "build oxhost and oxplugin64 in $BUILD first" >&2; exit 1; }

TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
# A scratch settings store: the plug-in renders its built-in preset.
export HOME="$TMP/home" XDG_CONFIG_HOME="$TMP/config" QT_QPA_PLATFORM=offscreen

printf '%-8s %10s %12s %s\n' mode "wall s" "peak MB" result
for case in "rgb 8" "rgb 16" "cmyk 8" "lab 16"; do
    set -- $case
    /usr/bin/time -f '%e %M' -o "$TMP/time" "$HOST" --plugin "$PLUGIN" --canvas 6000x4000 \
        --mode "$1" --depth "$2" --out "$TMP/out.tif" && status=0 || status=$?
    read -r wall kb < <(tail -n 1 "$TMP/time")
    printf '%-8s %10s %12d %s\n' "$1$2" "$wall" "$((kb / 1024))" "exit $status"
done

# The abort: the host answers "cancel" 1500 ms after Start; what lies beyond that in the wall
# time is the read before the render started polling plus the latency of the abort.
/usr/bin/time -f '%e %M' -o "$TMP/time" "$HOST" --plugin "$PLUGIN" --canvas 6000x4000 \
    --out "$TMP/out.tif" --abort-after-ms 1500 2>/dev/null && status=0 || status=$?
read -r wall kb < <(tail -n 1 "$TMP/time")
printf '%-8s %10s %12d %s\n' "abort" "$wall" "$((kb / 1024))" "exit $status (2: cancelled)"
