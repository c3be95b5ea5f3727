#!/usr/bin/env bash
# Set-up, full build, then the suite under Wine: the stand-in shell (Wine has no desktop
# list view) and the desktop program, which starts everything else. Ends when deskhub ends.
set -euo pipefail
QZ_REPO=$(cd "$(dirname "$0")/.." && pwd)
bd=${QZ_BUILD_DIR:-$QZ_REPO/build}
"$QZ_REPO/scripts/setup.sh"
QZ_JOBS=${QZ_JOBS:-$(nproc)} "$QZ_REPO/scripts/dev-build.sh" "$bd"

QZ_BUILD_DIR=$bd
. "$QZ_REPO/scripts/wine-env.sh"
qz_ensure_display
trap qz_end_wine EXIT
qz_ensure_prefix
if [ ! -f "$bd/bin/deskhub.exe" ]; then
  echo "start: $bd/bin/deskhub.exe was not built" >&2
  exit 1
fi
desktop=$(wine cmd /c echo %USERPROFILE% 2>/dev/null | tr -d '\r')\\Desktop
wine "$bd/bin/standinshell.exe" --items "$desktop" --taskbar win7 &
sleep 3  # the stand-in's windows must exist before the desktop program looks for them
wine "$bd/bin/deskhub.exe"
