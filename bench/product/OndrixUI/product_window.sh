#!/usr/bin/env bash
# Runs the product window's benchmarks as a user sees the window: on a private X server
# (xvfb-run, Qt's xcb platform) with a scratch settings store, so that the window opens on the
# built-in preset. Needs a build made with -DVL_BUILD_BENCH=ON in BUILD (default build/release).
# The opening against the render and preset to preview run first, in a process of their own
# (the first opening in a process is the one a user waits for first); the big document's
# session in another, as a host runs it, so that its peak memory is the session's and not what
# the windows before it left in caches; then the rest. With BASE set to another build, the
# first two sets run on its library first, in the same run, for a side-by-side comparison.
#
#   [BASE=<build>] bench/product/OndrixUI/product_window.sh [BUILD] [benchmark options...]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
BUILD="${1:-$ROOT/build/release}"
[ $# -gt 0 ] && shift
BENCH="$BUILD/bench/product/OndrixUI/productWindowBench"
[ -x "$BENCH" ] || { echo "build productWindowBench in $BUILD first" >&2; exit 1; }

. "$ROOT/tests/support/scratch_home.sh"
export QT_QPA_PLATFORM=xcb
run() { xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$BENCH" "$@"; }
if [ $# -gt 0 ]; then
    run "$@"
else
    speed='OpenVersusRender|PresetToPreview'
    if [ -n "${BASE:-}" ]; then
        echo "== $BASE"
        VL_BENCH_PLUGIN="$BASE/module/oxplugin64.so" run --benchmark_filter="$speed"
        VL_BENCH_PLUGIN="$BASE/module/oxplugin64.so" run --benchmark_filter=BigDocumentSession
        echo "== $BUILD"
    fi
    run --benchmark_filter="$speed"
    run --benchmark_filter=BigDocumentSession
    run --benchmark_filter='ProductWindow|Paint|WindowActivation'
fi
