#!/usr/bin/env bash
# Fails when shipped code calls a function that exists for tests (its name ends in ForTesting).
# Tests, the shared harness, the fuzzers and the benchmarks may call them; so may the headless host,
# which exists only to run tests and resets the platform's singletons between them.
set -euo pipefail
cd "$(dirname "$0")/.."

# A line that declares or defines such a function names its return type before it (or is a
# constructor-like definition `Class::nameForTesting(`); every other mention is a call.
declaration='^[^:]+:[0-9]+:[^(]*\b(void|bool|int|double|float|auto|static|inline|virtual|std::[A-Za-z_:<>,]*|[A-Z][A-Za-z_:<>]*[&*]?)[[:space:]]+[&*]?[A-Za-z_:]*ForTesting[[:space:]]*\('
calls=$(git grep -n -E '[A-Za-z_]+ForTesting[[:space:]]*\(' -- '*.cpp' '*.h' \
          ':!*/tests/*' ':!testing/*' ':!fuzz/*' ':!bench/*' ':!platform/host/headless_host.cpp' \
        | grep -v -E "$declaration" || true)
if [ -n "$calls" ]; then
  echo "Shipped code calls functions that exist for tests only:"
  echo "$calls"
  exit 1
fi
