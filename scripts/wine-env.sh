# Sourced by the scripts: the Wine environment of one build folder ($QZ_BUILD_DIR).
# Each build folder has its own 32-bit prefix, made once and reused.
export WINEARCH=win32
export WINEPREFIX="$QZ_BUILD_DIR/wineprefix"
export WINEDEBUG=${WINEDEBUG:--all}

# Bumped whenever the settings below change, so that prefixes made before get them too.
QZ_PREFIX_SETTINGS=2

# REG_MULTI_SZ data of a .reg file: hex(7) of the UTF-16LE strings, each ended by a NUL, then one more NUL.
qz_reg_multi_sz() {
  local bytes
  bytes=$(printf '%s\0' "$@" | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 -v | tr -s ' \n' ' ')
  printf 'hex(7):%s00,00' "$(echo "$bytes" | sed 's/^ //; s/ $//; s/ /,/g'),"
}

qz_ensure_prefix() {
  [ "$(cat "$WINEPREFIX/.qz-ready" 2>/dev/null)" = "$QZ_PREFIX_SETTINGS" ] && return 0
  mkdir -p "$QZ_BUILD_DIR"
  (
    flock 9
    [ "$(cat "$WINEPREFIX/.qz-ready" 2>/dev/null)" = "$QZ_PREFIX_SETTINGS" ] && exit 0
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      # No Mono or Gecko installer dialogs while the prefix is made.
      WINEDLLOVERRIDES="mscoree,mshtml=d" wineboot -i >/dev/null 2>&1
      wineserver -w
    fi
    local_reg="$QZ_BUILD_DIR/qz-prefix.reg"
    # The UI faces the programs name, mapped to fonts that are installed here. GDI+ text finds no
    # Chinese glyphs in the Latin faces without a font link, as Windows links its own faces.
    local cjk_link
    cjk_link=$(qz_reg_multi_sz 'wqy-zenhei.ttc,WenQuanYi Zen Hei')
    printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
      '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
      '"宋体"="WenQuanYi Zen Hei"' '"SimSun"="WenQuanYi Zen Hei"' '"新宋体"="WenQuanYi Zen Hei"' \
      '"NSimSun"="WenQuanYi Zen Hei"' '"Arial"="DejaVu Sans"' '"微软雅黑"="WenQuanYi Zen Hei"' \
      '' '[HKEY_CURRENT_USER\Software\Wine\WineDbg]' '"ShowCrashDialog"=dword:00000000' '' \
      '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]' \
      "\"DejaVu Sans\"=$cjk_link" "\"Arial\"=$cjk_link" '' \
      | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } > "$local_reg"
    if [ -f "$QZ_REPO/scripts/prefix-extra.sh" ]; then . "$QZ_REPO/scripts/prefix-extra.sh"; fi
    wine regedit /S "$local_reg" >/dev/null 2>&1
    wineserver -w
    echo "$QZ_PREFIX_SETTINGS" > "$WINEPREFIX/.qz-ready"
  ) 9>"$QZ_BUILD_DIR/.wineprefix.lock"
}

# Xvfb when no display is set; QZ_XVFB_PID names the server this shell started. QZ_XVFB_OPTIONS: more options
# for the server (scripts/screenshot.sh keeps the screen in a file with -fbdir).
qz_ensure_display() {
  if [ -n "${DISPLAY:-}" ]; then return 0; fi
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] && continue
    # shellcheck disable=SC2086  # the options are words
    Xvfb ":$n" -screen 0 1280x1024x24 ${QZ_XVFB_OPTIONS:-} -nolisten tcp >/dev/null 2>&1 &
    QZ_XVFB_PID=$!
    local i
    for i in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    if kill -0 "$QZ_XVFB_PID" 2>/dev/null; then
      export DISPLAY=":$n"
      return 0
    fi
  done
  echo "could not start Xvfb" >&2
  return 1
}

# Ends every Wine process of this prefix and the Xvfb this shell started; nothing else.
qz_end_wine() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "${QZ_XVFB_PID:-}" ]; then kill "$QZ_XVFB_PID" 2>/dev/null || true; fi
}
