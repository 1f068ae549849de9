# Shared by the scripts: install what is missing, as root or through sudo;
# the build trees, the number of build jobs, the screen of the virtual X
# server and the cache of the Windows build.

# How many jobs a build runs at once: one a processor.
JOBS=$(nproc 2>/dev/null || echo 2)

# The cache of scripts/build-windows.sh: wxWidgets, libpng and GoogleTest
# built for Windows, ccache's files and the Wine prefix.
TOVLIN_WIN_CACHE=${TOVLIN_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tovlin-win64}

# The screen of the virtual X server, as wide and high as the window tests
# expect; a script may set another before in_xvfb.
XVFB_SCREEN=1280x1024x24

# as_root CMD...: runs CMD as root, through sudo unless the script is root.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# in_xvfb CMD...: runs CMD on a virtual X server of its own (XVFB_SCREEN).
in_xvfb() {
  xvfb-run -a -s "-screen 0 $XVFB_SCREEN" "$@"
}

# wm_ready: a window manager has taken the display: it names its check window
# on the root window.
wm_ready() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# start_openbox DIR: starts openbox on the display and returns once it has
# taken it, with its pid in $openbox_pid. A start that is gone, or has not taken the
# display within 20 s, is tried again, twice: on a loaded machine one start
# has been seen not to take the display in 10 s. What each start printed goes
# to DIR/openbox-N.log and, when all three fail, to standard error; then it
# returns 1 with $openbox_pid empty.
start_openbox() {
  local dir=$1 try status
  openbox_pid=
  command -v openbox >/dev/null || {
    echo "openbox is not installed (GUI_TEST_PACKAGES in scripts/lib.sh)" >&2
    return 1
  }
  for try in 1 2 3; do
    openbox --sm-disable >"$dir/openbox-$try.log" 2>&1 &
    openbox_pid=$!
    for _ in $(seq 200); do
      wm_ready && return 0
      kill -0 "$openbox_pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$openbox_pid" 2>/dev/null; then
      echo "openbox (start $try) still runs but has not taken the display" >&2
      kill "$openbox_pid" 2>/dev/null
      wait "$openbox_pid" 2>/dev/null || true
    else
      wait "$openbox_pid" && status=0 || status=$?
      echo "openbox (start $try) is gone, exit status $status" >&2
    fi
    openbox_pid=
    sed 's/^/  openbox: /' "$dir/openbox-$try.log" >&2
  done
  return 1
}

# configure_build PRESET [CMAKE ARGS...]: configures the build tree of the
# preset of CMakePresets.json (build/PRESET), quietly.
configure_build() {
  cmake --preset "$1" "${@:2}" >/dev/null
}

# ensure_packages PKG... : apt-get install the Debian packages not yet installed.
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# ensure_locale NAME : generates the locale NAME (such as ru_RU.UTF-8) when the
# system does not have it yet.
ensure_locale() {
  local name="$1"
  local norm
  norm=$(echo "$name" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
  locale -a 2>/dev/null | tr 'A-Z' 'a-z' | grep -qx "$norm" && return 0
  ensure_packages locales
  echo "Generating the locale $name"
  # Debian's locale-gen builds what /etc/locale.gen names.
  as_root sed -i "s/^# *\(${name//./\\.} \)/\1/" /etc/locale.gen
  grep -q "^${name//./\\.} " /etc/locale.gen || echo "$name ${name#*.}" | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen >/dev/null
}

# The packages every build needs; wx3.2-i18n holds wx's own translations
# (stock buttons, file and help windows) that the program loads.
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libwxgtk3.2-dev wx3.2-i18n zip)
# What the fuzzing needs besides: clang, its libFuzzer and its sanitizers.
FUZZ_PACKAGES=(clang-14 libfuzzer-14-dev libclang-rt-14-dev)
# What the window tests need besides; one of them runs under the Russian
# locale (ensure_locale ru_RU.UTF-8), one under a window manager (openbox,
# looked at with xdotool and xprop).
GUI_TEST_PACKAGES=(xvfb xauth xfonts-base fonts-dejavu-core locales openbox xdotool x11-utils)
# What scripts/screenshots.sh needs to drive the program and take its pictures.
SHOT_PACKAGES=(xdotool imagemagick openbox x11-utils)
# What building and checking the Debian package needs.
PACKAGE_PACKAGES=(dpkg-dev fakeroot lintian file appstream)
# The format check, the benchmarks and the fuzz harnesses (clang), which the
# tests build so that they cannot rot.
CHECK_PACKAGES=(clang-format-14 libbenchmark-dev clang-14 libfuzzer-14-dev libclang-rt-14-dev)
# The Windows cross-build, its installer (wixl, from msitools) and its tests
# under Wine; wx3.2-i18n holds the Russian texts of wx that the Windows
# packages carry.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev ccache wine wine64 xvfb xauth wixl
                  wx3.2-i18n)

# make_msi STAGE VERSION OUT: the Windows installer (package/tovlin.wxs) of
# the files in STAGE, with product version VERSION. Run from the top of the
# clone: wixl takes file paths relative to the current folder only.
make_msi() {
  local stage=$1 version=$2 out=$3
  local next
  next=$(echo "$version" | awk -F. '{ print $1 "." $2 "." $3 + 1 }')
  wixl -a x64 -D Version="$version" -D NextBuild="$next" -D StageDir="$(realpath --relative-to=. "$stage")" \
    -D ResDir=res -o "$out" package/tovlin.wxs
}

# ensure_wine_prefix: a Wine prefix of our own (WINEPREFIX, default in the
# Windows cache), made once; quiet, and without the Mono and Gecko installers.
ensure_wine_prefix() {
  export WINEPREFIX=${WINEPREFIX:-$TOVLIN_WIN_CACHE/wineprefix}
  export WINEDEBUG=${WINEDEBUG:--all}
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  echo "== Wine prefix $WINEPREFIX (once)"
  mkdir -p "$(dirname "$WINEPREFIX")"
  WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -u >/dev/null 2>&1
  wineserver -w
}
