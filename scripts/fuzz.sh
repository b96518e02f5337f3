#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs them one after another, each until 10^7 executions or the given seconds (default 60),
# whichever comes first, starting from its seed corpus in fuzz/corpus/TARGET. With taskset, every
# run is pinned to one core: the last one, or WELKOR_FUZZ_CPU. New inputs collect in
# build-fuzz/corpus/TARGET, crashing, leaking or hanging inputs in build-fuzz/findings/TARGET.
# Prints a table of executions, executions per second and findings per target; exits 1 when any
# target found something.
#   scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
runs=10000000
bash "$root/scripts/deps.sh" --fuzz
build="$root/build-fuzz"
export CC=clang CXX=clang++
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWELKOR_FUZZ=ON \
  -DWELKOR_TESTS=OFF -DWELKOR_BENCH=OFF >/dev/null
if (($#)); then
  targets=("$@")
else
  mapfile -t targets < <(cd "$root/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
fi
nice cmake --build "$build" -j2 --target "${targets[@]}"

pin=()
if command -v taskset >/dev/null; then
  pin=(taskset -c "${WELKOR_FUZZ_CPU:-$(($(nproc) - 1))}")
fi

# The longest input worth generating, per target (libFuzzer's default is 4096 bytes):
# - the station's texts are short (names 16 bytes, info about 40), and every character is
#   converted on its own: longer inputs only slow the code-page target down;
# - one exchange's wait receives a few replies of at most about 100 bytes: see fuzz_reply.cpp;
# - a trace file is read line by line, and 2 KiB hold the header and a dozen exchange lines with
#   their reports;
# - a settings file holds about a kilobyte (four blocks of a few fields); past that the fuzzer
#   only grows ever longer lists of fields, each input slower than the last.
declare -A extra=(
  [fuzz_codepage]="-max_len=128"
  [fuzz_reply]="-max_len=1024"
  [fuzz_trace_file]="-max_len=2048"
  [fuzz_settings_file]="-max_len=2048"
)
# Every check of the sanitizers stays on. Two settings keep a long run as fast as its start. The
# sanitizer stores the stack of every allocation; walked through libraries built without frame
# pointers (Qt), those stacks end in garbage, every one new, and the growing store slows each
# allocation down (to a fifth of the start's speed within 20 minutes). So an allocation keeps
# only the place that made it; run a finding's input again for whole stacks. And freed memory
# stays mapped instead of going back to the system and faulting in again.
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:malloc_context_size=1:allocator_release_to_os_interval_ms=-1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

report=()
status=0
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/findings/$t" "$root/fuzz/corpus/$t"
  log="$build/findings/$t.log"
  read -r -a options <<<"${extra[$t]:-}"
  # The words of a text format, where the target has them.
  if [ -f "$root/fuzz/$t.dict" ]; then
    options+=("-dict=$root/fuzz/$t.dict")
  fi
  set +e
  # One input that runs 10 s hangs: a finding like a crash.
  "${pin[@]}" "$build/fuzz/$t" -runs="$runs" -max_total_time="$seconds" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$t/" "${options[@]}" \
    "$build/corpus/$t" "$root/fuzz/corpus/$t" >"$log" 2>&1
  code=$?
  set -e
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  findings=$(find "$build/findings/$t" -type f | wc -l)
  if ((code != 0 || findings != 0)); then
    status=1
  fi
  report+=("$(printf '%-26s %12s %10s %9s' "$t" "${executed:-?}" "${rate:-?}" "$findings")")
  echo "${report[-1]}   (log: $log)"
done
printf '\n%-26s %12s %10s %9s\n' target executions exec/s findings
printf '%s\n' "${report[@]}"
exit $status
