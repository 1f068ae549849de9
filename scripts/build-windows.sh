#!/usr/bin/env bash
# Cross-builds Tovlin for 64-bit Windows: tovlin.exe and tovlin-check.exe,
# linked statically, and dist/tovlin-<version>-win64.zip with the help book
# and the sample.
#
# The dependencies (libpng, wxWidgets 3.2 for MSW, GoogleTest) are built once
# from Debian's sources into a cache outside the clone and reused:
#   TOVLIN_WIN_CACHE (default ~/.cache/tovlin-win64)
# The tests are built too (build/win64/tests); scripts/test-windows.sh runs them.
# Times on two cores: wxWidgets 25-50 minutes once; with the cache in place a
# build from scratch takes a few minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"

cache=${TOVLIN_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tovlin-win64}
prefix=$cache/prefix
host=x86_64-w64-mingw32
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p "$cache/src" "$cache/build" "$prefix"
export TOVLIN_WIN_PREFIX=$prefix
export CCACHE_DIR=${CCACHE_DIR:-$cache/ccache}

# apt-get source needs a deb-src line for the release's main component.
ensure_deb_src() {
  if apt-get source --print-uris -qq wxwidgets3.2 >/dev/null 2>&1; then return 0; fi
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  echo "Adding the Debian source packages of $codename main"
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$codename" | $sudo tee /etc/apt/sources.list.d/tovlin-deb-src.sources >/dev/null
  $sudo apt-get update -qq
}

# fetch_source PACKAGE DIR: the unpacked upstream source of a Debian package.
fetch_source() {
  local pkg=$1 dir=$2
  [ -d "$cache/src/$dir" ] && return 0
  ensure_deb_src
  (cd "$cache/src" && apt-get source -qq --download-only "$pkg" &&
   dpkg-source -x --skip-debianization "$(ls -t "${pkg}"_*.dsc | head -n 1)" "$dir.part" >/dev/null &&
   mv "$dir.part" "$dir")
}

build_png() {
  [ -f "$prefix/lib/libpng16.a" ] && return 0
  echo "== libpng for Windows (once)"
  fetch_source libpng1.6 png
  rm -rf "$cache/build/png" && mkdir -p "$cache/build/png"
  (cd "$cache/build/png" &&
   "$cache/src/png/configure" --host=$host --prefix="$prefix" --disable-shared --enable-static \
     CC="ccache $host-gcc-posix" >/dev/null &&
   make -j "$jobs" >/dev/null && make install >/dev/null)
}

build_wx() {
  [ -x "$prefix/bin/wx-config" ] && return 0
  echo "== wxWidgets for Windows (once; this takes a while)"
  fetch_source wxwidgets3.2 wx
  rm -rf "$cache/build/wx" && mkdir -p "$cache/build/wx"
  # Only what the program uses: core, base, adv, html (help), zip streams.
  (cd "$cache/build/wx" &&
   "$cache/src/wx/configure" --host=$host --prefix="$prefix" --disable-shared --with-msw --enable-unicode \
     CC="ccache $host-gcc-posix" CXX="ccache $host-g++-posix" \
     --with-libpng=sys --with-zlib=sys --without-libjpeg --without-libtiff --without-expat \
     --without-libxpm --without-liblzma --without-opengl --with-regex=builtin \
     --disable-webview --disable-mediactrl --disable-xrc --disable-aui --disable-propgrid \
     --disable-ribbon --disable-richtext --disable-stc --disable-webrequest --disable-tests \
     --disable-debug_info CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" >/dev/null &&
   make -j "$jobs" >/dev/null && make install >/dev/null)
}

build_gtest() {
  [ -f "$prefix/lib/libgtest.a" ] && return 0
  echo "== GoogleTest for Windows (once)"
  rm -rf "$cache/build/gtest"
  cmake -S /usr/src/googletest -B "$cache/build/gtest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$cache/build/gtest" -j "$jobs" >/dev/null
  cmake --install "$cache/build/gtest" >/dev/null
}

build_png
build_wx
build_gtest
# The build lists the tests by running them under Wine.
ensure_wine_prefix

echo "== Tovlin for Windows"
cmake -S . -B build/win64 -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DTOVLIN_WIN_PREFIX="$prefix" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DwxWidgets_CONFIG_EXECUTABLE="$prefix/bin/wx-config" \
  -DTOVLIN_WERROR=ON >/dev/null
cmake --build build/win64 -j "$jobs"

version=$(sed -n 's/^project(tovlin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage=build/win64/dist/tovlin-$version-win64
rm -rf "$stage" && mkdir -p "$stage" dist
cp build/win64/tovlin.exe build/win64/tovlin-check.exe build/win64/tovlin.htb "$stage/"
cp examples/sample.txt examples/dict.dat examples/kinds.txt "$stage/"
"$host-strip" "$stage/tovlin.exe" "$stage/tovlin-check.exe"
rm -f "dist/tovlin-$version-win64.zip"
(cd build/win64/dist && zip -q -r -X "../../../dist/tovlin-$version-win64.zip" "tovlin-$version-win64")
echo "dist/tovlin-$version-win64.zip"
