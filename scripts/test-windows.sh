#!/usr/bin/env bash
# Runs the tests of the Windows build under Wine: the core and checker tests
# (core_tests.exe), then the window tests (gui_tests.exe) on a display of
# their own (Xvfb). Run scripts/build-windows.sh first.
#   TOVLIN_WIN_CACHE   the cache of scripts/build-windows.sh (holds the Wine prefix)
#   WINEPREFIX         another Wine prefix to use
# Extra arguments go to both test programs (e.g. --gtest_filter=...).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
ensure_packages "${WINDOWS_PACKAGES[@]}" "${GUI_TEST_PACKAGES[@]}"

tests=build/win64/tests
for exe in core_tests.exe gui_tests.exe; do
  [ -f "$tests/$exe" ] || { echo "$tests/$exe is missing: run scripts/build-windows.sh first" >&2; exit 2; }
done
ensure_wine_prefix

status=0
echo "== core and checker tests (Wine)"
timeout 1800 wine "$tests/core_tests.exe" --gtest_brief=1 "$@" || status=1
wineserver -w

echo "== window tests (Wine on Xvfb)"
# The display stays until every Wine process of the run has ended.
timeout 3600 xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash -c 'wine "$1" --gtest_brief=1 "${@:2}"; rc=$?; wineserver -w; exit $rc' bash "$tests/gui_tests.exe" "$@" \
  || status=1

[ $status -eq 0 ] && echo "Windows tests passed" || echo "Windows tests FAILED" >&2
exit $status
