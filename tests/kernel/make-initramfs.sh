#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the test machine's root file system as an (uncompressed) initramfs: busybox, the kernel
# modules of the USB HID gadget and host stack in load order, the programs under test with their
# shared libraries and Qt's offscreen platform plugin, and the guest scripts. make-wine-image.sh
# makes what wine needs, appended when the host has wine.
#   make-initramfs.sh BUILD_DIR KERNEL_VERSION OUTPUT
set -euo pipefail
build=$1
kver=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work" # the root folder of the test machine
mkdir -p "$work"/{bin,sbin,usr/bin,proc,sys,dev,tmp,root,home/user,etc,lib/modules}

# busybox-static: a shell and the tools the scenarios use, one link per applet.
cp "$(command -v busybox)" "$work/bin/busybox"
for applet in $(busybox --list); do
  [ -e "$work/bin/$applet" ] || ln -s busybox "$work/bin/$applet"
done

# The modules of the USB HID gadget and host stack, in load order.
bash "$here/copy-modules.sh" "$kver" "$work" etc/modules.order \
  dummy_hcd libcomposite usb_f_hid usbhid hid-generic

# The programs (without their debug information, which the test does not need) and every shared
# library they and the offscreen plugin load, at the paths the loader looks in.
programs=("$build/ctl/welkor-zidav-ctl" "$build/app/welkor-zidav-rs"
  "$build/tests/kernel/welkor-gadget-station" "$build/tests/kernel/welkor-wire-check")
for p in "${programs[@]}"; do
  strip --strip-debug -o "$work/usr/bin/$(basename "$p")" "$p"
done
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null ||
  echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
offscreen="$plugins/platforms/libqoffscreen.so"
mkdir -p "$work$plugins/platforms"
cp "$offscreen" "$work$offscreen"
for f in "${programs[@]}" "$offscreen"; do
  ldd "$f" | awk '/=> \// { print $3 } /^\t\/[^ ]+ \(/ { print $1 }'
done | sort -u | while read -r lib; do
  mkdir -p "$work$(dirname "$lib")"
  cp -L "$lib" "$work$lib"
done
# The loader is asked for by its /lib64 name.
if [ -e /lib64/ld-linux-x86-64.so.2 ] && [ ! -e "$work/lib64/ld-linux-x86-64.so.2" ]; then
  mkdir -p "$work/lib64"
  cp -L /lib64/ld-linux-x86-64.so.2 "$work/lib64/"
fi
# One font, so that the window lays its texts out as on a desktop.
font=$(ls /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 2>/dev/null || true)
if [ -n "$font" ]; then
  mkdir -p "$work/usr/share/fonts/truetype"
  cp "$font" "$work/usr/share/fonts/truetype/"
fi

# root runs the scenarios; "user" (1000) is the user whom a root-only device node keeps out.
printf 'root:x:0:0:root:/root:/bin/sh\nuser:x:1000:1000:user:/home/user:/bin/sh\n' >"$work/etc/passwd"
printf 'root:x:0:\nuser:x:1000:\n' >"$work/etc/group"

install -m 0755 "$here/guest-init.sh" "$work/init"
install -m 0755 "$here/scenarios.sh" "$work/scenarios.sh"
install -m 0755 "$here/wine-scenarios.sh" "$work/wine-scenarios.sh"

# Everything belongs to root, whoever builds it.
(cd "$work" && find . -print0 | cpio --null -o -H newc -R 0:0 --quiet) >"$out"
