#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole program for 64-bit Windows, made and tried on Linux:
#   1. Qt for Windows from Debian's qt6-base source (scripts/build-qt-windows.sh, cached);
#   2. every part cross-built with mingw-w64 against it, warnings errors;
#   3. every test program run under wine64 through CTest, one wine start per program;
#   4. the real window under wine on the windows platform in a virtual display, on the simulated
#      station, with a trace and a screenshot (build-windows/screenshot-windows.png);
#   5. the installer and the portable zip (CPack's NSIS and ZIP generators), the installer
#      installed silently under wine, its programs run, and uninstalled silently.
# Installs what is missing (scripts/deps.sh --windows). Builds in build-windows
# (WELKOR_WINDOWS_BUILD_DIR); wine's prefix lives there too, so no wine set-up of the user's is
# touched. Each step prints its time.
#   --build [TARGET...]   only steps 1 and 2 (for TARGET alone), as the real-kernel test uses it
#   --qt                  only step 1
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WELKOR_WINDOWS_BUILD_DIR:-$root/build-windows}

timed() {
  local start=$SECONDS rc=0
  echo "=== test-windows: $1"
  "${@:2}" || rc=$?
  echo "=== test-windows: $1 took $((SECONDS - start)) s"
  return "$rc"
}

# One Qt build at a time: a second caller (CI starts one early, in the background) waits for the
# first and then finds it cached.
qt_lock=${WELKOR_QT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/welkor-zidav-rs}/qt-windows.lock
qt_for_windows() {
  mkdir -p "$(dirname "$qt_lock")"
  flock "$qt_lock" bash "$root/scripts/build-qt-windows.sh" | tail -n 1
}

configure_and_build() {
  local qt
  qt=$(qt_for_windows)
  [ -n "$qt" ] || return 1
  # The flag set is CMakePresets.json's "windows", which finds Qt for Windows through
  # WELKOR_QT_WINDOWS_DIR; the folder goes on top of it.
  WELKOR_QT_WINDOWS_DIR="$qt" cmake -S "$root" --preset windows -B "$build" >/dev/null
  cmake --build "$build" -j"$(nproc)" ${1:+--target "$@"}
}

bash "$root/scripts/deps.sh" --windows
if [ "${1:-}" = "--qt" ]; then
  timed "Qt for Windows" qt_for_windows
  exit 0
fi
if [ "${1:-}" = "--build" ]; then
  shift
  timed "Qt for Windows and the cross build" configure_and_build "$@"
  exit 0
fi
timed "Qt for Windows and the cross build" configure_and_build

# The wine the toolchain file found (CTest starts the programs through it), and its server.
wine64=$(sed -n 's/^WELKOR_WINE64:FILEPATH=//p' "$build/CMakeCache.txt")
if [ -z "$wine64" ] || [ ! -x "$wine64" ]; then
  echo "test-windows: no wine64 found" >&2
  exit 1
fi
wineserver=$(dirname "$wine64")/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver64 || command -v wineserver)

export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all
# No .NET or HTML engine is needed; without these, wine would offer to install them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# One virtual display and one wine server for the whole run: a server started without a display
# would keep the window's later run from reaching it. Both are ended on the way out, the server
# by its own command.
display=""
xvfb_pid=""
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
for n in $(seq 90 120); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
# The server, started in the display, stays up until it is ended; then the prefix's set-up.
mkdir -p "$WINEPREFIX"
"$wineserver" -p
quietly() { "$@" >/dev/null 2>&1; }
timed "wine's prefix" quietly "$wine64" wineboot -i

status=0
ctest_run() {
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600 || status=$?
  # Each program's own summary: how many of its tests passed, were skipped or failed.
  local log="$build/Testing/Temporary/LastTest.log" passed failed skipped
  count() { awk -v what="$1" '$0 ~ "^\\[  " what " *\\] [0-9]+ test" {s += $4} END {print s + 0}' "$log"; }
  passed=$(count PASSED)
  failed=$(count FAILED)
  skipped=$(count SKIPPED)
  echo "test-windows: test cases under wine: $passed passed, $failed failed, $skipped skipped"
  # The Linux suite registers each test case with CTest: its count, where it was built.
  local linux="$root/build-tests"
  if [ -f "$linux/CTestTestfile.cmake" ]; then
    echo "test-windows: test cases of the Linux suite in $linux:" \
      "$(ctest --test-dir "$linux" -N | sed -n 's/^Total Tests: //p')"
  fi
}
timed "every test program under wine" ctest_run

# The real window on wine's windows platform, on the simulated station, with a trace. The window
# asks for Tahoma, which a Windows system has; wine's prefix has none of its own, and the
# fallback's thin stems come out grey: wine's Tahoma goes into the prefix's fonts for the run.
window_run() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf "$fonts/"
  local exe="$build/app/welkor-zidav-rs.exe" trace="$build/window-trace.txt"
  local shot="$build/screenshot-windows.png"
  rm -f "$trace" "$shot"
  WINEPATH="$(cat "$build/wine-path.txt")" \
    "$wine64" "$exe" --simulate --trace-file "$(winepath_of "$trace")" >/dev/null 2>&1 &
  local pid=$! waited=0
  # The start-up reads info, the first block and the serial number: wait for the last reply,
  # then a second for the window to show it.
  until grep -A1 'Tx:2A 61 00 05 FE 00 FA' "$trace" 2>/dev/null | grep -q ' Rx:'; do
    sleep 0.25
    waited=$((waited + 1))
    if [ "$waited" -gt 240 ]; then
      echo "test-windows: the window made no start-up exchanges within 60 s" >&2
      kill "$pid" 2>/dev/null || true
      return 1
    fi
  done
  sleep 1
  # The window alone, when xdotool finds it by its title; else the whole screen.
  local window
  window=$(xdotool search --name '^Welkor Zidav RS configurator' 2>/dev/null | head -n 1 || true)
  import -window "${window:-root}" "$shot"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  for request in 'Tx:2A 61 00 05 FE 00 F3' 'Tx:2A 61 00 05 FE 00 F7' 'Tx:2A 61 00 05 FE 00 FA'; do
    grep -q "$request" "$trace" || {
      echo "test-windows: the window's trace lacks $request" >&2
      return 1
    }
  done
  echo "test-windows: the window's start-up exchanges are in $trace; screenshot $shot"
}
winepath_of() { echo "Z:${1//\//\\}"; }
timed "the window under wine" window_run || status=1

timed "installer and zip" bash "$root/scripts/windows-installer-check.sh" "$build" "$wine64" ||
  status=1
exit "$status"
