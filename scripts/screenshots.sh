#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the README's pictures of the window on the simulated station, under one Xvfb without a
# window manager:
#   docs/screenshot-communication.png     the Communication tab, in English
#   docs/screenshot-communication-de.png  the same in German (picked in the language list)
#   docs/screenshot-debug.png             the window and the debug window beside it
# The values page's picture is bench/history_memory's (see README, "Start-up and memory").
# Usage: scripts/screenshots.sh [BUILD_DIR]   (default build-tests, as scripts/test.sh builds it)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-tests}
program=$build/app/welkor-zidav-rs
[ -x "$program" ] || { echo "no $program: run scripts/test.sh first" >&2; exit 1; }
for tool in xvfb-run xdotool import; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: bash scripts/deps.sh --bench" >&2; exit 1; }
done

export PROGRAM=$program DOCS=$root/docs
xvfb-run -a -s "-screen 0 1600x900x24" bash -euo pipefail -c '
  "$PROGRAM" --simulate &
  pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$pid" --name "Welkor" 2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "the window did not show" >&2; exit 1; }
  sleep 2 # the start-up scan and the first read
  geometry() { xdotool getwindowgeometry --shell "$1"; }
  eval "$(geometry "$window")"
  W=$WIDTH H=$HEIGHT X0=$X Y0=$Y
  shot() { import -window root -crop "$1x${H}+${X0}+${Y0}" +repage "$DOCS/$2"; }
  click() { xdotool mousemove $((X0 + $1)) $((Y0 + $2)) click 1; }
  shot "$W" screenshot-communication.png

  # The language list, bottom right of the device panel: its popup lists EN, CZ, DE.
  click 562 142
  sleep 0.5
  xdotool key Down Down Return
  sleep 1
  shot "$W" screenshot-communication-de.png
  click 562 142
  sleep 0.5
  xdotool key Up Up Return
  sleep 1

  # The "*" opener at the right edge shows the debug window beside the main window.
  click $((W - 4)) $((H - 16))
  sleep 1.5
  shot 950 screenshot-debug.png
'
echo "pictures in $root/docs"
