#!/usr/bin/env bash
# Builds the Debian package build/package/tovlin_<version>_amd64.deb with
# CPack and checks it with lintian, which must report no error. With --check
# it also unpacks the package into a temporary root, validates its AppStream
# metadata and runs the unpacked tovlin-check on the sample export.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

check=0
[ "${1:-}" = "--check" ] && check=1

build=build/package
rm -f "$build"/tovlin_*.deb
# Debian's own compiler and linker flags, hardening included. Their checks
# (such as unused results under _FORTIFY_SOURCE) are shown as warnings here;
# the test build holds the project's own warnings as errors.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
configure_build release -B "$build" -DTOVLIN_WERROR=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$build" -j "$JOBS" | { grep -E -A3 'warning:' || true; }
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/tovlin_*_amd64.deb)
echo "Built $deb"

echo "== lintian"
# Lintian only warns when run as root; its tags are shown, and an error fails.
lintian --fail-on error --info "$deb" 2> >(grep -v 'root privileges' >&2) || { echo "lintian reports errors" >&2; exit 1; }

[ "$check" -eq 1 ] || exit 0

echo "== unpacked package"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
for f in usr/bin/tovlin usr/bin/tovlin-check usr/share/tovlin/tovlin.htb usr/share/tovlin/dict.dat \
         usr/share/applications/tovlin.desktop usr/share/metainfo/tovlin.metainfo.xml \
         usr/share/icons/hicolor/48x48/apps/tovlin.png \
         usr/share/icons/hicolor/256x256/apps/tovlin.png usr/share/man/man1/tovlin-check.1.gz \
         usr/share/man/man1/tovlin.1.gz usr/share/doc/tovlin/copyright usr/share/doc/tovlin/changelog.gz \
         usr/share/doc/tovlin/examples/sample.txt; do
  [ -e "$root/$f" ] || { echo "missing in the package: /$f" >&2; exit 1; }
done
# The dictionary a user starts from is the starter list's.
cmp "$root/usr/share/tovlin/dict.dat" res/starter/dict.dat

echo "== AppStream metadata"
appstreamcli validate --no-net "$root/usr/share/metainfo/tovlin.metainfo.xml"
depends=$(dpkg-deb -f "$deb" Depends)
for d in wx3.2-i18n libwxgtk3.2 libc6; do
  case "$depends" in *"$d"*) ;; *) echo "Depends lacks $d: $depends" >&2; exit 1 ;; esac
done

# The unpacked checker on the sample: five errors, the known lines.
status=0
HOME="$root" XDG_DATA_HOME= "$root/usr/bin/tovlin-check" --dict examples/dict.dat examples/sample.txt \
  >"$root/out.txt" 2>"$root/err.txt" || status=$?
[ "$status" -eq 1 ] || { echo "unpacked tovlin-check: exit status $status" >&2; cat "$root/err.txt" >&2; exit 1; }
cmp "$root/out.txt" tests/data/sample_report_utf8.txt
grep -qx 'Найдено 5 ошибок типа 1.5' "$root/err.txt"
"$root/usr/bin/tovlin-check" --help | grep -q 'XDG_DATA_HOME/tovlin/dict.dat'
echo "The unpacked tovlin-check finds the sample's 5 errors."
