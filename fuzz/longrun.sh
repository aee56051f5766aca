#!/usr/bin/env bash
# A long run of one fuzz target: WORKERS processes, each RUNS executions, sharing one folder of
# new inputs (seeded from the committed corpus, which stays untouched); prints every worker's
# count and the total, and fails on any crash, leak, timeout or sanitizer report (the input is
# left in the work folder).
#   fuzz/longrun.sh build-fuzz pdn 2500000 4 [/tmp/fuzz-work]
# SEED_BASE (default 0) sets the workers' seeds apart when several runs share a work folder;
# each run writes its workers' logs into a folder of its own (work/run-SEED_BASE).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$1 target=$2 runs=$3 workers=$4 work=${5:-/tmp/cb-fuzz-$2}
mkdir -p "$work/new"
logs="$work/run-${SEED_BASE:-0}"
mkdir -p "$logs"
# A small quarantine keeps AddressSanitizer's freed memory from growing a long run towards the
# memory limit (a run of hours otherwise reads as a leak that is not there).
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64}
dict=()
[ -f "$top/fuzz/$target.dict" ] && dict=(-dict="$top/fuzz/$target.dict")
pids=()
for w in $(seq 1 "$workers"); do
  "$build/fuzz/cb_fuzz_$target" -runs="$runs" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -seed="$((${SEED_BASE:-0} + w))" "${dict[@]}" -artifact_prefix="$work/" -print_final_stats=1 \
    "$work/new" "$top/fuzz/corpus/$target" >"$logs/worker$w.log" 2>&1 &
  pids+=($!)
done
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=1; done
total=0
for w in $(seq 1 "$workers"); do
  n=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/worker$w.log" | grep -o '[0-9]*$' || echo 0)
  s=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$logs/worker$w.log" | grep -o 'in [0-9]*' | grep -o '[0-9]*' || echo '?')
  echo "worker $w: $n executions in $s s"
  total=$((total + n))
done
echo "$target: $total executions in all"
if [ "$failed" -ne 0 ]; then
  echo "$target: a worker failed; see $logs/worker*.log" >&2
  exit 1
fi
