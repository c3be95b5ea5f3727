#!/usr/bin/env bash
# Runs ctest for one build folder under Wine and Xvfb: dev-test.sh BUILD_DIR [CTEST ARGS...]
# Ends the Wine processes of that folder's prefix (and its Xvfb) afterwards.
set -uo pipefail
QZ_REPO=$(cd "$(dirname "$0")/.." && pwd)
bd=${1:?usage: dev-test.sh BUILD_DIR [CTEST ARGS...]}; shift
case "$bd" in /*) ;; *) bd="$QZ_REPO/$bd" ;; esac
QZ_BUILD_DIR=$bd
. "$QZ_REPO/scripts/wine-env.sh"
qz_ensure_display || exit 1
trap qz_end_wine EXIT
qz_ensure_prefix
wineserver -p 2>/dev/null  # one server for the whole run: programs start faster
# The first program of a server starts the prefix's services, which keep its output
# handles: start them here, detached, or ctest waits on them after that test ends.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
ctest --test-dir "$bd" "$@"
