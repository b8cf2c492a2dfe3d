#!/usr/bin/env bash
# Configures and builds Tarnex into build/ (or $TARNEX_BUILD): every target,
# or only those named with --target NAME. Other arguments go to cmake.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TARNEX_BUILD:-$here/build}
config=()
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
    --target)
        targets+=(--target "$2")
        shift 2
        ;;
    *)
        config+=("$1")
        shift
        ;;
    esac
done
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${config[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
