#!/usr/bin/env bash
# Everything a fresh Debian 12 machine needs to build and test the suite: Debian's packages
# (as root), then the cross-built dependencies (cached; a second run downloads nothing).
set -euo pipefail
QZ_REPO=$(cd "$(dirname "$0")/.." && pwd)

packages=(cmake ninja-build g++-mingw-w64-i686-posix mingw-w64-tools libz-mingw-w64-dev libboost-dev
  wine wine32:i386 xvfb xauth fonts-wqy-zenhei fonts-dejavu-core dpkg-dev tcl osslsigncode openssl
  python3 ca-certificates librsvg2-bin)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

apt_lists_stale=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  apt_lists_stale=1
fi
src_list=/etc/apt/sources.list.d/qz-deb-src.sources
if [ ! -f "$src_list" ]; then
  as_root tee "$src_list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  apt_lists_stale=1
fi

missing=()
for p in "${packages[@]}"; do
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" = installed ] || missing+=("$p")
done
if [ -z "$(apt-cache showsrc wxwidgets3.2 2>/dev/null | head -n 1)" ]; then apt_lists_stale=1; fi
if [ "$apt_lists_stale" = 1 ] || [ ${#missing[@]} -gt 0 ]; then
  as_root apt-get update -q
fi
if [ ${#missing[@]} -gt 0 ]; then
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

"$QZ_REPO/scripts/build-deps.sh" >/dev/null
