#!/usr/bin/env bash
# Coverage-guided fuzzing of the readers of outside data (fuzz/).
#   scripts/fuzz.sh NAME SECONDS   builds the target fuzz_NAME and fuzzes it for that long, or until
#                                  it has run 10,000,000 inputs (DORVO_FUZZ_RUNS)
#   scripts/fuzz.sh all SECONDS    every target in turn, SECONDS each
#   scripts/fuzz.sh list           the targets
# The fuzz build is a clang build of just the libraries a target needs, with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, in build/fuzz (DORVO_FUZZ_BUILD_DIR); the normal
# build stays GCC. Each target starts from its seed corpus fuzz/corpus/NAME and keeps what it learns in
# build/fuzz/corpus/NAME, so the repository's corpus only grows by hand. Crashes, leaks, timeouts and
# inputs that need too much memory are saved as build/fuzz/findings/NAME/<kind>-<hash>; once fixed, copy
# each into fuzz/corpus/NAME/ as regression-<what>, where ./test.sh replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(property_list json keyed_archive xml_element zip_reader zip_unarchiver ucf_container fxg_drawing
         legacy_drawing page_package transformable_value language_pack)

usage() {
    echo "usage: $0 NAME|all SECONDS   (targets: ${targets[*]})" >&2
    exit 2
}

if [ "${1:-}" = list ]; then
    printf '%s\n' "${targets[@]}"
    exit 0
fi
[ $# -eq 2 ] || usage
name=$1
seconds=$2
[[ "$seconds" =~ ^[0-9]+$ ]] || usage
if [ "$name" = all ]; then
    selected=("${targets[@]}")
else
    [[ " ${targets[*]} " == *" $name "* ]] || usage
    selected=("$name")
fi

./scripts/install-deps.sh

build_dir=${DORVO_FUZZ_BUILD_DIR:-build/fuzz}
jobs=${DORVO_JOBS:-4}
runs=${DORVO_FUZZ_RUNS:-10000000}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/dorvo-ccache}
export CCACHE_BASEDIR=$PWD
export CCACHE_NOHASHDIR=true
export QT_QPA_PLATFORM=offscreen
# Leaks count as findings; the TLS interception is left alone for Qt's plugins, as in ./test.sh. Freed memory
# stays with the allocator: on a loaded machine its periodic hand-back to the system (one madvise per free range)
# has stalled a whole input past the 10 s timeout, which then reads as a hang that no replay shows.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0:allocator_release_to_os_interval_ms=-1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

cmake -S . -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DDORVO_FUZZ=ON -DDORVO_BUILD_BENCHMARKS=OFF >/dev/null

for target in "${selected[@]}"; do
    cmake --build "$build_dir" --target "fuzz_$target" -j "$jobs"
    work="$build_dir/corpus/$target"
    findings="$build_dir/findings/$target"
    mkdir -p "$work" "$findings"
    echo "== fuzz_$target for $seconds s"
    # -rss_limit_mb and -malloc_limit_mb: an input that needs more than 2 GB is a finding; -timeout: so is
    # one input taking more than 10 s. One process, so the shared machine stays usable.
    status=0
    "$build_dir/fuzz/fuzz_$target" "$work" "fuzz/corpus/$target" \
        -max_total_time="$seconds" -runs="$runs" -rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$findings/" >"$build_dir/fuzz_$target.log" 2>&1 || status=$?
    grep -E '^#[0-9]+.*DONE|^stat::(number_of_executed_units|peak_rss_mb)|ERROR|SUMMARY|fuzz check failed' \
        "$build_dir/fuzz_$target.log" || true
    if [ "$status" -ne 0 ]; then
        echo "fuzz_$target found a problem (exit $status); see $build_dir/fuzz_$target.log and $findings/" >&2
        exit "$status"
    fi
done
