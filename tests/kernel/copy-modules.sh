#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Copies kernel modules and those they need into a root folder of the test machine, uncompressed,
# and lists them in the order modprobe would load them: configfs, usbcore, hid and the others
# first, each once. The guest loads them with insmod in that order.
#   copy-modules.sh KERNEL_VERSION ROOT ORDER_FILE MODULE...
# ORDER_FILE is a path inside ROOT (e.g. etc/modules.order); the modules go to ROOT/lib/modules.
set -euo pipefail
kver=$1
root=$2
order=$root/$3
shift 3

mkdir -p "$root/lib/modules" "$(dirname "$order")"
: >"$order"
for module in "$@"; do
  modprobe --show-depends -S "$kver" "$module" | awk '$1 == "insmod" { print $2 }'
done | awk '!seen[$0]++' | while read -r path; do
  name=$(basename "$path")
  case "$name" in
  *.ko.xz) xz -dc "$path" >"$root/lib/modules/${name%.xz}" && name=${name%.xz} ;;
  *.ko.zst) zstd -qdc "$path" >"$root/lib/modules/${name%.zst}" && name=${name%.zst} ;;
  *) cp "$path" "$root/lib/modules/$name" ;;
  esac
  echo "$name" >>"$order"
done
