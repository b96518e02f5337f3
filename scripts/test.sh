#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds and runs the whole test suite through CTest.
#   --sanitize   build and run under AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
# The flag sets are CMakePresets.json's: "tests", a Release build with the package's install prefix,
# so that CI makes the package from this same build (build-tests); "sanitize", the Debug one under
# the sanitizers, with their options (build-asan).
preset=tests
if [ "${1:-}" = "--sanitize" ]; then
  preset=sanitize
fi
# Build and test presets are read from the current folder.
cd "$root"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
ctest --preset "$preset" -j"$(nproc)"
