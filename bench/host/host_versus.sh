#!/usr/bin/env bash
# Two builds side by side, the whole program as a user runs it: oxhost of BASE and of NEW render
# the built-in default preset (quality 3) on a 1600 x 1200 canvas into a PNG, alternately, RUNS
# times each on all cores and RUNS times each on one core (taskset -c 0). Prints the median wall
# times and processor times (user + system, which other load on the machine disturbs less), the
# ratios new / base (below 1: NEW is faster) and the machine's load, and checks that the two
# builds' files decode to the same pixels (also for a 16-bit Lab document).
#
#   bench/host/host_versus.sh BASE_BUILD NEW_BUILD [RUNS (default 7)] [CANVAS (default 1600x1200)]
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ $# -ge 2 ] || { echo "usage: $0 BASE_BUILD NEW_BUILD [RUNS] [CANVAS]" >&2; exit 2; }
BASE="$1" NEW="$2" RUNS="${3:-7}" CANVAS="${4:-1600x1200}"
for b in "$BASE" "$NEW"; do
    [ -x "$b/host/oxhost" ] && [ -f "$b/module/oxplugin64.so" ] ||
        { echo "build oxhost and oxplugin64 in $b first" >&2; exit 1; }
done

TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
# A scratch settings store: the plug-in renders its built-in preset.
export HOME="$TMP/home" XDG_CONFIG_HOME="$TMP/config" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_CONFIG_HOME"

# One run: the wall and processor times in seconds of BUILD's oxhost, with any prefix
# (taskset), into OUT.
run() {
    local build="$1" out="$2"
    shift 2
    /usr/bin/time -f '%e %U %S' -o "$TMP/time" "$@" "$build/host/oxhost" \
        --plugin "$build/module/oxplugin64.so" --canvas "$CANVAS" --out "$out" >/dev/null
    tail -n 1 "$TMP/time" | awk '{ print $1, $2 + $3 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load before: $(uptime)"
for cores in all one; do
    prefix=()
    [ "$cores" = one ] && prefix=(taskset -c 0)
    : >"$TMP/base.$cores"
    : >"$TMP/new.$cores"
    for ((i = 0; i < RUNS; i++)); do
        run "$BASE" "$TMP/base.png" "${prefix[@]}" >>"$TMP/base.$cores"
        run "$NEW" "$TMP/new.png" "${prefix[@]}" >>"$TMP/new.$cores"
    done
done
echo "load after:  $(uptime)"

printf '%-6s %-10s %10s %10s %10s\n' cores time "base s" "new s" "new/base"
for cores in all one; do
    for column in 1 2; do
        b="$(cut -d' ' -f$column "$TMP/base.$cores" | median)"
        n="$(cut -d' ' -f$column "$TMP/new.$cores" | median)"
        printf '%-6s %-10s %10s %10s %10.3f\n' "$cores" "$([ $column = 1 ] && echo wall ||
            echo processor)" "$b" "$n" "$(awk -v b="$b" -v n="$n" 'BEGIN { print n / b }')"
    done
done

# The files of both builds decode to the same pixels: the last runs' RGB 8-bit files, and a
# 16-bit Lab document of a smaller canvas.
status=0
same() {
    local a b
    a="$("$HERE/png_pixels.py" "$1" | cut -d' ' -f1-6)"
    b="$("$HERE/png_pixels.py" "$2" | cut -d' ' -f1-6)"
    if [ "$a" = "$b" ]; then echo "pixels identical ($3): $a"; else
        echo "PIXELS DIFFER ($3): base $a, new $b"; status=1; fi
}
same "$TMP/base.png" "$TMP/new.png" "rgb 8-bit $CANVAS"
for b in BASE NEW; do
    build="${!b}"
    "$build/host/oxhost" --plugin "$build/module/oxplugin64.so" --canvas 640x480 --mode lab \
        --depth 16 --out "$TMP/$b.lab.png" >/dev/null
done
same "$TMP/BASE.lab.png" "$TMP/NEW.lab.png" "lab 16-bit 640x480"
exit $status
