#!/usr/bin/env bash
# ctest's emulator: runs one Windows program under the Wine prefix of its build folder.
# The build folder is the parent of the program's bin folder.
set -euo pipefail
QZ_REPO=$(cd "$(dirname "$0")/.." && pwd)
exe=$1; shift
QZ_BUILD_DIR=${QZ_BUILD_DIR:-$(cd "$(dirname "$exe")/.." && pwd)}
. "$QZ_REPO/scripts/wine-env.sh"
qz_ensure_prefix
if [ -z "${DISPLAY:-}" ]; then
  echo "wine-run: no DISPLAY; run the tests through scripts/dev-test.sh or scripts/test.sh" >&2
  exit 1
fi
# The output goes through a file: a child the program left running would otherwise hold
# ctest's pipe open, and ctest would wait for it until the time-out.
out=$(mktemp "${TMPDIR:-/tmp}/qz-wine-run.XXXXXX")
trap 'rm -f "$out"' EXIT
status=0
wine "$exe" "$@" >"$out" 2>&1 || status=$?
cat "$out"
# A test program that died under Wine's debugger can still leave with 0: a gtest run only
# counts when gtest itself said every test passed.
if [ "$status" = 0 ] && [[ " $* " == *" --gtest_color=no "* ]]; then
  if ! grep -q '^\[  PASSED  \]' "$out" || grep -q '^\[  FAILED  \]' "$out"; then
    echo "wine-run: the test program ended without gtest's passing summary" >&2
    status=1
  fi
fi
exit $status
