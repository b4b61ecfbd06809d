#!/usr/bin/env bash
# Starts every network service Dorvo talks to as a double on this machine, with tokens that agree: the
# identity service (any user name and password sign in), the cloud storage (a folder "Work", a picture, a
# four-page PDF; the account's profile and quota), the colour-theme service, the photo-sharing service and
# the web image search. It writes Dorvo's resources with the settings that point at them into FOLDER
# (default /tmp/dorvo-services), prints those settings and how to start Dorvo with them, and serves until
# Ctrl+C. Usage: scripts/try-cloud-services.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."

folder=$(realpath -m "${1:-/tmp/dorvo-services}")
build_dir=build/release
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/dorvo-ccache}
export CCACHE_BASEDIR=$PWD
export CCACHE_NOHASHDIR=true
jobs=${DORVO_JOBS:-$(nproc)}

./scripts/install-deps.sh
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDORVO_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build_dir" -j "$jobs" --target dorvo dorvo_service_doubles
doubles=$(realpath "$build_dir/testing/dorvo_service_doubles")

# Where the desktop has no browser (a virtual display), this one signs in for the user.
mkdir -p "$folder"
browser="$folder-sign-in-browser"
cat >"$browser" <<EOF
#!/bin/sh
exec "$doubles" --browse "\$1"
EOF
chmod +x "$browser"

cat <<EOF
Start Dorvo against the doubles from another terminal:

  DORVO_RESOURCES=$folder $(realpath "$build_dir/app/dorvo")

Sign in from the settings panel's My Account: the identity service's page opens in the desktop's browser,
where any user name and password will do. On a display without a browser (Xvfb), start Dorvo with
BROWSER=$browser as well, and the sign-in completes by itself.

EOF
exec "$doubles" "$folder"
