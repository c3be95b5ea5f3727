#!/usr/bin/env bash
# Cross-builds the libraries that Debian ships no mingw build of, from Debian's own source
# packages, into a cache keyed by the source versions, the toolchain and this script.
# Prints the prefix on its last line. A second run with the cache present does nothing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
cache_root=${QZ_DEPS_CACHE:-/var/cache/qz-deps}
jobs=${QZ_JOBS:-$(nproc)}
toolchain="$repo/cmake/toolchain-i686-mingw32.cmake"
mingw_zlib=/usr/i686-w64-mingw32/lib/libz.a  # static: the programs ship without zlib1.dll

packages=(expat libpng1.6 libjpeg-turbo tiff yaml-cpp googletest sqlite3 boost1.74 wxwidgets3.2)

source_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/{print $2}' | sort -V | tail -n 1
}

key_input=$(
  for p in "${packages[@]}"; do echo "$p $(source_version "$p")"; done
  i686-w64-mingw32-g++-posix --version | head -n 1
  sha256sum "$0" "$toolchain" | awk '{print $1}'
)
if grep -q ' $' <<<"$(head -n ${#packages[@]} <<<"$key_input")"; then
  echo "build-deps: a source package is unknown to apt (is the deb-src entry present and apt-get update run?)" >&2
  echo "$key_input" >&2
  exit 1
fi
key=$(sha256sum <<<"$key_input" | cut -c1-16)
prefix="$cache_root/$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# One build at a time per cache; whoever waits finds the prefix finished.
mkdir -p "$cache_root"
exec 9>"$cache_root/.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
rm -rf "$prefix"

