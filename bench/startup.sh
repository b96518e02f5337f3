#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up benchmark: the configurator against the smallest Qt Widgets program (one main window
# with a label), side by side under one X server, runs alternating, medians of RUNS runs each.
#
#   bench/startup.sh [RUNS]          (default 7; RUNS >= 5)
#
# Prints per program the median time from the start to the main window being mapped, the peak
# RSS 3 s after the start and the CPU it used while idle from 3 s to 3 s + CPU_FOR (default 10 s;
# the configurator stands on its first settings page then), and the ratios against the
# yardstick. With the charting library installed it also measures the yardstick with a chart of
# that library (startup_charts), which is what that library alone would add.
#
# It builds a Release tree of its own (BUILD_DIR, default build-startup) so that the figures do not
# depend on how the developer's tree is built. Needs xvfb-run and xdotool (scripts/deps.sh --bench).
#
# Then it starts the configurator POLL_RUNS times (default 3), opens its "Actual values" page with
# a click, and prints the median CPU it uses over CPU_FOR seconds while it polls the station and
# draws the chart.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --bench >/dev/null

runs=${1:-7}
if ((runs < 5)); then
  echo "startup.sh: at least 5 runs" >&2
  exit 2
fi
build=${BUILD_DIR:-build-startup}
cpu_for=${CPU_FOR:-10}
rss_at=3

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWELKOR_TESTS=OFF -DWELKOR_BENCH=ON \
  "${launcher[@]}" >/dev/null
targets=(welkor-zidav-rs startup_watch startup_baseline)
if grep -q 'startup_charts' "$build/build.ninja" 2>/dev/null; then
  targets+=(startup_charts)
fi
cmake --build "$build" -j2 --target "${targets[@]}" >/dev/null

programs=(baseline app)
declare -A command=(
  [baseline]="$build/bench/startup_baseline"
  [app]="$build/app/welkor-zidav-rs --simulate"
)
if [[ -x $build/bench/startup_charts ]]; then
  programs+=(charts)
  command[charts]="$build/bench/startup_charts"
fi

export build runs cpu_for rss_at
export PROGRAMS="${programs[*]}"
for p in "${programs[@]}"; do
  export "CMD_$p=${command[$p]}"
done

# One X server for all runs; the programs take turns, so that a slow spell of the machine falls
# on all of them alike.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -euo pipefail
  out=$(mktemp -d)
  # One start of every program before the runs that count: file caches warm for all alike.
  for p in $PROGRAMS; do
    cmd=CMD_$p
    "$build/bench/startup_watch" 1 0 ${!cmd} >/dev/null 2>&1
  done
  for ((i = 1; i <= runs; i++)); do
    for p in $PROGRAMS; do
      cmd=CMD_$p
      "$build/bench/startup_watch" "$rss_at" "$cpu_for" ${!cmd} >>"$out/$p" 2>/dev/null
    done
  done
  median() { # KEY FILE
    sed -n "s/.*$1=\([-0-9.]*\).*/\1/p" "$2" | sort -g | awk "{v[NR]=\$1} END {
      if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }"
  }
  for p in $PROGRAMS; do
    echo "$p $(median map_ms "$out/$p") $(median rss_kib "$out/$p") $(median cpu_pct "$out/$p")"
  done
  rm -r "$out"
' | awk -v runs="$runs" -v cpu_for="$cpu_for" '
  { name[NR] = $1; map[$1] = $2; rss[$1] = $3; cpu[$1] = $4 }
  END {
    printf "medians of %d alternating runs under one Xvfb (idle CPU from 3 s to %d s)\n", runs, 3 + cpu_for
    printf "%-10s %10s %12s %10s %12s %16s\n", "program", "map [ms]", "RSS@3s [MiB]", "idle CPU", "map ratio", "RSS limit [MiB]"
    base = "baseline"
    for (i = 1; i <= NR; i++) {
      p = name[i]
      printf "%-10s %10.1f %12.1f %9.2f%% %12.2f %16s\n", p, map[p], rss[p] / 1024, cpu[p],
        map[p] / map[base], (p == base ? "" : sprintf("%.1f of %.1f", rss[p] / 1024, 1.2 * rss[base] / 1024 + 10))
    }
  }'

# Polling and charting: the values page polls every 5 seconds and draws the chart.
export POLL_RUNS=${POLL_RUNS:-3}
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -euo pipefail
  ticks=$(getconf CLK_TCK)
  cpu_ticks() { awk "{print \$14 + \$15}" "/proc/$1/stat"; }
  for ((i = 1; i <= POLL_RUNS; i++)); do
    "$build/app/welkor-zidav-rs" --simulate >/dev/null 2>&1 &
    pid=$!
    window=$(xdotool search --sync --onlyvisible --pid "$pid" --name "Welkor Zidav" | head -1)
    sleep 2
    xdotool windowfocus --sync "$window"
    xdotool key --window "$window" alt+v # the mnemonic of "Actual values"
    sleep 3
    t0=$(cpu_ticks "$pid")
    sleep "$cpu_for"
    t1=$(cpu_ticks "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$t0 $t1" | awk -v ticks="$ticks" -v s="$cpu_for" "{ print (\$2 - \$1) * 100 / ticks / s }"
  done | sort -g | awk -v s="$cpu_for" "{ v[NR] = \$1 }
    END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          printf \"app on the values page, polling and charting: CPU %.2f%% (median of %d runs of %d s)\\n\", m, NR, s }"
'
