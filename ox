#!/usr/bin/env bash
# Project driver. `./ox test` sets up, builds and runs every test; `./ox render` renders
# the built-in default preset through the stand-in host.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$ROOT"

PACKAGES=(build-essential cmake ninja-build ccache pkg-config
          libgtest-dev libgmock-dev libbenchmark-dev liblcms2-dev
          qt6-base-dev qt6-scxml-dev libopencv-dev qt6-image-formats-plugins)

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
    (isolated_env && cd build/tsan && TSAN_OPTIONS="halt_on_error=1" \
        ctest --output-on-failure -j "$JOBS" -R 'Threaded')
}

cmd_render() {
    install_packages
    configure_build build/release ""
    echo "ox: render is not available yet: the stand-in host is not built" >&2
    exit 1
}

case "${1:-}" in
    test) cmd_test ;;
    render) cmd_render ;;
    *) echo "usage: ./ox test | ./ox render" >&2; exit 2 ;;
esac