work=$(mktemp -d "${TMPDIR:-/tmp}/qz-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
srcdl="$cache_root/sources"
mkdir -p "$srcdl" "$prefix"
log="$work/build.log"
echo "build-deps: building into $prefix (log: $cache_root/last-build.log)" >&2

fetch_source() { # pkg -> unpacked folder in $work/src
  local p=$1 v
  v=$(source_version "$p"); v=${v#*:}
  local dl="$srcdl/${p}_$v"
  if [ ! -f "$dl/.fetched" ]; then
    rm -rf "$dl"; mkdir -p "$dl"
    (cd "$dl" && apt-get source -q --download-only "$p" >>"$log" 2>&1) || return 1
    touch "$dl/.fetched"
  fi
  mkdir -p "$work/src"
  if [ "$p" != boost1.74 ]; then
    (cd "$work/src" && dpkg-source -q -x "$dl"/*.dsc "$p" >>"$log" 2>&1) || return 1
  fi
}

cmake_build() { # name srcdir [cmake args...]
  local name=$1 src=$2; shift 2
  cmake -G Ninja -S "$src" -B "$work/build-$name" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQZ_DEPS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DZLIB_USE_STATIC_LIBS=ON -DZLIB_LIBRARY="$mingw_zlib" "$@" >>"$log" 2>&1 &&
  cmake --build "$work/build-$name" -j "$jobs" >>"$log" 2>&1 &&
  cmake --install "$work/build-$name" >>"$log" 2>&1
}

run_step() { # name command...
  local name=$1; shift
  local t0=$SECONDS
  if ! "$@"; then
    cp "$log" "$cache_root/last-build.log"
    echo "build-deps: $name failed; tail of the log:" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
  echo "build-deps: $name done in $((SECONDS - t0)) s" >&2
}

build_expat() {
  fetch_source expat || return 1
  # Debian's patches test "XML_DTD == 1", which the CMake template defines empty.
  sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$work/src/expat/expat/expat_config.h.cmake"
  cmake_build expat "$work/src/expat/expat" -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
    -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF
}
build_png() {
  fetch_source libpng1.6 || return 1
  cmake_build png "$work/src/libpng1.6" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
}
build_jpeg() {
  fetch_source libjpeg-turbo || return 1
  cmake_build jpeg "$work/src/libjpeg-turbo" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
    -DWITH_TURBOJPEG=OFF
}
build_tiff() {
  fetch_source tiff || return 1
  cmake_build tiff "$work/src/tiff" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF \
    -Dzstd=OFF -Dlzma=OFF -Dwebp=OFF -Djbig=OFF -Dlerc=OFF -Dlibdeflate=OFF -Dpixarlog=OFF -Dcxx=OFF \
    -Djpeg=ON -Dzlib=ON
}
build_yaml() {
  fetch_source yaml-cpp || return 1
  cmake_build yaml "$work/src/yaml-cpp" -DYAML_CPP_BUILD_TESTS=OFF -DYAML_CPP_BUILD_TOOLS=OFF \
    -DYAML_BUILD_SHARED_LIBS=OFF -DYAML_CPP_BUILD_CONTRIB=OFF
}
build_gtest() {
  fetch_source googletest || return 1
  cmake_build gtest "$work/src/googletest" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}
build_sqlite() {
  fetch_source sqlite3 || return 1
  local s="$work/src/sqlite3"
  (cd "$s" && ./configure >>"$log" 2>&1 && make sqlite3.c >>"$log" 2>&1) || return 1
  mkdir -p "$prefix/include" "$prefix/lib"
  i686-w64-mingw32-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_DEFAULT_FOREIGN_KEYS=1 \
    -DSQLITE_OMIT_LOAD_EXTENSION -c "$s/sqlite3.c" -o "$work/sqlite3.o" >>"$log" 2>&1 &&
  i686-w64-mingw32-ar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o" &&
  cp "$s/sqlite3.h" "$s/sqlite3ext.h" "$prefix/include/"
}
build_boost() {
  fetch_source boost1.74 || return 1
  local v; v=$(source_version boost1.74); v=${v#*:}
  local tarball; tarball=$(ls "$srcdl/boost1.74_$v"/*.orig.tar.*)
  mkdir -p "$work/boost"
  tar -xf "$tarball" -C "$work/boost" --wildcards 'boost/libs/program_options/src/*' || return 1
  # Headers come from libboost-dev through a folder that holds only boost/.
  mkdir -p "$prefix/boost-include" "$prefix/lib"
  ln -sfn /usr/include/boost "$prefix/boost-include/boost"
  local objs=()
  for f in "$work/boost/boost/libs/program_options/src/"*.cpp; do
    local o="$work/boost/$(basename "$f" .cpp).o"
    i686-w64-mingw32-g++-posix -O2 -std=c++17 -DBOOST_ALL_NO_LIB -I"$prefix/boost-include" -c "$f" -o "$o" >>"$log" 2>&1 &
    objs+=("$o")
  done
  wait || return 1
  i686-w64-mingw32-ar rcs "$prefix/lib/libboost_program_options.a" "${objs[@]}"
}
build_wx() {
  fetch_source wxwidgets3.2 || return 1
  cmake_build wx "$work/src/wxwidgets3.2" -DwxBUILD_SHARED=OFF -DwxBUILD_MONOLITHIC=OFF -DwxUSE_UNICODE=ON \
    -DwxBUILD_SAMPLES=OFF -DwxBUILD_TESTS=OFF -DwxBUILD_DEMOS=OFF -DwxBUILD_BENCHMARKS=OFF \
    -DwxUSE_LIBPNG=sys -DwxUSE_LIBJPEG=sys -DwxUSE_LIBTIFF=sys -DwxUSE_ZLIB=sys -DwxUSE_EXPAT=sys \
    -DwxUSE_REGEX=builtin -DwxUSE_NANOSVG=OFF -DwxUSE_LIBLZMA=OFF -DwxUSE_LIBWEBP=OFF \
    -DwxUSE_WEBVIEW=OFF -DwxUSE_STC=OFF -DwxUSE_MEDIACTRL=OFF -DwxUSE_OPENGL=OFF -DwxUSE_RIBBON=OFF \
    -DwxUSE_PROPGRID=OFF -DwxUSE_RICHTEXT=OFF -DwxUSE_AUI=OFF -DwxUSE_XRC=ON -DwxUSE_XML=ON -DwxUSE_HTML=ON \
    -DwxUSE_MS_HTML_HELP=OFF -DwxUSE_QA=OFF
}

run_step expat build_expat
run_step libpng build_png
run_step libjpeg-turbo build_jpeg
run_step tiff build_tiff
run_step yaml-cpp build_yaml
run_step googletest build_gtest
run_step sqlite3 build_sqlite
run_step boost-program_options build_boost
run_step wxwidgets build_wx

echo "$key_input" > "$prefix/.key"
touch "$prefix/.complete"
echo "$prefix"
