#!/usr/bin/env bash
# Cross-builds Tovlin for 64-bit Windows: tovlin.exe and tovlin-check.exe,
# linked statically, and two packages of them, each with the help book, the
# starter dictionary, the sample, wx's own texts in Russian and the licence
# texts of what the programs link in (licences.txt):
#   dist/tovlin-<version>-win64.zip   to unpack anywhere (a portable copy)
#   dist/tovlin-<version>-win64.msi   the installer (wixl, package/tovlin.wxs)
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

cache=$TOVLIN_WIN_CACHE
prefix=$cache/prefix
host=x86_64-w64-mingw32
mkdir -p "$cache/src" "$cache/build" "$prefix"
export TOVLIN_WIN_PREFIX=$prefix
export CCACHE_DIR=${CCACHE_DIR:-$cache/ccache}

# apt-get source needs a deb-src line for the release's main component.
ensure_deb_src() {
  if apt-get source --print-uris -qq wxwidgets3.2 >/dev/null 2>&1; then return 0; fi
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  echo "Adding the Debian source packages of $codename main"
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$codename" | as_root tee /etc/apt/sources.list.d/tovlin-deb-src.sources >/dev/null
  as_root apt-get update -qq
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
   make -j "$JOBS" >/dev/null && make install >/dev/null)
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
   make -j "$JOBS" >/dev/null && make install >/dev/null)
}

build_gtest() {
  [ -f "$prefix/lib/libgtest.a" ] && return 0
  echo "== GoogleTest for Windows (once)"
  rm -rf "$cache/build/gtest"
  cmake -S /usr/src/googletest -B "$cache/build/gtest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$cache/build/gtest" -j "$JOBS" >/dev/null
  cmake --install "$cache/build/gtest" >/dev/null
}

# write_licences FILE: the licence texts of what the programs link in, taken
# from the unpacked sources in the cache and from Debian's installed copies
# of the others, in CR LF lines.
write_licences() {
  local out=$1
  local wx_version png_version zlib_version crt_version gcc_version
  wx_version=$(ls "$cache/src"/wxwidgets3.2_*.dsc | sed 's/.*_\(.*\)\.dsc$/\1/')
  png_version=$(ls "$cache/src"/libpng1.6_*.dsc | sed 's/.*_\(.*\)\.dsc$/\1/')
  zlib_version=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)
  crt_version=$(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev)
  gcc_version=$(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix-runtime)
  local rule='=============================================================================='
  section() { printf '\n\n%s\n%s\n(%s)\n%s\n\n' "$rule" "$1" "$2" "$rule"; }
  {
    printf '%s\n' \
      "Tovlin $version for Windows: licences" \
      "" \
      "Tovlin (the programs, the help book and its pictures, the starter dictionary)" \
      "is the work of the Tovlin developers; all rights reserved." \
      "" \
      "tovlin.exe and tovlin-check.exe are linked statically and hold these" \
      "libraries of other authors, under the licences that follow:" \
      "" \
      "- wxWidgets $wx_version with its regular expression library, and wx's own" \
      "  texts in Russian (ru\\LC_MESSAGES\\wxstd-3.2.mo): the wxWindows Library" \
      "  Licence 3.1, with the GNU Library General Public Licence 2 it builds on;" \
      "- libpng $png_version: the libpng licence;" \
      "- zlib $zlib_version: the zlib licence;" \
      "- the mingw-w64 run time $crt_version (start-up code, C run time parts," \
      "  winpthreads): the licences of mingw-w64;" \
      "- the GCC run time (libgcc, libstdc++) $gcc_version: the GNU General" \
      "  Public License 3 with the GCC Runtime Library Exception 3.1."
    section "wxWidgets: wxWindows Library Licence 3.1" "docs/licence.txt of wxWidgets $wx_version"
    cat "$cache/src/wx/docs/licence.txt"
    section "wxWidgets: GNU Library General Public Licence 2" "docs/lgpl.txt of wxWidgets $wx_version"
    cat "$cache/src/wx/docs/lgpl.txt"
    section "wxWidgets: regular expression library" "src/regex/COPYRIGHT of wxWidgets $wx_version"
    cat "$cache/src/wx/src/regex/COPYRIGHT"
    section "libpng" "LICENSE of libpng $png_version"
    cat "$cache/src/png/LICENSE"
    section "zlib" "/usr/share/doc/libz-mingw-w64/copyright, Debian $zlib_version"
    cat /usr/share/doc/libz-mingw-w64/copyright
    section "mingw-w64 run time" "/usr/share/doc/mingw-w64-x86-64-dev/copyright, Debian $crt_version"
    cat /usr/share/doc/mingw-w64-x86-64-dev/copyright
    section "GCC Runtime Library Exception 3.1" "/usr/share/doc/gcc-mingw-w64-base/copyright, Debian $gcc_version"
    sed -n '/^GCC RUNTIME LIBRARY EXCEPTION$/,/^requirements of the license of GCC\.$/p' \
      /usr/share/doc/gcc-mingw-w64-base/copyright
    section "GNU General Public License 3" "/usr/share/common-licenses/GPL-3"
    cat /usr/share/common-licenses/GPL-3
  } | sed 's/\r*$/\r/' >"$out"
  # Each text must have been found.
  local text
  for text in 'WXWINDOWS LIBRARY LICENCE' 'GNU LIBRARY GENERAL PUBLIC LICENSE' 'Henry Spencer' \
              'PNG Reference Library License' 'Jean-loup Gailly' 'mingw-w64' \
              'No Weakening of GCC Copyleft' 'GNU GENERAL PUBLIC LICENSE'; do
    grep -q "$text" "$out" || { echo "licences.txt lacks \"$text\"" >&2; return 1; }
  done
}

build_png
build_wx
build_gtest
# The build lists the tests by running them under Wine.
ensure_wine_prefix

echo "== Tovlin for Windows"
# TOVLIN_WIN_PREFIX, exported above, tells the preset where the libraries are.
configure_build windows
cmake --build build/win64 -j "$JOBS"

version=$(sed -n 's/^project(tovlin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage=build/win64/dist/tovlin-$version-win64
rm -rf "$stage" && mkdir -p "$stage/ru/LC_MESSAGES" dist
cp build/win64/tovlin.exe build/win64/tovlin-check.exe build/win64/tovlin.htb "$stage/"
# wx's own texts in Russian, where wx looks for them beside the program.
cp build/win64/ru/LC_MESSAGES/wxstd-3.2.mo "$stage/ru/LC_MESSAGES/"
# The starter dictionary, which a user without a dictionary of their own
# starts from, and the sample with a file of kinds to import.
cp res/starter/dict.dat examples/sample.txt examples/kinds.txt "$stage/"
write_licences "$stage/licences.txt"
"$host-strip" "$stage/tovlin.exe" "$stage/tovlin-check.exe"
rm -f "dist/tovlin-$version-win64.zip"
(cd build/win64/dist && zip -q -r -X "../../../dist/tovlin-$version-win64.zip" "tovlin-$version-win64")
echo "dist/tovlin-$version-win64.zip"

make_msi "$stage" "$version" "dist/tovlin-$version-win64.msi"
echo "dist/tovlin-$version-win64.msi"
