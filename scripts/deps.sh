#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build, the tests and the simulated demo need, when missing.
#   --kernel      instead, what the end-to-end test on a real kernel needs (scripts/test-kernel.sh):
#                 a kernel to boot, QEMU, and what the test machine's small root file system holds
#   --packaging   also what packaging and CI use: clang, and the tools that build and check the
#                 Debian package and the desktop files
#   --fuzz        also what the fuzz targets need (scripts/fuzz.sh): clang and its libFuzzer
#   --bench       also what the start-up benchmark needs (bench/startup.sh): xdotool
#   --windows     instead, what the Windows build and its run under wine need
#                 (scripts/test-windows.sh): mingw-w64, wine64, GoogleTest's sources, the system's
#                 Qt (its host tools build Qt for Windows, from the source package dpkg-source
#                 unpacks), NSIS for the installer, a font for the offscreen tests, and a virtual
#                 display with a screenshot tool for the window's run, librsvg's rsvg-convert,
#                 which draws the window's icons at build time, and Qt's lupdate and lrelease
#                 with Qt's own translations (the window's languages)
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  librsvg2-bin
  libhidapi-dev libudev-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  help2man gzip
  xvfb xauth
  libxcb1-dev qt6-charts-dev libqt6opengl6-dev
)
apt_env=(DEBIAN_FRONTEND=noninteractive)
if [ "${1:-}" = "--kernel" ]; then
  packages=(linux-image-amd64 qemu-system-x86 busybox-static cpio kmod)
  # The test boots the kernel with an initramfs of its own. Where no boot loader would boot the
  # kernel (a container, a CI runner), the package's own initramfs serves nothing and takes
  # minutes to make: leave it out.
  if [ ! -e /boot/grub ] && [ ! -e /boot/loader ] && [ ! -e /boot/efi/loader ] &&
    [ ! -e /etc/kernel/postinst.d/zz-update-grub ]; then
    apt_env+=(INITRD=No)
  fi
elif [ "${1:-}" = "--windows" ]; then
  packages=(cmake ninja-build g++-mingw-w64-x86-64-posix wine64 googletest
    qt6-base-dev dpkg-dev xz-utils nsis fonts-dejavu-core xvfb xauth imagemagick xdotool
    librsvg2-bin fonts-wine qt6-tools-dev qt6-l10n-tools qt6-translations-l10n)
elif [ "${1:-}" = "--packaging" ]; then
  packages+=(
    clang
    dpkg-dev fakeroot file lintian
    desktop-file-utils appstream bash-completion udev
  )
elif [ "${1:-}" = "--bench" ]; then
  packages+=(xdotool)
elif [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  # Another installation may hold dpkg's lock for a while: wait for it rather than fail.
  apt_lock=(-o DPkg::Lock::Timeout=900)
  "${sudo_cmd[@]}" apt-get "${apt_lock[@]}" update -qq
  "${sudo_cmd[@]}" env "${apt_env[@]}" apt-get "${apt_lock[@]}" install -y -qq \
    --no-install-recommends "${missing[@]}"
fi
