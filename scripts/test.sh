#!/usr/bin/env bash
# Sets up and runs every check: the source format, then a build of everything
# the project ships (program, checker, benchmarks) with the core, checker and
# window tests (under Xvfb), the core and checker tests again under ASan and
# UBSan, and a build of the fuzz harnesses with clang.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${GUI_TEST_PACKAGES[@]}" "${CHECK_PACKAGES[@]}"

jobs=$(nproc 2>/dev/null || echo 2)

echo "== format (clang-format 14)"
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run --Werror

echo "== build with the benchmarks (warnings as errors)"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVLIN_WERROR=ON -DTOVLIN_BENCH=ON >/dev/null
cmake --build build/test -j "$jobs"
echo "== tests"
ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== sanitizer build (ASan + UBSan) of the core tests"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVLIN_SANITIZE=ON -DTOVLIN_GUI=OFF -DTOVLIN_WERROR=ON >/dev/null
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "== fuzz harnesses (clang, build only)"
CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVLIN_FUZZ=ON \
  -DTOVLIN_GUI=OFF -DTOVLIN_TESTS=OFF -DTOVLIN_WERROR=ON >/dev/null
cmake --build build/fuzz -j "$jobs"
