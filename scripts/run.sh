#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and starts the configurator on the simulated station.
# Extra arguments go to the program (for example --sim-faults=late:900).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWELKOR_TESTS=OFF \
  -DWELKOR_BENCH=OFF >/dev/null
cmake --build "$root/build" --target welkor-zidav-rs
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found. To see the window without a desktop, run it in a virtual display:"
  echo "  xvfb-run -a $root/build/app/welkor-zidav-rs --simulate"
  echo "(xvfb-run comes with the xvfb package, installed above), or on a desktop:"
  echo "  $root/build/app/welkor-zidav-rs --simulate"
  exit 1
fi
exec "$root/build/app/welkor-zidav-rs" --simulate "$@"
