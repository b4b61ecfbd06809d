#!/usr/bin/env bash
# Installs what is missing, builds a release and starts the application.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

build_dir=build/release
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/dorvo-ccache}
export CCACHE_BASEDIR=$PWD
export CCACHE_NOHASHDIR=true

export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
jobs=${DORVO_JOBS:-$(nproc)}

# Only the application and what it links: the tests and benchmarks are ./test.sh's and bench/'s.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDORVO_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build_dir" -j "$jobs" --target dorvo

app="$build_dir/app/dorvo"
if [ ! -x "$app" ]; then
  echo "Everything is built, but there is no application to start yet."
  exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Dorvo headless."
  export QT_QPA_PLATFORM=offscreen
fi
exec "$app" "$@"
