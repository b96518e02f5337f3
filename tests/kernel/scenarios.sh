#!/bin/sh
# SPDX-License-Identifier: MIT
# The checks on the test machine. The station is the simulated one behind a USB HID gadget on
# dummy_hcd; the programs reach it through hidapi, hidraw, usbhid and usbcore as on a desktop.
# Prints one line per check ("ok   ..." or "FAIL ...", with the output that did not match) and
# exits with the number of failed checks.
CTL=welkor-zidav-ctl
LOG=/tmp/gadget.log
failures=0
: >"$LOG"

say() { echo "--- $*"; }
pass() { echo "ok   $1"; }
fail() {
  echo "FAIL $1: $2"
  failures=$((failures + 1))
}
show() { echo "$1" | sed 's/^/     | /'; }

# check NAME EXIT PATTERN COMMAND...: runs COMMAND; passes when it exits with EXIT ("any" for
# any code) and its output (standard output and error) has a line matching the extended regular
# expression PATTERN ("" for no pattern). The output stays in $OUT.
check() {
  name=$1 want=$2 pattern=$3
  shift 3
  OUT=$("$@" 2>&1)
  got=$?
  if [ "$want" != any ] && [ "$got" != "$want" ]; then
    fail "$name" "exit code $got, expected $want"
    show "$OUT"
    return 1
  fi
  if [ -n "$pattern" ] && ! echo "$OUT" | grep -Eq -- "$pattern"; then
    fail "$name" "no line matches /$pattern/"
    show "$OUT"
    return 1
  fi
  pass "$name"
}

# reads_as_plain NAME: passes when the output of the last check ($OUT) is that of the first plain
# read of the blocks.
reads_as_plain() {
  if [ "$OUT" = "$plain_read" ]; then
    pass "$1"
  else
    fail "$1" "they differ"
    show "$OUT"
  fi
}

