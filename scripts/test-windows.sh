#!/usr/bin/env bash
# Runs the tests of the Windows build under Wine: the core and checker tests
# (core_tests.exe), then the window tests (gui_tests.exe) on a display of
# their own (Xvfb), the help window again under a Russian locale, the windows
# at 192 DPI (gui_dpi_tests.exe), and last the installer: install, upgrade
# and uninstall in a Wine prefix of its own.
# Run scripts/build-windows.sh first.
#   TOVLIN_WIN_CACHE   the cache of scripts/build-windows.sh (holds the Wine prefix)
#   WINEPREFIX         another Wine prefix to use
# Extra arguments go to both test programs (e.g. --gtest_filter=...), not to
# the runs under the Russian locale and at 192 DPI.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
ensure_packages "${WINDOWS_PACKAGES[@]}" "${GUI_TEST_PACKAGES[@]}"
ensure_locale ru_RU.UTF-8

tests=build/win64/tests
for exe in core_tests.exe gui_tests.exe gui_dpi_tests.exe; do
  [ -f "$tests/$exe" ] || { echo "$tests/$exe is missing: run scripts/build-windows.sh first" >&2; exit 2; }
done
ensure_wine_prefix

# --- The installer, on a Windows of its own ---------------------------------
# A fresh Wine prefix stands for a clean machine: the MSI is installed there
# quietly as IT would push it, the installed checker is run from Program
# Files, then the package is upgraded (by a rebuild of the same version and
# by a newer one), a downgrade is refused, and it is uninstalled. The user's
# dictionary in the application data folder must come through all of it
# untouched.

# in_msi_prefix CMD...: runs CMD under Wine in the installer's prefix.
in_msi_prefix() { WINEPREFIX=$msi_prefix timeout 300 wine "$@"; }
# windows_path FILE: FILE's path as programs in that prefix see it.
windows_path() { WINEPREFIX=$msi_prefix winepath -w "$1"; }

# installed_versions: the DisplayVersion of each installed Tovlin, one a line.
installed_versions() {
  in_msi_prefix reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
    awk '/^HKEY/ { name = ""; version = "" } /DisplayName +REG_SZ/ { name = $NF }
         /DisplayVersion +REG_SZ/ { version = $NF } name == "Tovlin" && version != "" { print version; name = "" }'
}

msi_check() {
  local what=$1
  shift
  if "$@"; then echo "  ok: $what"; else echo "  FAILED: $what" >&2; msi_status=1; fi
}

