#!/usr/bin/env bash
# Sets up and runs Tovlin: the window program when a display is available,
# otherwise the batch checker on EXPORT (or on the sample in examples/).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
ensure_packages "${BUILD_PACKAGES[@]}"

cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVLIN_TESTS=OFF >/dev/null
cmake --build build/run -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

# A first run gets the sample dictionary, so the sample shows errors at once.
[ -e build/run/dict.dat ] || cp examples/dict.dat build/run/dict.dat

if [ -x build/run/tovlin ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/run/tovlin "$@"
fi
if [ -x build/run/tovlin ]; then
  echo "No display: running the batch checker instead of the window." >&2
fi
if [ $# -eq 0 ]; then
  # The sample has errors on purpose: finding them is success here.
  status=0
  build/run/tovlin-check examples/sample.txt || status=$?
  [ "$status" -le 1 ] && exit 0
  exit "$status"
fi
exec build/run/tovlin-check "$@"
