#!/usr/bin/env bash
# Sets up and runs every check: the source format, then a build of the program
# and the checker, with the benchmarks so that they cannot rot, and the core,
# checker and window tests (under Xvfb), all of those tests again under ASan
# and UBSan, the fuzz harnesses, built with clang and run for a short while
# each, and the Debian package, checked with lintian and unpacked to run its
# checker.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${GUI_TEST_PACKAGES[@]}" "${CHECK_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
# One window test runs under the Russian locale.
ensure_locale ru_RU.UTF-8

echo "== format (clang-format 14)"
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run --Werror

echo "== build with the benchmarks (warnings as errors)"
configure_build test
cmake --build build/test -j "$JOBS"
echo "== tests"
ctest --test-dir build/test --output-on-failure -j "$JOBS"

echo "== sanitizer build (ASan + UBSan) of every test, the window tests included"
configure_build asan
cmake --build build/asan -j "$JOBS"
# The toolkit's own libraries keep caches they never free; those leaks are
# suppressed by library, so that a leak of ours still fails the run.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$PWD/tests/gui/lsan_suppressions.txt \
  ctest --test-dir build/asan --output-on-failure -j "$JOBS"

echo "== fuzz harnesses (clang), 30 s each"
bash scripts/fuzz.sh 30

echo "== Debian package (lintian, unpacked checker on the sample)"
bash scripts/package.sh --check
