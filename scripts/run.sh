#!/usr/bin/env bash
# Sets up and runs Tovlin: the window program when a display is available,
# otherwise the batch checker on EXPORT (or on the sample in examples/).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
ensure_packages "${BUILD_PACKAGES[@]}"

configure_build release
cmake --build build/release -j "$JOBS" >/dev/null

# A first run gets the sample dictionary, so the sample shows errors at once.
[ -e build/release/dict.dat ] || cp examples/dict.dat build/release/dict.dat

if [ -x build/release/tovlin ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/tovlin "$@"
fi
if [ -x build/release/tovlin ]; then
  echo "No display: running the batch checker instead of the window." >&2
fi
if [ $# -eq 0 ]; then
  # The sample has errors on purpose: finding them is success here.
  status=0
  build/release/tovlin-check examples/sample.txt || status=$?
  [ "$status" -le 1 ] && exit 0
  exit "$status"
fi
exec build/release/tovlin-check "$@"
