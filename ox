#!/usr/bin/env bash
# Project driver. `./ox test` sets up, builds and runs every test; `./ox render` renders
# the built-in default preset through the stand-in host.
set -euo pipefail
CALLER_DIR="$PWD"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$ROOT"

# procps gives the ps with which ./ox finds what it started still running, to end it.
PACKAGES=(build-essential cmake ninja-build ccache pkg-config
          libgtest-dev libgmock-dev libbenchmark-dev liblcms2-dev zlib1g-dev
          qt6-base-dev qt6-scxml-dev libxcb1-dev libopencv-dev qt6-image-formats-plugins
          locales xvfb xauth gimp-data mypaint-data procps python3)

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "ox: installing ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# The processors this process may run on (taskset, a container's limit), not the machine's.
JOBS="$(nproc)"

# The compiler cache serves any clone of the tree, in whatever folder: paths are hashed relative
# to the tree's root and debug information names none of them (CMakeLists.txt maps it). The
# cache is the user's own (~/.cache/ccache unless CCACHE_DIR says otherwise), where the next run
# on this machine finds it.
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
# Room for the test trees of a few commits (each about 0.6 GB compressed) beside the release one.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"

# Commands run in process groups of their own (`in_group`), ended with everything they started
# (ctest, its tests, xvfb-run and its X server) when ./ox ends, however it ends: done, failed,
# or stopped by Ctrl-C or SIGTERM.
GROUPS_STARTED=()
# in_group_start <command...>: starts the command in the background in a group of its own, the
# group's number in GROUP_PID.
in_group_start() {
    set -m
    "$@" &
    GROUP_PID=$!
    set +m
    GROUPS_STARTED+=("$GROUP_PID")
}
# wait_group <pgid>: waits for the group's command and returns its status. A group that has
# nothing left running is forgotten (its number may serve another); one whose command left
# processes behind is ended with the others.
wait_group() {
    local status=0 pgid kept=()
    wait "$1" || status=$?
    if ! group_runs "$1"; then
        for pgid in "${GROUPS_STARTED[@]}"; do
            [ "$pgid" = "$1" ] || kept+=("$pgid")
        done
        GROUPS_STARTED=("${kept[@]}")
    fi
    return $status
}
# in_group <command...>: runs the command in a group of its own and waits for it: a signal to
# ./ox ends it at once instead of after the command, as a command in the foreground would.
in_group() {
    in_group_start "$@"
    wait_group "$GROUP_PID"
}
# Whether a process of the group still runs (its leader, ended but not yet waited for, does not).
group_runs() {
    ps -e -o pgid=,stat= | awk -v g="$1" '$1 == g && $2 !~ /^Z/ { found = 1 } END { exit !found }'
}
# Ends the groups still running: SIGTERM, then SIGKILL to what is left after 5 seconds.
end_groups() {
    local pgid tries=0
    for pgid in "${GROUPS_STARTED[@]}"; do
        kill -TERM -- "-$pgid" 2>/dev/null || true
    done
    for pgid in "${GROUPS_STARTED[@]}"; do
        while group_runs "$pgid" && [ $tries -lt 50 ]; do
            tries=$((tries + 1))
            sleep 0.1
        done
        ! group_runs "$pgid" || kill -KILL -- "-$pgid" 2>/dev/null || true
        wait "$pgid" 2>/dev/null || true
    done
    GROUPS_STARTED=()
}
on_exit() {
    local status=$?
    end_groups
    [ ${#PHASES[@]} -eq 0 ] || print_phases
    exit $status
}
trap on_exit EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# How long each phase of a command took, printed at its end.
PHASES=()
phase() {
    local name="$1" start=$SECONDS status=0
    shift
    "$@" || status=$?
    phase_took "$name" $((SECONDS - start))
    return $status
}
phase_took() {
    PHASES+=("$(printf '%-34s %4d:%02d' "$1" $(($2 / 60)) $(($2 % 60)))")
}
print_phases() {
    echo "ox: time by phase (on $JOBS processors)"
    printf '    %s\n' "${PHASES[@]}" "$(printf '%-34s %4d:%02d' total $((SECONDS / 60)) $((SECONDS % 60)))"
}

# configure <dir> <sanitizers> [extra cmake args...]
# The test trees keep line tables only in their debug information (enough for the sanitizers'
# reports), and compile the test programs' own sources with -Og, eight to a translation unit:
# they are compiled by every run and run once by it.
configure() {
    local dir="$1" san="$2"
    shift 2
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DVL_TEST_CXX_FLAGS="-Og" \
        -DVL_TEST_BATCH=8 -DVL_SANITIZE="$san" "$@" >/dev/null
}

build() {
    cmake --build "$1" -j "$JOBS"
}

# Tests never see the real home folder. Their temporary files go into the same scratch folder
# (TMPDIR), which the caller's trap removes, so that a run leaves nothing in /tmp.
isolated_env() {
    local tmp
    tmp="$(mktemp -d)"
    export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" \
        XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/runtime" TMPDIR="$tmp/tmp"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" \
        "$TMPDIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    export QT_QPA_PLATFORM=offscreen
}

# run_tests <dir> [ctest args...]: in a scratch home that is removed afterwards.
run_tests() {
    local dir="$1"
    shift
    (isolated_env && trap 'rm -rf "$(dirname "$HOME")"' EXIT && cd "$dir" &&
        ctest --output-on-failure -j "$JOBS" "$@")
}

# x11_tests <log>: the window programs on X11, their report and how long they took in files.
x11_tests() {
    local start=$SECONDS status=0
    run_tests build/asan -L xcb >"$1" 2>&1 || status=$?
    echo "$((SECONDS - start))" >"$1.seconds"
    return $status
}

cmd_test() {
    phase "packages" install_packages
    phase "configure" in_group configure build/asan "address,undefined"
    phase "build (ASan/UBSan)" in_group build build/asan
    # The window programs again on X11, each in a private X server and one at a time: alongside
    # the other tests, their report printed after those have finished. The programs' lists of
    # tests are brought up to date first, by one run: two would write them at the same time.
    (cd build/asan && ctest -N >/dev/null)
    local x11_log="$ROOT/build/asan/x11-tests.log"
    in_group_start x11_tests "$x11_log"
    local x11_job=$GROUP_PID x11_status=0
    # On a failure ./ox exits with ctest's own status, which ends the X11 tests too.
    phase "tests (ASan/UBSan)" in_group run_tests build/asan -LE xcb || exit $?
    wait_group "$x11_job" || x11_status=$?
    cat "$x11_log"
    phase_took "X11 tests (ASan/UBSan, alongside)" "$(cat "$x11_log.seconds" 2>/dev/null || echo 0)"
    [ $x11_status -eq 0 ] || exit $x11_status
    # Threaded code again under ThreadSanitizer: only the suites named *Threaded*, and only what
    # they need is built.
    phase "configure (TSan)" in_group configure build/tsan "thread"
    phase "build (TSan)" in_group build build/tsan
    # Qt's internal worker pool is synchronised where ThreadSanitizer cannot see (tests/tsan.supp).
    export TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp"
    phase "tests (TSan)" in_group run_tests build/tsan -R 'Threaded'
}

render_usage() {
    cat >&2 <<'USAGE'
usage: ./ox render [IN.png] [-o OUT.png] [--preset FILE] [--mode rgb|grey|cmyk|lab]
                   [--depth 8|16] [--size WxH] [--dialog]
  IN.png       the image to render into (default: a built-in 1280x800 canvas, --size sets it)
  -o OUT.png   where the result goes (default: ondrix.png in the current folder)
  --preset     a recorded parameter descriptor (oxhost --record) to render instead of the
               built-in default preset
  --mode       the host document's colour mode (default rgb); --depth its bits per channel
  --dialog     open the plug-in's window on your display first; OK renders into the output,
               Cancel writes nothing
USAGE
}

# A path given on the command line, relative to the folder ./ox was called from.
caller_path() {
    case "$1" in
        /*) printf '%s\n' "$1" ;;
        *) printf '%s\n' "$CALLER_DIR/$1" ;;
    esac
}

# The display the window opens on: the user's, not the tests' offscreen one. The X authority
# file is found through the real home folder, which the scratch store replaces.
keep_display() {
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "ox: --dialog opens a window, but there is no display (neither DISPLAY nor" \
            "WAYLAND_DISPLAY is set); run it in a desktop session or with ssh -X" >&2
        exit 2
    fi
    export XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}"
    if [ -n "${WAYLAND_DISPLAY:-}" ] && [ "${WAYLAND_DISPLAY#/}" = "$WAYLAND_DISPLAY" ]; then
        export WAYLAND_DISPLAY="${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$WAYLAND_DISPLAY"
    fi
    DISPLAY_PLATFORM="${QT_QPA_PLATFORM:-}"
}

# The stand-in host with cmd_render's arguments, in a scratch home that is removed afterwards.
render_isolated() (
    isolated_env && trap 'rm -rf "$(dirname "$HOME")"' EXIT &&
        if [ $dialog -eq 1 ]; then
            if [ -n "$DISPLAY_PLATFORM" ]; then export QT_QPA_PLATFORM="$DISPLAY_PLATFORM"
            else unset QT_QPA_PLATFORM; fi
        fi &&
        build/release/host/oxhost --plugin build/release/module/oxplugin64.so \
            "${args[@]}" --out "$out"
)

cmd_render() {
    local in="" out="ondrix.png" args=() dialog=0
    while [ $# -gt 0 ]; do
        case "$1" in
            -o|--out) [ $# -ge 2 ] || { render_usage; exit 2; }; out="$2"; shift 2 ;;
            --preset) [ $# -ge 2 ] || { render_usage; exit 2; }
                args+=(--replay "$(caller_path "$2")"); shift 2 ;;
            --mode|--depth) [ $# -ge 2 ] || { render_usage; exit 2; }
                args+=("$1" "$2"); shift 2 ;;
            --size) [ $# -ge 2 ] || { render_usage; exit 2; }; args+=(--canvas "$2"); shift 2 ;;
            --dialog) dialog=1; args+=(--dialog); shift ;;
            -h|--help) render_usage; exit 0 ;;
            -*) echo "ox: unknown render option $1" >&2; render_usage; exit 2 ;;
            *) [ -z "$in" ] || { echo "ox: one input image only" >&2; exit 2; }; in="$1"; shift ;;
        esac
    done
    [ -n "$in" ] && args+=(--in "$(caller_path "$in")")
    [ $dialog -eq 1 ] && keep_display
    out="$(caller_path "$out")"
    # Progress on a terminal only; logs stay clean.
    [ -t 2 ] && args+=(--progress)

    install_packages
    cmake -S "$ROOT" -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVL_SANITIZE="" \
        >/dev/null
    in_group cmake --build build/release -j "$JOBS" --target oxhost oxplugin64
    # The plug-in keeps its settings in the per-user store: a scratch store renders the built-in
    # default preset and leaves the user's own settings alone.
    local status=0
    in_group render_isolated || status=$?
    [ $status -eq 0 ] || exit $status
    echo "ox: rendered $out"
}

case "${1:-}" in
    test) cmd_test ;;
    render) shift; cmd_render "$@" ;;
    *) echo "usage: ./ox test | ./ox render [IN.png] [-o OUT.png] [options] (./ox render --help)" >&2
       exit 2 ;;
esac
