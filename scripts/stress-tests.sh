#!/usr/bin/env bash
# Runs the whole built test suite under load, to find tests whose outcome depends on scheduling:
# ROUNDS times with a busy process on every core, then once more pinned to a single core.
# Usage: scripts/stress-tests.sh [build dir] (default build/sanitize, built by ./test.sh first); each
# run's output is kept in the build dir as stress-*.log.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build/sanitize}
rounds=${ROUNDS:-3}
jobs=${DORVO_JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

hogs=()
stop_hogs() {
  for pid in "${hogs[@]}"; do kill "$pid" 2>/dev/null || true; done
  hogs=()
}
trap stop_hogs EXIT

for _ in $(seq "$(nproc)"); do
  yes >/dev/null &
  hogs+=($!)
done

failed=0
for round in $(seq "$rounds"); do
  echo "Round $round of $rounds, a busy process on every core:"
  log="$build_dir/stress-round-$round.log"
  ctest --test-dir "$build_dir" -j "$jobs" --timeout 1800 --output-on-failure >"$log" 2>&1 || failed=1
  grep -E "tests passed|Failed|\*\*\*" "$log" || true
done
stop_hogs

echo "Pinned to one core:"
log="$build_dir/stress-one-core.log"
taskset -c 0 ctest --test-dir "$build_dir" -j 2 --timeout 3600 --output-on-failure >"$log" 2>&1 || failed=1
grep -E "tests passed|Failed|\*\*\*" "$log" || true
exit $failed
