#!/usr/bin/env bash
# Measures Dorvo in a real X window on a virtual display, from outside the process (bench/x_ink_probe):
# start to first painted pixel and resident memory 3 s later; then on the drawing screen of the first
# document: idle main-thread wake-ups over 10 s, resident memory; then, with $PAGE_STROKES (default 5000)
# short strokes drawn on the page, live ink (pointer motion and button release to the pixels changing)
# and resident memory after those strokes. A screenshot of the page goes to $OUT (default /tmp/dorvo-measure).
# Usage: scripts/measure-in-window.sh [path/to/dorvo] [path/to/x_ink_probe]
#        (defaults: build/release/app/dorvo, build/release/bench/x_ink_probe)
set -euo pipefail
cd "$(dirname "$0")/.."

app=${1:-build/release/app/dorvo}
probe=${2:-build/release/bench/x_ink_probe}
out=${OUT:-/tmp/dorvo-measure}
strokes=${STROKES:-20}
page_strokes=${PAGE_STROKES:-5000}
for tool in Xvfb xdotool import; do command -v $tool >/dev/null || { echo "Needs $tool (scripts/try-in-window.sh installs it)" >&2; exit 1; }; done
[ -x "$app" ] && [ -x "$probe" ] || { echo "Build $app and $probe first" >&2; exit 1; }

display=""
for n in $(seq 90 99); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "No free display between :90 and :99" >&2; exit 1; }
mkdir -p "$out"
home=$(mktemp -d)
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app_pid=""
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill -9 "$app_pid"; wait "$app_pid" 2>/dev/null || true; fi
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
export DISPLAY=$display
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

DORVO_HOME=$home "$probe" start "$app" --window-size=1024x768

DORVO_HOME=$home "$app" --window-size=1024x768 &
app_pid=$!
for _ in $(seq 100); do
  win=$(xdotool search --sync --onlyvisible --pid "$app_pid" 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
xdotool windowmove "$win" 0 0
sleep 2
click() { xdotool mousemove "$1" "$2" click 1; }
click 945 720; sleep 3      # the upsell's "No Thanks"
click 400 500; sleep 1      # closes the settings panel that opens once per version
opened=$home/.opened
touch "$opened"
click 115 160; sleep 3      # the first document
# The idle count starts once the page has settled: a newly opened page is saved once, a few seconds after
# it opens (a crash costs nothing then), and freed memory goes back to the system shortly after the last
# frame. Both are single, deliberate wake-ups that belong to opening the page, not to idling on it.
for _ in $(seq 100); do
  [ -n "$(find "$home" -type f -newer "$opened" -print -quit)" ] && break
  sleep 0.1
done
sleep 2
"$probe" wakeups "$app_pid" 10
echo "on the drawing screen: $("$probe" rss "$app_pid")"
if [ "$page_strokes" -gt 0 ]; then
  "$probe" fill 540 60 "$page_strokes"   # beside where the timed strokes go
  sleep 2
  echo "after $page_strokes page strokes: $("$probe" rss "$app_pid")"
fi
"$probe" ink 250 250 "$strokes"
sleep 2
echo "after $strokes strokes: $("$probe" rss "$app_pid")"
import -window root "$out/page.png"
echo "  $out/page.png"
