#!/usr/bin/env bash
# Every program and library of a build folder imports only Windows' own DLLs and shelltap.dll:
# the runtime, zlib and the rest are linked in statically.
set -euo pipefail
bin=${1:?usage: check-imports.sh BIN_DIR}
allowed='^(kernel32|user32|gdi32|gdiplus|advapi32|shell32|shlwapi|ole32|oleaut32|olepro32|comctl32|comdlg32|winspool|winmm|uxtheme|oleacc|rpcrt4|ws2_32|wsock32|wininet|winhttp|iphlpapi|dbghelp|wintrust|crypt32|psapi|version|msvcrt|imm32|urlmon|mpr|netapi32|secur32|userenv|shelltap|ntdll|setupapi|msimg32|dwmapi|powrprof|wtsapi32)\.(dll|drv)$'
status=0
found=0
for f in "$bin"/*.exe "$bin"/*.dll; do
  [ -e "$f" ] || continue
  found=1
  while read -r dll; do
    if ! grep -qiE "$allowed" <<<"$dll"; then
      echo "$(basename "$f") imports $dll"
      status=1
    fi
  done < <(i686-w64-mingw32-objdump -p "$f" | awk '/DLL Name:/{print $3}')
done
[ "$found" = 1 ] || { echo "no programs in $bin"; exit 1; }
[ "$status" = 0 ] && echo "imports: only system DLLs"
exit $status