test_installer() {
  local version msi
  version=$(sed -n 's/^project(tovlin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  msi=dist/tovlin-$version-win64.msi
  [ -f "$msi" ] || { echo "$msi is missing: run scripts/build-windows.sh first" >&2; return 1; }
  msi_status=0
  local work
  work=$(mktemp -d)
  msi_prefix=$work/prefix
  echo "== installer (Wine, a prefix of its own)"
  WINEPREFIX=$msi_prefix WINEDLLOVERRIDES="mscoree,mshtml=" timeout 600 wineboot -u >/dev/null 2>&1
  WINEPREFIX=$msi_prefix wineserver -w

  local programs="$msi_prefix/drive_c/Program Files/Tovlin"
  local appdata
  appdata=$(WINEPREFIX=$msi_prefix winepath -u "$(in_msi_prefix cmd /c echo %APPDATA% | tr -d '\r')")
  local own="$appdata/Tovlin/dict.dat"
  local winprograms='C:\Program Files\Tovlin'

  local rc=0
  in_msi_prefix msiexec /i "$(windows_path "$msi")" /qn || rc=$?
  msi_check "msiexec /i /qn" [ "$rc" -eq 0 ]
  local f
  for f in tovlin.exe tovlin-check.exe tovlin.htb dict.dat sample.txt kinds.txt licences.txt \
           ru/LC_MESSAGES/wxstd-3.2.mo; do
    msi_check "installed $f" [ -f "$programs/$f" ]
  done
  msi_check "the starter dictionary installed" cmp -s "$programs/dict.dat" res/starter/dict.dat
  msi_check "a Start menu shortcut" \
    [ -n "$(find "$msi_prefix/drive_c" -path '*Start Menu/Programs/Tovlin.lnk' -print -quit)" ]
  msi_check "one entry in the installed programs, version $version" [ "$(installed_versions)" = "$version" ]

  # The installed checker on the installed sample: a user without a
  # dictionary reads the starter one in Program Files and writes nothing.
  local out="$work/out.txt" err="$work/err.txt"
  rc=0
  in_msi_prefix "$programs/tovlin-check.exe" "$winprograms\\sample.txt" >"$out" 2>"$err" || rc=$?
  msi_check "the starter dictionary finds the sample's 5 errors" \
    grep -q 'Найдено 5 ошибок типа 1.5' "$err"
  msi_check "exit status 1" [ "$rc" -eq 1 ]
  in_msi_prefix "$programs/tovlin-check.exe" --help >"$out" 2>&1 || true
  msi_check "no dictionary of the user's yet: the one in Program Files" \
    grep -qF "Сейчас используется: $winprograms\\dict.dat" "$out"
  # The user's own dictionary, in the application data folder, as the
  # program keeps it when it runs from Program Files (here the sample's).
  mkdir -p "$(dirname "$own")"
  cp examples/dict.dat "$own"
  in_msi_prefix "$programs/tovlin-check.exe" --help >"$out" 2>&1 || true
  msi_check "the user's dictionary is in the application data folder" \
    grep -q 'Сейчас используется: C:\\users\\.*\\AppData\\Roaming\\Tovlin\\dict.dat' "$out"
  rc=0
  in_msi_prefix "$programs/tovlin-check.exe" --quiet "$winprograms\\sample.txt" >"$out" 2>"$err" || rc=$?
  msi_check "the scan uses the user's dictionary" cmp -s "$out" tests/data/sample_report_utf8.txt
  msi_check "nothing written beside the program" cmp -s "$programs/dict.dat" res/starter/dict.dat

  # Upgrades: a rebuild of the same version, then a newer version, each
  # replacing what is installed; a downgrade is refused.
  local same="$work/same.msi" newer="$work/newer.msi" next
  next=$(echo "$version" | awk -F. '{ print $1 "." $2 "." $3 + 1 ".0" }')
  make_msi "build/win64/dist/tovlin-$version-win64" "$version" "$same"
  make_msi "build/win64/dist/tovlin-$version-win64" "$next" "$newer"
  in_msi_prefix msiexec /i "$(windows_path "$same")" /qn || true
  msi_check "a rebuild installs over itself" [ "$(installed_versions)" = "$version" ]
  in_msi_prefix msiexec /i "$(windows_path "$newer")" /qn || true
  msi_check "the newer version replaces it" [ "$(installed_versions)" = "$next" ]
  msi_check "the program is there after the upgrades" [ -f "$programs/tovlin.exe" ]
  rc=0
  in_msi_prefix msiexec /i "$(windows_path "$msi")" /qn || rc=$?
  msi_check "an older version is refused" [ "$rc" -ne 0 ]
  msi_check "the newer version stays" [ "$(installed_versions)" = "$next" ]
  msi_check "the user's dictionary after install and upgrades" cmp -s "$own" examples/dict.dat

  rc=0
  in_msi_prefix msiexec /x "$(windows_path "$newer")" /qn || rc=$?
  msi_check "msiexec /x /qn" [ "$rc" -eq 0 ]
  msi_check "no program file left" [ ! -e "$programs" ]
  msi_check "no Start menu shortcut left" \
    [ -z "$(find "$msi_prefix/drive_c" -path '*Start Menu/Programs/Tovlin.lnk' -print -quit)" ]
  msi_check "no entry in the installed programs" [ -z "$(installed_versions)" ]
  msi_check "the user's dictionary after uninstall" cmp -s "$own" examples/dict.dat

  WINEPREFIX=$msi_prefix wineserver -k 2>/dev/null || true
  WINEPREFIX=$msi_prefix wineserver -w 2>/dev/null || true
  rm -rf "$work"
  return $msi_status
}

# --- The windows at 200 % ---------------------------------------------------
# A copy of the prefix with the display set to 192 DPI, as Windows' display
# scaling of 200 % sets it, on a screen large enough for windows twice their
# size; the DPI-aware test program (its manifest is tovlin.exe's) checks that
# the toolbar, the windows, the columns and the detail dialog follow.
test_high_dpi() {
  local work rc=0
  work=$(mktemp -d)
  cp -a "$WINEPREFIX" "$work/prefix"
  WINEPREFIX=$work/prefix timeout 300 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f \
    >/dev/null 2>&1 || rc=1
  WINEPREFIX=$work/prefix wineserver -w
  WINEPREFIX=$work/prefix TOVLIN_EXPECT_DPI=192 timeout 900 xvfb-run -a -s "-screen 0 2560x2048x24" \
    bash -c 'wine "$1" --gtest_brief=1; rc=$?; wineserver -w; exit $rc' bash "$tests/gui_dpi_tests.exe" || rc=1
  rm -rf "$work"
  return $rc
}

status=0
echo "== core and checker tests (Wine)"
timeout 1800 wine "$tests/core_tests.exe" --gtest_brief=1 "$@" || status=1
wineserver -w

echo "== window tests (Wine on Xvfb)"
# The display stays until every Wine process of the run has ended.
timeout 3600 xvfb-run -a -s "-screen 0 $XVFB_SCREEN" \
  bash -c 'wine "$1" --gtest_brief=1 "${@:2}"; rc=$?; wineserver -w; exit $rc' bash "$tests/gui_tests.exe" "$@" \
  || status=1

echo "== help window under a Russian locale (Wine on Xvfb)"
# wx's own texts come from the catalogue beside the program.
timeout 600 xvfb-run -a -s "-screen 0 $XVFB_SCREEN" \
  bash -c 'LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 LANGUAGE= wine "$1" --gtest_brief=1 --gtest_filter=AppLocale.*;
           rc=$?; wineserver -w; exit $rc' bash "$tests/gui_tests.exe" || status=1

echo "== windows at 192 DPI (Wine on Xvfb, a copy of the prefix)"
test_high_dpi || status=1

test_installer || status=1

[ $status -eq 0 ] && echo "Windows tests passed" || echo "Windows tests FAILED" >&2
exit $status
