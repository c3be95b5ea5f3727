#!/usr/bin/env bash
# The suite started as start.sh starts it (stand-in shell, then the desktop program from the build's bin folder)
# on an Xvfb of its own, and a PNG of that screen once it has settled: scripts/screenshot.sh [out.png].
# Builds nothing: run scripts/dev-build.sh first. QZ_SCREENSHOT_WAIT: seconds to wait (default 25).
set -euo pipefail
QZ_REPO=$(cd "$(dirname "$0")/.." && pwd)
QZ_BUILD_DIR=${QZ_BUILD_DIR:-$QZ_REPO/build}
out=${1:-$QZ_BUILD_DIR/screenshot.png}
wait_seconds=${QZ_SCREENSHOT_WAIT:-25}
for program in standinshell.exe deskhub.exe; do
  if [ ! -f "$QZ_BUILD_DIR/bin/$program" ]; then
    echo "screenshot: $QZ_BUILD_DIR/bin/$program was not built" >&2
    exit 1
  fi
done

. "$QZ_REPO/scripts/wine-env.sh"
# Our own server, keeping its screen in a file that can be read while it runs.
screen_dir=$(mktemp -d)
unset DISPLAY
for n in $(seq 150 199); do
  [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -fbdir "$screen_dir" -nolisten tcp >/dev/null 2>&1 &
  QZ_XVFB_PID=$!
  for i in $(seq 1 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.1
  done
  if kill -0 "$QZ_XVFB_PID" 2>/dev/null; then
    export DISPLAY=":$n"
    break
  fi
done
if [ -z "${DISPLAY:-}" ]; then
  echo "screenshot: could not start Xvfb" >&2
  exit 1
fi
trap 'qz_end_wine; rm -rf "$screen_dir"' EXIT
qz_ensure_prefix

desktop=$(wine cmd /c echo %USERPROFILE% 2>/dev/null | tr -d '\r')\\Desktop
wine "$QZ_BUILD_DIR/bin/standinshell.exe" --items "$desktop" --taskbar win7 &
sleep 3  # as start.sh: the stand-in's windows must exist before the desktop program looks for them
wine "$QZ_BUILD_DIR/bin/deskhub.exe" &
sleep "$wait_seconds"
mkdir -p "$(dirname "$out")"
python3 "$QZ_REPO/scripts/xwd2png.py" "$screen_dir/Xvfb_screen0" "$out"
echo "screenshot: $out"
