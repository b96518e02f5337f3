#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes what the test machine needs to run Windows programs under wine (Debian's wine64), in two
# parts:
#   OUT_DIR/wine.cpio  appended to the test machine's initramfs: wine's loader and server, the
#                      shared libraries of its Unix side, a ready wine prefix, the modules of the
#                      virtio disk and ext4, and the Windows programs (in /wine)
#   OUT_DIR/wine.img   an ext4 image (the test machine's virtio disk, mounted read-only): wine's
#                      DLLs and data, some 650 MB, which stay on the disk rather than in memory
# The prefix is made here on the host (about 30 s) and kept in CACHE_DIR: wineboot copies all
# 650 MB of DLLs into system32, and in the test machine a new prefix had not come up after eight
# minutes, where the first start with this one takes three (both on a busy host). Its copies of
# wine's own DLLs become symbolic links to them, which keeps it at 13 MB.
#   make-wine-image.sh KERNEL_VERSION CACHE_DIR OUT_DIR PROGRAM.exe...
set -euo pipefail
kver=$1
cache=$2
out=$3
shift 3

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
dlls=/usr/lib/x86_64-linux-gnu/wine
data=/usr/share/wine
for f in "$wine" "$wineserver" "$dlls/x86_64-unix/ntdll.so" "$data/wine.inf"; do
  [ -e "$f" ] || {
    echo "make-wine-image: $f is missing (Debian's wine64 package)" >&2
    exit 1
  }
done

# The prefix, made anew for another wine or another version of this script. winebus lists hidraw
# devices (through libudev, which reads sysfs; no udev daemon runs in the test machine) when its
# SDL backend is switched off.
version=$(dpkg-query -W -f='${Version}' libwine 2>/dev/null || "$wine" --version)
prefix=$cache/prefix-$version-$(sha256sum "$0" | cut -c1-12)
if [ ! -f "$prefix/.welkor-ready" ]; then
  rm -rf "$prefix"
  mkdir -p "$cache"
  (
    export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    "$wine" wineboot --init >/dev/null 2>&1
    services='HKLM\System\CurrentControlSet\Services'
    "$wine" reg add "$services\winebus" /v 'Enable SDL' /t REG_DWORD /d 0 /f >/dev/null
    # services.exe gives a service 30 s to start, then gives up on it and crashes; under TCG on
    # a busy host plugplay (which registers the HID devices) can take longer.
    "$wine" reg add 'HKLM\System\CurrentControlSet\Control' /v ServicesPipeTimeout \
      /t REG_DWORD /d 600000 /f >/dev/null
    # wineboot makes start-menu entries at every start, a process the test machine can spare.
    "$wine" reg add 'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /t REG_SZ /d '' \
      /f >/dev/null
    "$wineserver" -w
  )
  find "$prefix/drive_c" -type f -print0 | while IFS= read -r -d '' f; do
    builtin=$dlls/x86_64-windows/$(basename "$f")
    if [ -f "$builtin" ] && cmp -s "$f" "$builtin"; then
      ln -sf "$builtin" "$f"
    fi
  done
  touch "$prefix/.welkor-ready"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir -p "$root"/{usr/lib/wine,wine,"$dlls","$data"}
cp -a "$prefix" "$root/wine/prefix"
rm -f "$root/wine/prefix/.welkor-ready"
cp "$wine" "$wineserver" "$root/usr/lib/wine/"
for p in "$@"; do
  cp "$p" "$root/wine/"
done

# The libraries of wine's loader, server and Unix side, at the paths the loader looks in. Some
# are for parts a console program never loads (sound, X11); they are small next to the DLLs.
for f in "$wine" "$wineserver" "$dlls"/x86_64-unix/*.so; do
  ldd "$f" 2>/dev/null | awk '/=> \// { print $3 }'
done | sort -u | while read -r lib; do
  mkdir -p "$root$(dirname "$lib")"
  cp -L "$lib" "$root$lib"
done

# The modules of the virtio disk and of ext4, in load order; wine-scenarios.sh loads them.
bash "$(dirname "$0")/copy-modules.sh" "$kver" "$root" etc/wine-modules.order \
  virtio_pci virtio_blk ext4

(cd "$root" && find . -print0 | cpio --null -o -H newc -R 0:0 --quiet) >"$out/wine.cpio"

# The disk: wine's DLLs and data at the paths they have here, without a journal (read-only).
disk=$work/disk
mkdir -p "$disk$(dirname "$dlls")" "$disk$(dirname "$data")"
for d in "$dlls" "$data"; do
  # Hard links where the host allows them: the image is made from the files without a copy.
  cp -al "$d" "$disk$d" 2>/dev/null || { rm -rf "${disk:?}$d" && cp -a "$d" "$disk$d"; }
done
size=$(du -sLm "$dlls" "$data" | awk '{ s += $1 } END { print int(s * 1.1) + 64 }')
rm -f "$out/wine.img"
mke2fs -q -t ext4 -O ^has_journal -E root_owner=0:0 -d "$disk" "$out/wine.img" "${size}M" >/dev/null
