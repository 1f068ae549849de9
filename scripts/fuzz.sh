#!/usr/bin/env bash
# Builds every libFuzzer harness with clang, the library instrumented as well,
# under AddressSanitizer and UBSan, and runs each for SECONDS (default 60) on
# its corpus in fuzz/corpus/<harness>/. That corpus is only read: inputs found
# on the way go to build/fuzz/corpus/<harness>/, a crashing or hanging input to
# build/fuzz/findings/. Fails at the first finding.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"

seconds=${1:-60}
build=build/fuzz
configure_build fuzz
cmake --build "$build" -j "$JOBS"
mkdir -p "$build/findings"

for corpus in fuzz/corpus/*/; do
  harness=$(basename "$corpus")
  mkdir -p "$build/corpus/$harness"
  echo "== $harness, $seconds s"
  # An input that takes seconds is a finding too: the cost must stay in
  # proportion to the input.
  if ! "$build/fuzz/$harness" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$harness-" "$build/corpus/$harness" "$corpus" \
      >"$build/$harness.log" 2>&1; then
    tail -n 60 "$build/$harness.log"
    echo "FINDING in $harness: see $build/findings/ and $build/$harness.log" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units)' "$build/$harness.log" | tail -n 1
done
