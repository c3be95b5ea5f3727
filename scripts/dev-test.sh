#!/usr/bin/env bash
# Runs ctest for one build folder under Wine and Xvfb: dev-test.sh BUILD_DIR [--runs N] [CTEST ARGS...]
#   --runs N   runs the whole selection N times in a row and lists the tests that failed in each run;
#              the status is 1 when any run failed. To repeat each test on its own, pass ctest's
#              --repeat until-fail:N (or until-pass:N, after:N) among the ctest arguments.
# Ends the Wine processes of that folder's prefix (and its Xvfb) afterwards.
set -uo pipefail
QZ_REPO=$(cd "$(dirname "$0")/.." && pwd)
bd=${1:?usage: dev-test.sh BUILD_DIR [--runs N] [CTEST ARGS...]}; shift
case "$bd" in /*) ;; *) bd="$QZ_REPO/$bd" ;; esac
runs=1
ctest_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=${2:-}; shift 2 || { echo "dev-test.sh: --runs needs a count" >&2; exit 2; } ;;
    --runs=*) runs=${1#--runs=}; shift ;;
    *) ctest_args+=("$1"); shift ;;
  esac
done
case "$runs" in ''|*[!0-9]*|0) echo "dev-test.sh: --runs needs a count of at least 1, not '$runs'" >&2; exit 2 ;; esac
QZ_BUILD_DIR=$bd
. "$QZ_REPO/scripts/wine-env.sh"
qz_ensure_display || exit 1
trap qz_end_wine EXIT
qz_ensure_prefix
wineserver -p 2>/dev/null  # one server for the whole run: programs start faster
# The first program of a server starts the prefix's services, which keep its output
# handles: start them here, detached, or ctest waits on them after that test ends.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
if [ "$runs" = 1 ]; then
  ctest --test-dir "$bd" "${ctest_args[@]}"
  exit $?
fi
failed_log="$bd/Testing/Temporary/LastTestsFailed.log"
summary=()
status=0
for run in $(seq 1 "$runs"); do
  echo "=== dev-test.sh: run $run of $runs"
  rm -f "$failed_log"
  if ctest --test-dir "$bd" "${ctest_args[@]}"; then
    summary+=("run $run: passed")
  else
    status=1
    failed=$(cut -d: -f2- "$failed_log" 2>/dev/null | paste -sd' ' -)
    summary+=("run $run: failed: ${failed:-(see its output)}")
  fi
done
echo "=== dev-test.sh: $runs runs"
printf '%s\n' "${summary[@]}"
exit $status
