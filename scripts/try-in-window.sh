#!/usr/bin/env bash
# Tries Dorvo as a user would, in a real X window on a virtual display: launch, open the page, draw a stroke
# with the mouse, go back, quit and relaunch. Screenshots go to $OUT (default /tmp/dorvo-try), one PNG per
# step. Usage: scripts/try-in-window.sh [path/to/dorvo]   (default: build/release/app/dorvo)
set -euo pipefail
cd "$(dirname "$0")/.."

app=${1:-build/release/app/dorvo}
out=${OUT:-/tmp/dorvo-try}
size=1024x768

missing=()
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v import >/dev/null || missing+=(imagemagick)
command -v xdotool >/dev/null || missing+=(xdotool)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing ${missing[*]}"
  apt-get install -y "${missing[@]}" >/dev/null
fi
if [ ! -x "$app" ]; then
  echo "No application at $app: build it first (./run.sh builds build/release/app/dorvo)." >&2
  exit 1
fi

source "$(dirname "$0")/xvfb-display.sh"
mkdir -p "$out"
home=$(mktemp -d)
start_xvfb
app_pid=""
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; fi
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
export DISPLAY=$display
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

shot() { import -window root "$out/$1.png"; echo "  $out/$1.png"; }

start() {
  DORVO_HOME=$home "$app" --window-size=$size &
  app_pid=$!
  # The window appears once the application has launched.
  for _ in $(seq 100); do
    win=$(xdotool search --sync --onlyvisible --pid "$app_pid" 2>/dev/null | head -1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "${win:-}" ] || { echo "The window did not appear" >&2; exit 1; }
  xdotool windowmove "$win" 0 0
  sleep 2
}

# Window coordinates (the window is at the screen's top left).
click() { xdotool mousemove "$1" "$2" click 1; }
stroke() {
  local x0=$1 y0=$2 x1=$3 y1=$4 steps=20
  xdotool mousemove "$x0" "$y0" mousedown 1
  for i in $(seq 1 $steps); do
    xdotool mousemove $((x0 + (x1 - x0) * i / steps)) $((y0 + (y1 - y0) * i / steps))
    sleep 0.02
  done
  xdotool mouseup 1
}

echo "Launch: the organizer with its first document"
start
shot 1-organizer
# The upsell page shows until it is dismissed once: its "No Thanks" button is at the bottom right. The usage-data
# question follows until it is answered ("Don't Allow" is its middle button); the settings panel then opens
# by itself once per version, and a tap on the grid closes it.
dismiss_upsell() { click 945 720; sleep 3; }
dismiss_upsell
shot 2-after-upsell
click 511 448
sleep 2
shot 2b-usage-answered
click 600 600
sleep 1

echo "Open the first document"
click "${TILE_X:-115}" "${TILE_Y:-160}"
sleep 3
shot 3-drawing-screen

echo "Draw a stroke"
stroke 300 300 700 500
sleep 1
shot 4-stroke

echo "Quit (as the desktop's log-out does) and relaunch"
kill -TERM "$app_pid"
wait "$app_pid" || echo "The application ended with status $?" >&2
app_pid=""
start
# Dismissed once, the upsell page does not come back: the relaunch opens on the organizer.
shot 5-relaunch
kill "$app_pid"
wait "$app_pid" || true
app_pid=""
echo "Screenshots in $out"
