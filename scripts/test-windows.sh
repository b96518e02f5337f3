#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Qt-free layers (platform/ with its Windows backend, link/ and sim/) cross-built for 64-bit
# Windows with mingw-w64, and their GoogleTest suites run under wine64 through CTest, each test
# program once. Installs what is missing (scripts/deps.sh --windows). Builds in build-windows;
# wine's prefix lives there too, so that no wine set-up of the user's is touched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh" --windows
build="$root/build-windows"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DWELKOR_WERROR=ON -DWELKOR_QT_FREE_ONLY=ON \
  -DWELKOR_GTEST_SOURCE_DIR=/usr/src/googletest >/dev/null
cmake --build "$build" -j"$(nproc)"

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
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
# Set up the prefix once (the first time takes a while), not inside the first test program.
"$wine64" wineboot -i >/dev/null 2>&1

status=0
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300 || status=$?
# Each program's own summary: how many of its tests passed, were skipped or failed.
grep -E '^[0-9]+/[0-9]+ Testing: |^\[  (PASSED|SKIPPED|FAILED) +\]' \
  "$build/Testing/Temporary/LastTest.log" || true
exit "$status"
