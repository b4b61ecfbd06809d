#!/usr/bin/env bash
# Fails when shipped code calls a function that exists for tests (its name ends in ForTesting).
# Tests, the shared harness, the fuzzers and the benchmarks may call them, and so may another such
# function's body (a reset for tests that resets its parts); so may the headless host, which exists
# only to run tests and resets the platform's singletons between them. scripts/check_test_hooks.py
# tells calls from declarations; scripts/tests/check_test_hooks_test.py holds its planted lines.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 scripts/check_test_hooks.py "$@"
