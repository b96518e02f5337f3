#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from a Release build (warnings as errors) and checks it with lintian.
#   --check     then installs it with dpkg -i, tries the installed programs, removes it with
#               dpkg -r and purges it (needs root or sudo; CI does this)
# Further arguments go to CMake, for example -DWELKOR_TESTS=OFF -DWELKOR_BENCH=OFF to build
# only what the package holds. The build folder is build-release (or $WELKOR_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
bash "$root/scripts/deps.sh" --packaging
build="${WELKOR_BUILD_DIR:-$root/build-release}"
# The flag set is CMakePresets.json's "package"; the folder and the arguments go on top of it.
cmake -S "$root" --preset package -B "$build" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/welkor-zidav-rs_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(echo "$build"/welkor-zidav-rs_*.deb)
echo "Package: $deb"
dpkg-deb --field "$deb" Package Version Depends
lintian --fail-on error --tag-display-limit 0 "$deb"

if ((check)); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  # The maintainer scripts reload the udev rules: a stand-in udevadm records what they ask.
  fake=$(mktemp -d)
  trap 'rm -rf "$fake"' EXIT
  printf '#!/bin/sh\necho "$@" >>"%s/calls"\n' "$fake" >"$fake/udevadm"
  chmod 755 "$fake/udevadm"
  "${sudo_cmd[@]}" env PATH="$fake:$PATH" dpkg -i "$deb"
  grep -qx "control --reload-rules" "$fake/calls" || { echo "postinst did not reload the udev rules"; exit 1; }
  for f in /usr/bin/welkor-zidav-rs /usr/bin/welkor-zidav-ctl \
    "$(pkg-config --variable=udevdir udev)/rules.d/70-welkor-zidav.rules" \
    /usr/share/applications/welkor-zidav-rs.desktop /usr/share/man/man1/welkor-zidav-rs.1.gz \
    /usr/share/man/man1/welkor-zidav-ctl.1.gz /usr/share/bash-completion/completions/welkor-zidav-ctl; do
    [ -e "$f" ] || { echo "not installed: $f"; exit 1; }
  done
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM welkor-zidav-rs --version
  welkor-zidav-ctl --simulate sn
  # The window on the simulated station runs until it is closed: still running after 5 s.
  code=0
  QT_QPA_PLATFORM=offscreen timeout 5 welkor-zidav-rs --simulate || code=$?
  [ "$code" -eq 124 ] || { echo "the installed window program ended with code $code"; exit 1; }
  : >"$fake/calls"
  "${sudo_cmd[@]}" env PATH="$fake:$PATH" dpkg -r welkor-zidav-rs
  grep -qx "control --reload-rules" "$fake/calls" || { echo "postrm did not reload the udev rules"; exit 1; }
  [ ! -e /usr/bin/welkor-zidav-rs ] || { echo "dpkg -r left /usr/bin/welkor-zidav-rs"; exit 1; }
  "${sudo_cmd[@]}" dpkg -P welkor-zidav-rs
  if dpkg-query -W welkor-zidav-rs >/dev/null 2>&1; then
    echo "the package is still known to dpkg after purging"
    exit 1
  fi
  echo "Installed, ran and removed cleanly."
fi
