#!/usr/bin/env bash
# Peak memory of a window session as a user runs it: oxhost opens the plug-in's window over a
# built-in canvas (default 6000 x 4000 CMYK, 16 bits) on a private X server, waits until the
# window is shown and its preview rendered (the process stays idle for a second), then either
# presses Return (OK: the final render goes into the document and the host writes it) or
# Escape (Cancel). Prints, per build and session, the time until the window showed, the wall
# time and the peak resident memory of the process (/usr/bin/time %M, in megabytes of 10^6
# bytes, the unit of the benchmarks' limits). Several builds are run in turn, session by
# session, so that their figures share the machine's load.
#
#   bench/host/window_memory.sh [-c WxH] [-m MODE] [-d DEPTH] [-n RUNS] BUILD [BUILD...]
set -euo pipefail

if [ "${1:-}" = --session ]; then
    # One session, on the X server xvfb-run made: BUILD ACTION CANVAS MODE DEPTH TMP.
    build=$2 action=$3 canvas=$4 mode=$5 depth=$6 tmp=$7
    start=$(date +%s.%N)
    /usr/bin/time -f '%e %M' -o "$tmp/time" "$build/host/oxhost" \
        --plugin "$build/module/oxplugin64.so" --canvas "$canvas" --mode "$mode" --depth "$depth" \
        --dialog --out "$tmp/out.png" >"$tmp/log" 2>&1 &
    pid=$!
    window=
    for _ in $(seq 1 1200); do
        window=$(xdotool search --onlyvisible --name Ondrix 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    shown=$(date +%s.%N)
    # The preview is rendered once the host process (the child of time) stops using the CPU.
    host=$(pgrep -P "$pid" | head -n 1 || true)
    ticks() { awk '{ print $14 + $15 }' "/proc/$host/stat" 2>/dev/null || echo 0; }
    last=-1
    for _ in $(seq 1 240); do
        now=$(ticks)
        [ "$now" = "$last" ] && break
        last=$now
        sleep 1
    done
    if [ -n "$window" ]; then
        xdotool windowactivate --sync "$window" 2>/dev/null || true
        if [ "$action" = ok ]; then xdotool key Return; else xdotool key Escape; fi
    fi
    wait "$pid" && status=0 || status=$?
    read -r wall kb < <(tail -n 1 "$tmp/time")
    printf '%.2f %s %d %d\n' "$(echo "$shown - $start" | bc)" "$wall" "$((kb * 1024 / 1000000))" "$status"
    exit 0
fi

canvas=6000x4000 mode=cmyk depth=16 runs=1
while getopts c:m:d:n: option; do
    case $option in
    c) canvas=$OPTARG ;;
    m) mode=$OPTARG ;;
    d) depth=$OPTARG ;;
    n) runs=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: $0 [-c WxH] [-m MODE] [-d DEPTH] [-n RUNS] BUILD..." >&2; exit 2; }
for build in "$@"; do
    [ -x "$build/host/oxhost" ] && [ -f "$build/module/oxplugin64.so" ] \
        || { echo "build oxhost and oxplugin64 in $build first" >&2; exit 1; }
done

TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
echo "canvas $canvas $mode$depth; $(uptime)"
printf '%-40s %-7s %8s %8s %9s %s\n' build session "shown s" "wall s" "peak MB" exit
for _ in $(seq 1 "$runs"); do
    for action in cancel ok; do
        for build in "$@"; do
            # A scratch settings store: the window opens on the built-in preset.
            rm -rf "$TMP/home" && mkdir -p "$TMP/home"
            read -r shown wall mb status < <(HOME="$TMP/home" XDG_CONFIG_HOME="$TMP/home/config" \
                XDG_DATA_HOME="$TMP/home/data" XDG_CACHE_HOME="$TMP/home/cache" \
                QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24" \
                "$0" --session "$build" "$action" "$canvas" "$mode" "$depth" "$TMP")
            printf '%-40s %-7s %8s %8s %9s %s\n' "$build" "$action" "$shown" "$wall" "$mb" "$status"
        done
    done
done
