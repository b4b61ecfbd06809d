#!/usr/bin/env bash
# Fails when shipped code calls a function that exists for tests (its name ends in ForTesting).
# Tests, the shared harness, the fuzzers and the benchmarks may call them, and so may another such
# function's body (a reset for tests that resets its parts); so may the headless host, which exists
# only to run tests and resets the platform's singletons between them.
set -euo pipefail
cd "$(dirname "$0")/.."

git ls-files -z -- '*.cpp' '*.h' ':!*/tests/*' ':!testing/*' ':!fuzz/*' ':!bench/*' \
    ':!platform/host/headless_host.cpp' | python3 -c '
import re, sys
hook = re.compile(r"\b([A-Za-z_]\w*ForTesting)\s*\(")
# A declaration or definition names a return type (or a class scope) right before the name.
declared = re.compile(r"^\s*(?:(?:static|inline|virtual|constexpr|friend|\[\[nodiscard\]\])\s+)*"
                      r"[\w:<>,*&\s]+?[\s*&]([\w:]*ForTesting)\s*\(")
found = []
for path in sys.stdin.read().split("\0"):
    if not path:
        continue
    depth = 0          # brace depth inside a ForTesting function body, 0 outside one
    for number, line in enumerate(open(path, errors="ignore"), 1):
        code = line.split("//")[0]
        if depth == 0:
            statement = re.match(r"\s*(return|else|case|co_return|throw)\b", code)
            if declared.match(code) and hook.search(code) and not statement:
                if "{" in code:
                    depth = code.count("{") - code.count("}")
                continue
            if hook.search(code):
                found.append(f"{path}:{number}:{line.rstrip()}")
        else:
            depth += code.count("{") - code.count("}")
            if depth <= 0:
                depth = 0
if found:
    print("Shipped code calls functions that exist for tests only:")
    print("\n".join(found))
    sys.exit(1)
'
