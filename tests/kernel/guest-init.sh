#!/bin/sh
# SPDX-License-Identifier: MIT
# /init of the test machine: mounts what the HID stack needs, loads the modules in order, runs
# the scenarios and then the wire checks (wine-scenarios.sh), and reports their result on the
# console, where scripts/test-kernel.sh reads it.
export PATH=/usr/bin:/bin
export HOME=/root
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp
echo "welkor-kernel-test: guest up ($(uname -r))"

while read -r module; do
  insmod "/lib/modules/$module" || echo "welkor-kernel-test: insmod $module failed"
done </etc/modules.order
mount -t configfs configfs /sys/kernel/config

sh /scenarios.sh
result=$?
sh /wine-scenarios.sh
result=$((result + $?))
echo "welkor-kernel-test: result $result (machine up $(cut -d' ' -f1 /proc/uptime) s)"
poweroff -f