# wait_until SECONDS COMMAND...: polls COMMAND every 0.1 s; false when it never succeeded.
wait_until() {
  tries=$(($1 * 10))
  shift
  while ! "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# The host's hidraw node of the station (USB 16D0:0E57), or nothing.
station_node() {
  for u in /sys/class/hidraw/*/device/uevent; do
    if grep -q '^HID_ID=0003:000016D0:00000E57$' "$u" 2>/dev/null; then
      n=${u#/sys/class/hidraw/}
      echo "/dev/${n%%/*}"
      return 0
    fi
  done
  return 1
}
node_present() { n=$(station_node) && [ -c "$n" ]; }
node_absent() { ! station_node; }

# Requests the gadget's station took since MARK (a line count of the gadget log).
mark() { wc -l <"$LOG"; }
requests_since() { tail -n +$(($1 + 1)) "$LOG" | grep '^gadget: request '; }
has_request_since() { requests_since "$1" | grep -q "^gadget: request $2"; }
# The requests since MARK on one line: "F3 data;F7 data;FA data;".
request_sequence() {
  requests_since "$1" | sed 's/^gadget: request //' | tr '\n' ';'
  echo
}
# Reports the gadget's strict station ignored since MARK ("gadget: ignored ..." lines).
ignored_since() { tail -n +$(($1 + 1)) "$LOG" | grep '^gadget: ignored'; }
no_report_ignored_since() { ! ignored_since "$1"; }
# The host's report descriptor of the station, in hexadecimal: "06 00 ff 09 01 ...".
station_descriptor() {
  n=$(station_node) && od -An -tx1 "/sys/class/hidraw/${n#/dev/}/device/report_descriptor" |
    tr -s ' \n' '  '
}
# Runs a command as "user", who is not root.
as_user() { su -s /bin/sh user -c "$*"; }

start_gadget() {
  say "station behind the gadget: $*"
  welkor-gadget-station "$@" >>"$LOG" 2>&1 &
  GADGET=$!
  if ! wait_until 30 node_present; then
    fail "the gadget appears as a hidraw node" "none within 30 s"
    show "$(cat "$LOG")"
    return 1
  fi
}
stop_gadget() {
  kill "$GADGET" 2>/dev/null
  wait "$GADGET"
  wait_until 30 node_absent || fail "the gadget goes away" "its node is still there"
}

# wine-scenarios.sh takes the helpers above and runs checks of its own.
[ -z "${WELKOR_GUEST_HELPERS_ONLY:-}" ] || return 0

say "kernel $(uname -r); modules: $(cut -d' ' -f1 /proc/modules | tr '\n' ' ')"

# ---- The station answering as it should (no report ids: 64-byte reports, the count first) ----
start_gadget
started=$(mark)
check "list marks the station" 0 \
  '^\* /dev/hidraw[0-9]+ +16D0:0E57 +WZ-0001 +Korvant s\.r\.o\. / Welkor Zidav RS$' $CTL list
check "info" 0 '^Welkor Zidav RS, fw 2\.14$' $CTL info
check "sn" 0 '^1234/567$' $CTL sn
check "read" 0 '^  name +"Wind"$' $CTL read && plain_read=$OUT
check "values: channel A" 0 '^  A  Temperature +-?[0-9]+\.[0-9]+ ' $CTL values
check "values: channel C" 0 '^  C  Wind speed +[0-9]+\.[0-9]+ m/s$' $CTL values
check "backup" 0 '' $CTL backup /tmp/backup.json &&
  check "backup: the serial number" 0 '"serial": "1234/567"' cat /tmp/backup.json &&
  check "backup: block 0" 0 '"raw": "0A 06 00 01 0A 04"' cat /tmp/backup.json
m=$(mark)
check "write with read-back" 0 '^comm: written, read back and verified \(address 10 -> 17\)$' \
  $CTL write --address 17
check "the station got the block, then the read-back" 0 'E7 data 11 06 00 01 0A 04;F7 data;$' \
  request_sequence "$m"
check "the written address reads back" 0 '^  address +17$' $CTL read comm
check "restore of the backup" 0 '' $CTL restore /tmp/backup.json &&
  check "the restored address reads back" 0 '^  address +10$' $CTL read comm

# A second process, while the first holds the station: a watch without end, stopped afterwards.
$CTL values --watch --interval 1 >/tmp/watch.out 2>&1 &
watcher=$!
watch_polled() { grep -q 'Wind speed' /tmp/watch.out; }
if wait_until 30 watch_polled; then
  check "a second process is refused while the first holds the station" 1 \
    'in use by another program' $CTL info
  if kill -0 "$watcher" 2>/dev/null; then
    pass "the first process was still watching"
  else
    fail "the first process was still watching" "it ended"
    show "$(cat /tmp/watch.out)"
  fi
else
  fail "the watch polls" "no values within 30 s"
  show "$(cat /tmp/watch.out)"
fi
kill "$watcher" 2>/dev/null
wait "$watcher" 2>/dev/null

# A node the user may not open.
node=$(station_node)
chmod 0600 "$node"
chown 0:0 "$node"
check "doctor: a root-only node, diagnosed for the user" 1 \
  "^FAIL device node: permission denied \($node\) \(mode 0600, owner root" \
  as_user $CTL doctor
chmod 0666 "$node"
check "doctor: the node opened to the user opens" any \
  "^ok   device node: $node opens for reading and writing" \
  as_user $CTL doctor
chmod 0600 "$node"

# The window, headless: its start-up asks for the info, block 0 and the serial number.
m=$(mark)
QT_QPA_PLATFORM=offscreen welkor-zidav-rs >/tmp/window.log 2>&1 &
window=$!
startup_done() { has_request_since "$m" F3 && has_request_since "$m" F7 && has_request_since "$m" FA; }
if wait_until 90 startup_done; then
  check "the window's start-up: info, block 0, serial number" 0 '^F3 data;F7 data;FA data;' \
    request_sequence "$m"
else
  fail "the window makes its start-up exchanges" "requests: $(request_sequence "$m")"
  show "$(cat /tmp/window.log)"
fi
if kill -0 "$window" 2>/dev/null; then
  pass "the window runs on after its start-up"
  kill "$window"
else
  fail "the window runs on after its start-up" "it ended"
  show "$(cat /tmp/window.log)"
fi
wait "$window" 2>/dev/null
check "the station ignored no report of the programs" 0 '' no_report_ignored_since "$started"

# What Linux sent before the wire took Windows's form: byte 0 (0x40) as data, 65 bytes on the
# wire. The strict station reads 0x40 as the count and ignores the report, then the 1-byte rest.
tx=$($CTL --trace info 2>&1 | sed -n 's/^Tx:\([0-9A-F ]*\)$/\1/p' | head -n 1)
{
  count=0
  escapes=''
  for h in $tx; do
    escapes="$escapes\\$(printf '%03o' $((0x$h)))"
    count=$((count + 1))
  done
  printf "\\100\\$(printf '%03o' "$count")$escapes"
  head -c $((63 - count)) /dev/zero
} >/tmp/byte0-sent
m=$(mark)
both_ignored() { [ "$(ignored_since "$m" | wc -l)" -ge 2 ]; }
if [ "$(wc -c </tmp/byte0-sent)" = 65 ] && dd if=/tmp/byte0-sent of="$node" bs=65 count=1 2>/dev/null &&
  wait_until 10 both_ignored; then
  lines='^gadget: ignored a report whose count 64 does not fit in 63 bytes;'
  lines="${lines}gadget: ignored a transfer of length 1, not a whole report of 64 bytes;\$"
  check "byte 0 sent as data: the report and its 1-byte rest are ignored" 0 "$lines" \
    sh -c "tail -n +$((m + 1)) $LOG | grep '^gadget: ' | tr '\n' ';'"
else
  fail "byte 0 sent as data is ignored" "request ($tx) not written or not ignored"
  show "$(tail -n +$((m + 1)) "$LOG")"
fi
stop_gadget

# ---- The output report under report id 0x40, the input report under id 1 ----
start_gadget --output-report-id 0x40
started=$(mark)
check "id 0x40: the host sees the ids in the descriptor" 0 \
  ' 85 01 .* 85 40 ' station_descriptor
check "id 0x40: list marks the station" 0 \
  '^\* /dev/hidraw[0-9]+ +16D0:0E57 +WZ-0001 +Korvant s\.r\.o\. / Welkor Zidav RS$' $CTL list
check "id 0x40: info" 0 '^Welkor Zidav RS, fw 2\.14$' $CTL info
check "id 0x40: sn" 0 '^1234/567$' $CTL sn
check "id 0x40: read" 0 '^  name +"Wind"$' $CTL read &&
  reads_as_plain "id 0x40: the blocks read as without ids"
m=$(mark)
check "id 0x40: write with read-back" 0 \
  '^comm: written, read back and verified \(address 10 -> 17\)$' $CTL write --address 17
check "id 0x40: the station got the block, then the read-back" 0 \
  'E7 data 11 06 00 01 0A 04;F7 data;$' request_sequence "$m"
check "id 0x40: the written address reads back" 0 '^  address +17$' $CTL read comm
check "id 0x40: values" 0 '^  C  Wind speed +[0-9]+\.[0-9]+ m/s$' $CTL values
check "id 0x40: the station ignored no report" 0 '' no_report_ignored_since "$started"
stop_gadget

# ---- Faults of the station, on the real path ----
start_gadget --sim-faults late:250
check "a reply 250 ms late is taken" 0 '^Welkor Zidav RS, fw 2\.14$' $CTL info
stop_gadget

start_gadget --sim-faults late:900
check "a reply 900 ms late is missed" 1 'did not answer the info request within 600 ms' $CTL info
stop_gadget

start_gadget --sim-faults split:5
check "replies split into reports of 5 bytes" 0 '^  name +"Wind"$' $CTL read &&
  reads_as_plain "the split replies read as the whole ones"
check "values split into reports of 5 bytes" 0 '^  B  Atmospheric pressure ' $CTL values
stop_gadget

# The gadget unbinds when the second request has come, before it answers; back after 2 s.
start_gadget --unplug-on-request 2:2000
check "an unplug in the middle of an exchange" 1 'device unplugged' $CTL read
if grep -q '^gadget: unplugged$' "$LOG"; then
  pass "the gadget was unbound"
else
  fail "the gadget was unbound" "the gadget log says nothing of it"
fi
if wait_until 30 node_present; then
  check "the station answers again once plugged back" 0 '^1234/567$' $CTL sn
else
  fail "the station comes back" "no node within 30 s"
fi
stop_gadget

# The station's own unplug fault: out 6 s after the gadget started, back 3 s later. A watch
# polling every second through it fails while the station is away and takes it up again. On a
# busy host the watch may start only once the station is away: its first poll is not looked at.
start_gadget --sim-faults unplug:6000:3000
$CTL --json values --watch --interval 1 --count 14 >/tmp/watch.out 2>/tmp/watch.err
watch_exit=$?
if [ "$watch_exit" = 1 ] && awk '/"error"/ { away = NR } /"channels"/ { back = NR }
  END { exit !(away && back > away) }' /tmp/watch.out &&
  tail -n 1 /tmp/watch.out | grep -q '"channels"'; then
  pass "a watch through an unplug fails while the station is away, then goes on"
else
  fail "a watch through an unplug fails while the station is away, then goes on" \
    "exit code $watch_exit"
  show "$(cat /tmp/watch.out /tmp/watch.err)"
fi
stop_gadget

say "$failures failed"
[ "$failures" -eq 0 ] || {
  say "gadget log:"
  show "$(cat "$LOG")"
}
exit "$failures"
