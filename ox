#!/usr/bin/env bash
# Project driver. `./ox test` sets up, builds and runs every test; `./ox render` renders
# the built-in default preset through the stand-in host.
set -euo pipefail
CALLER_DIR="$PWD"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$ROOT"

PACKAGES=(build-essential cmake ninja-build ccache pkg-config
          libgtest-dev libgmock-dev libbenchmark-dev liblcms2-dev
          qt6-base-dev qt6-scxml-dev libopencv-dev qt6-image-formats-plugins
          locales xvfb xauth gimp-data mypaint-data)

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

JOBS="$(nproc)"
export CCACHE_BASEDIR="$ROOT"

# configure_build <dir> <sanitizers> [extra cmake args...]
configure_build() {
    local dir="$1" san="$2"
    shift 2
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVL_SANITIZE="$san" "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
}

# Tests never see the real home folder.
isolated_env() {
    local tmp
    tmp="$(mktemp -d)"
    export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" \
        XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/runtime"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    export QT_QPA_PLATFORM=offscreen
}

cmd_test() {
    install_packages
    configure_build build/asan "address,undefined"
    (isolated_env && cd build/asan && ctest --output-on-failure -j "$JOBS")
    # Threaded code again under ThreadSanitizer: only the suites named *Threaded*.
    configure_build build/tsan "thread"
    # Qt's internal worker pool is synchronised where ThreadSanitizer cannot see (tests/tsan.supp).
    local suppressions="$PWD/tests/tsan.supp"
    (isolated_env && cd build/tsan && TSAN_OPTIONS="halt_on_error=1 suppressions=$suppressions" \
        ctest --output-on-failure -j "$JOBS" -R 'Threaded')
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
    cmake --build build/release -j "$JOBS" --target oxhost oxplugin64
    # The plug-in keeps its settings in the per-user store: a scratch store renders the built-in
    # default preset and leaves the user's own settings alone.
    local status=0
    (isolated_env && trap 'rm -rf "$(dirname "$HOME")"' EXIT &&
        if [ $dialog -eq 1 ]; then
            if [ -n "$DISPLAY_PLATFORM" ]; then export QT_QPA_PLATFORM="$DISPLAY_PLATFORM"
            else unset QT_QPA_PLATFORM; fi
        fi &&
        build/release/host/oxhost --plugin build/release/module/oxplugin64.so \
            "${args[@]}" --out "$out") || status=$?
    [ $status -eq 0 ] || exit $status
    echo "ox: rendered $out"
}

case "${1:-}" in
    test) cmd_test ;;
    render) shift; cmd_render "$@" ;;
    *) echo "usage: ./ox test | ./ox render [IN.png] [-o OUT.png] [options] (./ox render --help)" >&2
       exit 2 ;;
esac
