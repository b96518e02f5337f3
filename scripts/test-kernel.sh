#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The end-to-end test on a real Linux kernel: boots the distribution's kernel under QEMU (TCG, no
# KVM needed) with a small initramfs, makes the simulated station a USB HID gadget on the
# dummy_hcd virtual host controller, and runs welkor-zidav-ctl and the window against it through
# hidapi, hidraw, usbhid and usbcore (tests/kernel/scenarios.sh says what is checked).
# Installs what is missing and builds the programs (in build-tests, as scripts/test.sh does).
# Then the wire checks: welkor-wire-check, over the platform layer and the link alone, built for
# Linux through hidraw, and built for Windows under wine (Debian's wine64) through wine's HID
# stack (tests/kernel/wine-scenarios.sh). Where wine or mingw-w64 cannot be had, the wine part is
# skipped with its reason and the rest still runs.
# Exit codes: 0 all checks passed, 1 a check failed, 77 skipped because QEMU or a kernel cannot be
# had here (the reason is printed).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WELKOR_BUILD_DIR:-$root/build-tests}
# The Windows build of the wire check (cross-built with mingw-w64 by scripts/test-windows.sh).
windows_build=${WELKOR_WINDOWS_BUILD_DIR:-$root/build-windows}
started=$SECONDS

skip() {
  echo "test-kernel: SKIPPED: $*"
  exit 77
}

bash "$root/scripts/deps.sh"
bash "$root/scripts/deps.sh" --kernel || skip "the packages for the test machine cannot be installed"
command -v qemu-system-x86_64 >/dev/null || skip "qemu-system-x86_64 is not installed"
[ "$(uname -m)" = x86_64 ] || skip "the test machine is x86-64; this host is $(uname -m)"
kernel=$(ls -1 /boot/vmlinuz-* 2>/dev/null | sort -V | tail -n 1 || true)
[ -n "$kernel" ] || skip "no kernel image in /boot (linux-image-amd64)"
[ -r "$kernel" ] || skip "$kernel is not readable by $(id -un)"
kver=${kernel#/boot/vmlinuz-}
[ -d "/lib/modules/$kver" ] || skip "no modules for kernel $kver in /lib/modules"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWELKOR_WERROR=ON \
    -DWELKOR_TESTS=ON -DWELKOR_BENCH=ON >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target welkor-zidav-ctl welkor-zidav-rs welkor-gadget-station \
  welkor-wire-check

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$root/tests/kernel/make-initramfs.sh" "$build" "$kver" "$work/initramfs.cpio"

# The wine leg: the wire check built for Windows, wine and its prefix for the test machine.
wine_leg() {
  bash "$root/scripts/deps.sh" --windows >&2 || {
    echo "the packages cannot be installed (scripts/deps.sh --windows: mingw-w64, wine64)"
    return 1
  }
  local tool
  for tool in /usr/lib/wine/wine64 "$(command -v mke2fs || echo mke2fs)"; do
    [ -x "$tool" ] || {
      echo "no $tool (packages wine64, e2fsprogs)"
      return 1
    }
  done
  # The Windows build of scripts/test-windows.sh, with its Qt for Windows from the same cache.
  WELKOR_WINDOWS_BUILD_DIR="$windows_build" bash "$root/scripts/test-windows.sh" --build \
    welkor-wire-check >&2 || return 2
  bash "$root/tests/kernel/make-wine-image.sh" "$kver" "$windows_build/wine-cache" "$work" \
    "$windows_build/tests/kernel/welkor-wire-check.exe" >&2 || return 2
}
wine_started=$SECONDS
set +e
wine_reason=$(wine_leg)
wine=$?
set -e
if [ "$wine" -eq 2 ]; then
  echo "test-kernel: FAILED: the wine leg's program or image could not be made"
  exit 1
fi
memory=1024
qemu_wine=()
if [ "$wine" -eq 0 ]; then
  echo "test-kernel: the wine leg's image made in $((SECONDS - wine_started)) s" \
    "($(du -h "$work/wine.cpio" | cut -f1) more initramfs, $(du -h "$work/wine.img" | cut -f1) disk)"
  cat "$work/wine.cpio" >>"$work/initramfs.cpio"
  rm "$work/wine.cpio"
  # wine's processes need more than the 1 GiB the rest needs.
  memory=2048
  qemu_wine=(-drive "file=$work/wine.img,format=raw,if=virtio,readonly=on")
else
  echo "test-kernel: the wine leg is SKIPPED: $wine_reason"
fi
echo "test-kernel: booting $kernel ($(du -h "$work/initramfs.cpio" | cut -f1) initramfs)"

# The guest's console is the serial port; its last line says how the scenarios ended. The machine
# powers itself off at the end; the timeout only ends a guest that hangs.
set +e
# wine needs a CPU without SMAP under TCG; the rest does not mind.
guest_started=$SECONDS
timeout 1500 qemu-system-x86_64 -accel tcg -cpu max,-smap -m "$memory" -smp 1 -no-reboot \
  -display none -vga none -nic none -serial stdio -monitor none \
  -kernel "$kernel" -initrd "$work/initramfs.cpio" "${qemu_wine[@]}" \
  -append "console=ttyS0 loglevel=3 panic=-1 rdinit=/init" </dev/null 2>"$work/qemu.err" |
  tee "$work/console.log"
qemu=${PIPESTATUS[0]}
set -e

if ! grep -q '^welkor-kernel-test: guest up' "$work/console.log"; then
  if [ "$qemu" -ne 0 ] && [ ! -s "$work/console.log" ]; then
    skip "QEMU cannot run here (exit $qemu): $(tr '\n' ' ' <"$work/qemu.err")"
  fi
  echo "test-kernel: FAILED: the test machine did not start (QEMU exit $qemu)"
  cat "$work/qemu.err"
  exit 1
fi
result=$(sed -n 's/^welkor-kernel-test: result \([0-9]*\).*/\1/p' "$work/console.log" | tail -n 1)
if [ -z "$result" ]; then
  echo "test-kernel: FAILED: the scenarios did not finish (QEMU exit $qemu)"
  exit 1
fi
if [ "$result" -ne 0 ]; then
  echo "test-kernel: FAILED: $result check(s) failed"
  exit 1
fi
echo "test-kernel: passed (test machine $((SECONDS - guest_started)) s, all $((SECONDS - started)) s)"
