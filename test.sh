#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
./scripts/check-test-hooks.sh

build_dir=${DORVO_TEST_BUILD_DIR:-build/sanitize}
jobs=${DORVO_JOBS:-$(nproc)}

# One cache for every clone on this machine: paths are hashed relative to the checkout.
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/dorvo-ccache}
export CCACHE_BASEDIR=$PWD
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
# Tests never need a display: Qt draws offscreen.
export QT_QPA_PLATFORM=offscreen
# LeakSanitizer crashes walking the dynamic TLS of Qt's dlopen'ed plugins unless __tls_get_addr is left alone.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Benchmarks are measured in an optimised build, so the sanitized one leaves them out.
cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDORVO_SANITIZE=ON \
  -DDORVO_BUILD_BENCHMARKS=OFF >/dev/null
started=$SECONDS
cmake --build "$build_dir" -j "$jobs"
built=$SECONDS
echo "Build took $((built - started)) s."
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" --timeout 900
echo "Tests took $((SECONDS - built)) s."
