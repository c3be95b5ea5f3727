#!/usr/bin/env bash
# Set-up, full build and every test under Wine: test.sh [dev-test.sh options, e.g. --runs 5]; the exit status is ctest's.
set -euo pipefail
QZ_REPO=$(cd "$(dirname "$0")/.." && pwd)
bd=${QZ_BUILD_DIR:-$QZ_REPO/build}
"$QZ_REPO/scripts/setup.sh"
QZ_JOBS=${QZ_JOBS:-$(nproc)} "$QZ_REPO/scripts/dev-build.sh" "$bd"
"$QZ_REPO/scripts/dev-test.sh" "$bd" -j "${QZ_TEST_JOBS:-8}" --output-on-failure --timeout 600 "$@"
