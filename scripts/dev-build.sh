#!/usr/bin/env bash
# Configures (once) and builds one build folder: dev-build.sh BUILD_DIR [TARGET...]
set -euo pipefail
QZ_REPO=$(cd "$(dirname "$0")/.." && pwd)
bd=${1:?usage: dev-build.sh BUILD_DIR [TARGET...]}; shift
case "$bd" in /*) ;; *) bd="$QZ_REPO/$bd" ;; esac
prefix=$("$QZ_REPO/scripts/build-deps.sh" | tail -n 1)
if [ ! -f "$bd/build.ninja" ] || ! grep -q "QZ_DEPS_PREFIX:PATH=$prefix\$" "$bd/CMakeCache.txt" 2>/dev/null; then
  # A new dependency build: forget every path found in the old one.
  rm -rf "$bd/CMakeCache.txt" "$bd/CMakeFiles"
  cmake -G Ninja -S "$QZ_REPO" -B "$bd" -DCMAKE_TOOLCHAIN_FILE="$QZ_REPO/cmake/toolchain-i686-mingw32.cmake" \
    -DQZ_DEPS_PREFIX="$prefix" >/dev/null
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$bd" -j "${QZ_JOBS:-8}" "${targets[@]}"
