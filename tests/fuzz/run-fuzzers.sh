#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build side by side for a set time, each on a
# seed corpus made from the shared GEDCOM files, the project's sample files and
# the regression inputs, and prints the runs made and what was found.
# Usage: run-fuzzers.sh BUILD_FOLDER SECONDS [CPU_LIST]
set -uo pipefail

build=$1
seconds=$2
cpus=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
max_len=${FUZZ_MAX_LEN:-16384}

seeds=$build/fuzz-seeds
rm -rf "$seeds"
mkdir -p "$seeds"
# Large files are cut to the length the fuzzer works with; their heads hold the header and the first records.
for file in "$root"/../shared/data/*.ged "$root"/../shared/data/*.GED "$root"/resources/*.ged "$root"/resources/*.GED \
            "$here"/regressions/*/*; do
  [ -f "$file" ] || continue
  head -c "$max_len" "$file" > "$seeds/$(basename "$(dirname "$file")")-$(basename "$file")"
done

pids=()
names=()
for program in "$build"/tests/fuzz/fuzz_*; do
  [ -x "$program" ] || continue
  name=${program##*/fuzz_}
  corpus=$build/fuzz-corpus/$name
  findings=$build/fuzz-findings/$name
  mkdir -p "$corpus" "$findings"
  pin=()
  [ -n "$cpus" ] && pin=(taskset -c "$cpus")
  "${pin[@]}" "$program" -max_total_time="$seconds" -max_len="$max_len" -timeout=20 -rss_limit_mb=3072 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$seeds" > "$build/fuzz-$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
[ ${#pids[@]} -gt 0 ] || { echo "no fuzz targets in $build/tests/fuzz"; exit 1; }
echo "Fuzzing ${names[*]} for $seconds s each, side by side"

status=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}"
  name=${names[$i]}
  log=$build/fuzz-$name.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  found=$(find "$build/fuzz-findings/$name" -type f | sort)
  if [ -n "$found" ]; then
    status=1
    echo "$name: ${runs:-?} runs, FINDINGS:"
    echo "$found" | sed 's/^/  /'
    grep -m1 -E "ERROR: |rule broken" "$log" | sed 's/^/  /'
  elif [ -z "$runs" ]; then
    status=1
    echo "$name: did not finish, see $log"
  else
    echo "$name: $runs runs, no finding"
  fi
done
exit $status
