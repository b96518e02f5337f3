#!/bin/sh
# SPDX-License-Identifier: MIT
# The wire checks on the test machine, after scenarios.sh: welkor-wire-check (the platform layer
# and the link alone) against the gadget's station without report ids, first built for Linux
# through hidraw, then built for Windows under wine, through wine's HID class driver, winebus and
# hidraw. That second run is what a Windows program sends and reads: Windows leaves byte 0 of an
# output report off the wire when the report has no id, whatever its value, and wine does as
# Windows does. Prints one line per check in scenarios.sh's form and exits with the number of
# failed checks. The wine part runs when the host put wine into the machine (make-wine-image.sh:
# /wine, and the virtio disk with wine's DLLs); otherwise it says why it was skipped.
WELKOR_GUEST_HELPERS_ONLY=1 . /scenarios.sh

# The station behind the gadget declares no report ids (64-byte reports, the count first) and is
# strict: a report of another form is ignored, and the gadget logs it.

# The block the checks write: block 0 with the device address 17 (0x11) instead of 10.
WRITE_BLOCK=110600010A04
# What the station behind the gadget holds, as welkor-wire-check prints it.
PLAIN_BLOCK0='0A 06 00 01 0A 04'
# The requests of one run, in order: info, serial number, blocks 0 to 3, the write and its
# read-back, the old block written back and read back, measured values of channels 1 to 3.
REQUESTS="F3 data;FA data;F7 data;30 data 01;30 data 02;30 data 03;"
REQUESTS="${REQUESTS}E7 data 11 06 00 01 0A 04;F7 data;E7 data $PLAIN_BLOCK0;F7 data;"
REQUESTS="${REQUESTS}58 data 01;58 data 02;58 data 03;"

now() { cut -d' ' -f1 /proc/uptime; }
# Seconds from $1 to now, with one decimal.
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

# The output of the last run of the check program.
saw() { printf '%s\n' "$run"; }

# wire_checks LABEL COMMAND...: runs the check program and checks what it saw and what the
# station got. The gadget must be running.
wire_checks() {
  label=$1
  shift
  m=$(mark)
  check "$label: every check of the program passes" 0 \
    '^welkor-wire-check: all [0-9]+ checks passed' "$@" --write "0:$WRITE_BLOCK"
  run=$OUT
  show "$run"
  check "$label: the station is listed by its USB ids" 0 \
    '^ok   list: .* the station 16D0:0E57 is device [0-9]+$' saw
  check "$label: info" 0 '^ok   info: "Welkor Zidav RS, fw 2\.14"$' saw
  check "$label: serial number 1234/567" 0 '^ok   sn: 04 D2 02 37 00 00 00 00$' saw
  check "$label: block 0" 0 "^ok   block 0: $PLAIN_BLOCK0\$" saw
  check "$label: block 1, Outdoor" 0 '^ok   block 1: 01 03 01 01 01 05 01 4F 75 74 64 6F 6F 72( 00)+$' saw
  check "$label: block 2, Barometer" 0 \
    '^ok   block 2: 02 07 01 01 01 05 01 42 61 72 6F 6D 65 74 65 72( 00)+$' saw
  check "$label: block 3, Wind" 0 '^ok   block 3: 03 06 01 00 00 05 01 57 69 6E 64( 00)+$' saw
  check "$label: the written block reads back" 0 '^ok   write block 0 reads back as written: equal$' saw
  # Measured values: the units and numbers of each channel's records, as printable text.
  check "$label: values of channel 1, % and a number" 0 \
    '^ok   values 1: 91 bytes \|.* %.* -?[0-9]+\.[0-9]+' saw
  check "$label: values of channel 2, hPa and a number" 0 \
    '^ok   values 2: 91 bytes \|.* hPa.* [0-9]+\.[0-9]+' saw
  check "$label: values of channel 3, m/s and a number" 0 \
    '^ok   values 3: 91 bytes \|.* m/s.* [0-9]+\.[0-9]+' saw
  check "$label: the station got each request once, in order" 0 "^$REQUESTS\$" \
    request_sequence "$m"
  check "$label: the station ignored no report" 0 '' no_report_ignored_since "$m"
}

say "wire checks: the platform layer and the link alone, no report ids"
start_gadget || exit "$failures"
wire_checks "hidraw" welkor-wire-check

if [ ! -d /wine ]; then
  say "wine: SKIPPED: the host put no wine into the test machine (see test-kernel's output)"
  stop_gadget
  exit "$failures"
fi

# wine's DLLs and data from the virtio disk, at the paths they have on the host; the prefix is
# in the initramfs, writable. Programs run from a tmpfs (wine maps them; a 9p share will not do).
t0=$(now)
while read -r module; do
  insmod "/lib/modules/$module" || echo "wine: insmod $module failed"
done </etc/wine-modules.order
mkdir -p /wine-disk /dev/shm
mount -t tmpfs tmpfs /dev/shm
if ! mount -t ext4 -o ro /dev/vda /wine-disk ||
  ! mount --bind /wine-disk/usr/lib/x86_64-linux-gnu/wine /usr/lib/x86_64-linux-gnu/wine ||
  ! mount --bind /wine-disk/usr/share/wine /usr/share/wine; then
  fail "wine: the disk with wine's DLLs mounts" "$(ls -l /dev/vda 2>&1)"
  stop_gadget
  exit "$failures"
fi
cp /wine/*.exe /tmp/
export WINEPREFIX=/wine/prefix WINESERVER=/usr/lib/wine/wineserver64 WINEDEBUG=-all
# wine_run ARGUMENT...: runs wine64 with them. Its output goes through a file: the services it
# starts stay up with the server and would hold a pipe open, so that check would wait for ever.
# A Windows program ends its lines with CR LF; the CRs are left out.
wine_run() {
  /usr/lib/wine/wine64 "$@" >/tmp/wine-run.out 2>&1
  status=$?
  tr -d '\r' </tmp/wine-run.out
  return "$status"
}
# wine's first start in this machine: the server, the services, the device drivers, then the
# program. winebus lists the hidraw nodes there are now, through libudev reading sysfs; no udev
# daemon runs here to announce later ones, so the gadget came first. The server stays up between
# the two runs. The first run waits for the station to be listed and reads it; wine's first
# exchanges with a device can take longer than the station's 600 ms under TCG, so only the second
# run's exchanges are judged.
say "wine $(/usr/lib/wine/wine64 --version) ready to start ($(since "$t0") s for modules and disk)"
t1=$(now)
"$WINESERVER" -p
check "wine: the station is listed once wine has started" any \
  '^ok   list: .* the station 16D0:0E57 is device [0-9]+$' \
  wine_run /tmp/welkor-wire-check.exe --wait 300
show "$OUT"
say "wine: its first start took $(since "$t1") s"
t2=$(now)
wire_checks "wine" wine_run /tmp/welkor-wire-check.exe
say "wine: the checks took $(since "$t2") s"
"$WINESERVER" -k 2>/dev/null
stop_gadget
exit "$failures"
