#!/usr/bin/env bash
# The suite started as start.sh starts it (stand-in shell, then the desktop program from the build's bin folder)
# on an Xvfb of its own, and a PNG of that screen once it has settled: scripts/screenshot.sh [--manager] [out.png].
# --manager: then the manager's main window opened as a user opens it, by the button bar's manager button.
# Builds nothing: run scripts/dev-build.sh first. QZ_SCREENSHOT_WAIT: seconds to wait (default 25).
set -euo pipefail
QZ_REPO=$(cd "$(dirname "$0")/.." && pwd)
QZ_BUILD_DIR=${QZ_BUILD_DIR:-$QZ_REPO/build}
open_manager=0
if [ "${1:-}" = "--manager" ]; then
  open_manager=1
  shift
fi
out=${1:-$QZ_BUILD_DIR/screenshot.png}
wait_seconds=${QZ_SCREENSHOT_WAIT:-25}
programs="standinshell.exe deskhub.exe"
[ "$open_manager" = 1 ] && programs="$programs Manager.exe clickwindow.exe"
for program in $programs; do
  if [ ! -f "$QZ_BUILD_DIR/bin/$program" ]; then
    echo "screenshot: $QZ_BUILD_DIR/bin/$program was not built" >&2
    exit 1
  fi
done

. "$QZ_REPO/scripts/wine-env.sh"
# Our own server, keeping its screen in a file that can be read while it runs.
screen_dir=$(mktemp -d)
trap 'qz_end_wine; rm -rf "$screen_dir"' EXIT  # like start.sh, ends every Wine process of the build's prefix
unset DISPLAY
QZ_XVFB_OPTIONS="-fbdir $screen_dir" qz_ensure_display
qz_ensure_prefix

desktop=$(wine cmd /c echo %USERPROFILE% 2>/dev/null | tr -d '\r')\\Desktop
wine "$QZ_BUILD_DIR/bin/standinshell.exe" --items "$desktop" --taskbar win7 &
sleep 3  # as start.sh: the stand-in's windows must exist before the desktop program looks for them
wine "$QZ_BUILD_DIR/bin/deskhub.exe" &
sleep "$wait_seconds"
if [ "$open_manager" = 1 ]; then
  # The button bar's second button, in its row at the bottom of the bar.
  wine "$QZ_BUILD_DIR/bin/clickwindow.exe" "TLX Button Bar" 37 -10 || echo "screenshot: no button bar to click" >&2
  sleep "${QZ_MANAGER_WAIT:-15}"
fi
mkdir -p "$(dirname "$out")"
python3 "$QZ_REPO/scripts/xwd2png.py" "$screen_dir/Xvfb_screen0" "$out"
echo "screenshot: $out"
