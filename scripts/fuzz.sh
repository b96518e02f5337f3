#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs each in turn for the given seconds (default 60) on one core, starting from its seed corpus
# in fuzz/corpus/TARGET. New inputs collect in build-fuzz/corpus/TARGET, crashing inputs in
# build-fuzz/findings/TARGET. Prints executions, executions per second and findings per target;
# exits 1 when any target found something.
#   scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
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
cmake --build "$build" -j2 --target "${targets[@]}"

# The station's texts are short (names 16 bytes, info about 40), and every character is
# converted on its own: longer inputs only slow the code-page target down.
declare -A extra=([fuzz_codepage]="-max_len=128")
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

report=()
status=0
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/findings/$t" "$root/fuzz/corpus/$t"
  log="$build/findings/$t.log"
  set +e
  # shellcheck disable=SC2086
  "$build/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t/" ${extra[$t]:-} \
    "$build/corpus/$t" "$root/fuzz/corpus/$t" >"$log" 2>&1
  code=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  findings=$(find "$build/findings/$t" -type f | wc -l)
  if ((code != 0 || findings != 0)); then
    status=1
  fi
  report+=("$(printf '%-26s %12s %10s %9s' "$t" "${runs:-?}" "${rate:-?}" "$findings")")
  echo "${report[-1]}   (log: $log)"
done
printf '\n%-26s %12s %10s %9s\n' target executions exec/s findings
printf '%s\n' "${report[@]}"
exit $status
