# Sourced by the scripts that run Dorvo in a virtual X display: starts Xvfb on the first free display
# between :90 and :99 and sets `display` and `xvfb` (its process); exits when none is free.
start_xvfb() {
  display=""
  for n in $(seq 90 99); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
  done
  [ -n "$display" ] || { echo "No free display between :90 and :99" >&2; exit 1; }
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
}
