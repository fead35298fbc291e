#!/usr/bin/env bash
# The cost of one more pass through one pipe against the I/O floor: each
# program on 200000 random passes and on 20000, output to a file in memory
# (tmpfs), against a floor that reads the same input and writes the same
# output in 64 KiB reads and writes (io_floor.c). The inputs and floors
# are made once; the floor must write the first program's bytes, and so
# must each program after it, before anything is timed.
# Usage: bench/pass_cost.sh BATCH_COST WORK_DIR ROUNDS PROGRAM [PROGRAM...]
set -euo pipefail
batch_cost=$1 work=$2 rounds=$3
shift 3
mkdir -p "$work"
large=200000 small=20000
sh "$(dirname "$0")/random_passes.sh" $large >"$work/large.keys"
sh "$(dirname "$0")/random_passes.sh" $small >"$work/small.keys"
for size in large small; do
  "$1" <"$work/$size.keys" >"$work/$size.expected"
  cc -O2 -DOUTPUT_FILE="$(realpath "$work/$size.expected")" "$(dirname "$0")/io_floor.c" -o "$work/io_floor_$size"
  for writer in "$work/io_floor_$size" "$@"; do
    cmp <("$writer" <"$work/$size.keys") "$work/$size.expected"
  done
done
memory=$(mktemp -d /dev/shm/screenmem-bench.XXXXXX)
trap 'rm -rf "$memory"' EXIT
for program in "$@"; do
  echo "$program:"
  "$batch_cost" --per-pass "$rounds" "$memory" "$work/large.keys" "$work/small.keys" $((large - small)) "$program" \
    "$work/io_floor_large" "$work/io_floor_small"
done
