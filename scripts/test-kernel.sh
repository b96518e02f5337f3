#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The end-to-end test on a real Linux kernel: boots the distribution's kernel under QEMU (TCG, no
# KVM needed) with a small initramfs, makes the simulated station a USB HID gadget on the
# dummy_hcd virtual host controller, and runs welkor-zidav-ctl and the window against it through
# hidapi, hidraw, usbhid and usbcore (tests/kernel/scenarios.sh says what is checked).
# Installs what is missing and builds the programs (in build-tests, as scripts/test.sh does).
# Exit codes: 0 all checks passed, 1 a check failed, 77 skipped because QEMU or a kernel cannot be
# had here (the reason is printed).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WELKOR_BUILD_DIR:-$root/build-tests}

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
cmake --build "$build" -j"$(nproc)" --target welkor-zidav-ctl welkor-zidav-rs welkor-gadget-station

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$root/tests/kernel/make-initramfs.sh" "$build" "$kver" "$work/initramfs.cpio"
echo "test-kernel: booting $kernel ($(du -h "$work/initramfs.cpio" | cut -f1) initramfs)"

# The guest's console is the serial port; its last line says how the scenarios ended. The machine
# powers itself off at the end; the timeout only ends a guest that hangs.
set +e
timeout 900 qemu-system-x86_64 -accel tcg -m 1024 -smp 1 -no-reboot \
  -display none -vga none -nic none -serial stdio -monitor none \
  -kernel "$kernel" -initrd "$work/initramfs.cpio" \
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
echo "test-kernel: passed"
