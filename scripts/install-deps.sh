#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the application need.
# Idempotent and quiet when everything is present; refreshes the package lists only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config python3
  # The sanitized build links its test executables with lld: about half the default linker's time.
  lld
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libxml2-dev libsqlite3-dev libssl-dev libexpat1-dev
  libcurl4-openssl-dev ca-certificates libplist-dev rapidjson-dev uuid-dev
  libboost-thread-dev libicu-dev
  # The picture tests write JPEG files of every colour layout (greyscale, CMYK, progressive) themselves.
  libjpeg-dev
  # The in-window latency probe of bench/ (XTest pointer moves).
  libxtst-dev
  # The yardstick beside the area-offset benchmark of bench/ (GEOS's buffer); nothing else links it.
  libgeos-dev
  # libqt6gui6 carries the offscreen platform plugin and the JPEG image plugin.
  qt6-base-dev libqt6gui6 libgl-dev fonts-liberation2 fonts-dejavu-core
  libpoppler-qt6-dev poppler-utils unzip zip
  # The fuzz build (scripts/fuzz.sh): clang with libFuzzer and the sanitizers' runtimes.
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
